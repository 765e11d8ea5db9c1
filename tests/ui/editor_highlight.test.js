// The editor's highlighting of the lines on screen: a range highlighted in the tree cut down to
// the blocks that reach into it gets the classes the whole tree gives it, in fresh and in
// re-parsed trees of large texts; in the real browser the marks the editor draws are those of the
// whole tree after edits far into a large text.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import * as cm from "../../ui/vendor/cm/codemirror.js";
import { editorMarkdown, mdHighlight, treeWithin } from "../../ui/editor.js";
import { startBrowser } from "./support/browser.js";
import { openComponents } from "./support/editor-page.js";

before(async () => {
  for (const name of ["javascript", "html", "css"]) await cm.LanguageDescription.matchLanguageName(cm.languages, name, true).load();
});

// Every kind of block the editor highlights, nested ones and fenced code of other languages among
// them; repeated, it makes a text of thousands of top-level blocks in balanced groups.
const PART = [
  "# Заголовок *курсив* `код`",
  "Абзац со **словом**, [ссылкой](http://x.y \"т\") и ~~зачёркнутым~~ <b>html</b>.",
  "> цитата\n> - список\n>   1. вложенный",
  "```js\nconst a = 1; // c\nfunction f(x) { return x + \"s\"; }\n```",
  "| a | b |\n|---|---|\n| `1` | **2** |",
  "- [ ] задача\n- [x] сделано\n\n  продолжение",
  "<div>\n<p>блок html</p>\n</div>",
  "    код отступом",
  "Setext\n---",
  "```css\na { color: red }\n```",
  "***",
  "<!-- комментарий -->",
].join("\n\n");
const TEXT = "---\ntitle: \"x\"\n---\n" + Array.from({ length: 300 }, (_, i) => `${PART}\n\n${i}`).join("\n\n");

const stateOf = (doc) => cm.EditorState.create({ doc, extensions: [editorMarkdown()] });
const wholeTree = (state) => cm.ensureSyntaxTree(state, state.doc.length, 1e9);

function classes(tree, from, to) {
  const out = [];
  cm.highlightTree(tree, mdHighlight, (a, b, cls) => out.push(`${a}-${b}:${cls}`), from, to);
  return out;
}

// A small random generator with a fixed seed, so a failure repeats.
function random(seed) {
  return () => ((seed = (seed * 1103515245 + 12345) % 2 ** 31) / 2 ** 31);
}

/** Ranges at the ends, on block edges, inside blocks, empty, and random ones. */
function ranges(tree, next) {
  const length = tree.length;
  const edges = [];
  const cursor = tree.cursor();
  cursor.firstChild();
  do edges.push(cursor.from, cursor.to);
  while (cursor.nextSibling());
  const list = [[0, length], [0, 1], [length - 1, length], [length, length], [0, 0]];
  for (let i = 0; i < 40; i++) {
    const edge = edges[Math.floor(next() * edges.length)];
    list.push([edge, Math.min(length, edge + Math.floor(next() * 3000))]);
    list.push([Math.max(0, edge - 1), edge + 1 > length ? length : edge + 1]);
    const from = Math.floor(next() * length);
    list.push([from, Math.min(length, from + Math.floor(next() * 20_000))]);
  }
  return list;
}

test("a range gets the classes of the whole tree in the tree cut down to it", () => {
  const next = random(7);
  const tree = wholeTree(stateOf(TEXT));
  const cut = treeWithin(tree, TEXT.length / 2, TEXT.length / 2 + 2000);
  assert.ok(cut.children.length < 20, `${cut.children.length} blocks kept of a text this long`);
  for (const [from, to] of ranges(tree, next)) {
    assert.deepEqual(classes(treeWithin(tree, from, to), from, to), classes(tree, from, to), `range ${from}-${to}`);
  }
});

test("after edits, the re-parsed tree cut down to a range gives that range the same classes", () => {
  const next = random(11);
  let state = stateOf(TEXT);
  wholeTree(state);
  const inserts = ["x", "\n\n", "```\n", "# ", "> ", "*", "`", "\n- a\n", "<div>", "|b|\n|-|\n", ""];
  for (let step = 0; step < 25; step++) {
    const at = Math.floor(next() * state.doc.length);
    const to = Math.min(state.doc.length, at + Math.floor(next() * 40));
    state = state.update({ changes: { from: at, to, insert: inserts[step % inserts.length] } }).state;
    const tree = wholeTree(state);
    for (const [from, end] of ranges(tree, next).slice(0, 30)) {
      assert.deepEqual(classes(treeWithin(tree, from, end), from, end), classes(tree, from, end), `step ${step}, range ${from}-${end}`);
    }
  }
});

test("a tree whose top node carries properties, or a buffer, is kept whole", () => {
  const tree = wholeTree(stateOf(TEXT));
  const withProps = new tree.constructor(tree.type, tree.children, tree.positions, tree.length, [[cm.indentNodeProp, () => null]]);
  assert.equal(treeWithin(withProps, 10, 20), withProps);
  const small = wholeTree(stateOf("# a"));
  assert.deepEqual(classes(treeWithin(small, 0, 3), 0, 3), classes(small, 0, 3));
});

let browser;
after(() => browser?.close());

test("in the browser, the lines shown of a large text are drawn with the whole tree's classes after edits", async () => {
  browser = await startBrowser();
  const { page, problems } = await openComponents(browser, { text: TEXT, preview: false });
  const seen = await page.evaluate(async () => {
    const { mdHighlight, loadHtmlLanguage } = await import("/editor.js");
    const cm = await import("/vendor/cm/codemirror.js");
    // Languages that arrive later make the parse go again, after the marks are compared.
    await loadHtmlLanguage();
    for (const name of ["javascript", "css"]) await cm.LanguageDescription.matchLanguageName(cm.languages, name, true).load();
    __t.editor.load(__t.editor.text());
    const { view } = __t.editor;
    const frame = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    const drawn = () => {
      const out = [];
      for (const source of view.state.facet(cm.EditorView.decorations)) {
        const set = typeof source === "function" ? source(view) : source;
        set.between(0, view.state.doc.length, (from, to, value) => {
          const cls = value.spec.class;
          if (cls && / tk-/.test(" " + cls)) out.push(`${from}-${to}:${cls}`);
        });
      }
      return out.sort();
    };
    const expected = () => {
      const tree = cm.ensureSyntaxTree(view.state, view.state.doc.length, 1e9);
      const out = [];
      for (const { from, to } of view.visibleRanges) cm.highlightTree(tree, mdHighlight, (a, b, cls) => out.push(`${a}-${b}:${cls}`), from, to);
      return out.sort();
    };
    const results = [];
    for (const [fraction, insert] of [[0.5, "# x"], [0.5, "```js\n"], [0.8, "\n> q *e*"], [0.2, "<div>\n"], [0.5, ""]]) {
      const line = view.state.doc.lineAt(Math.floor(view.state.doc.length * fraction));
      view.dispatch({ changes: { from: line.from, insert }, selection: { anchor: line.from }, scrollIntoView: true });
      // The whole tree at once, as the editor's parse gets there step by step.
      cm.forceParsing(view, view.state.doc.length, 1e9);
      // The view measures the lines it scrolled to over a few frames; the screen settles after.
      for (let i = 0; i < 3; i++) await frame();
      await new Promise((r) => setTimeout(r, 300));
      const want = expected();
      const got = drawn();
      results.push({ same: JSON.stringify(got) === JSON.stringify(want), marks: want.length });
    }
    return results;
  });
  for (const { same, marks } of seen) {
    assert.ok(marks > 10, "the lines shown have classes");
    assert.ok(same, "the drawn marks are the whole tree's");
  }
  assert.deepEqual(problems, []);
});
