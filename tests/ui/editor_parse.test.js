// The editor's Markdown parse in node, with the committed bundle: YAML front matter reads as the
// front-matter language around Markdown reads it, and after any edit the tree (and so what the
// editor highlights) is the one a fresh parse of the new text gives, while the blocks before a
// change are taken over instead of parsed again.
import { before, test } from "node:test";
import assert from "node:assert/strict";
import * as cm from "../../ui/vendor/cm/codemirror.js";
import { editorMarkdown } from "../../ui/editor.js";
import { FIRST_PIECE, reusePieces } from "../../ui/logic.js";

before(async () => {
  // Fenced blocks of languages not loaded yet are skipped until their chunk arrives.
  for (const name of ["javascript", "html", "css"]) await cm.LanguageDescription.matchLanguageName(cm.languages, name, true).load();
});

const parsed = (doc, language = editorMarkdown()) => cm.EditorState.create({ doc, extensions: [language] });

/** The state's whole tree, parsed on from what the state holds. */
const treeOf = (state) => cm.ensureSyntaxTree(state, state.doc.length, 1e9);

/**
 * What holds the node named `name` around `pos` in the state's whole tree: its own tree object,
 * or the buffer it sits in. The same holder after an edit means the node was taken over.
 */
function holderOf(state, pos, name) {
  let node = treeOf(state).resolveInner(pos, 1);
  while (node && node.name !== name) node = node.parent;
  assert.ok(node, `a ${name} at ${pos}`);
  return node.tree ?? node.context.buffer;
}

/** Every highlighted span of the state's whole tree, as "from-to:classes". */
function spans(state) {
  const out = [];
  cm.highlightTree(treeOf(state), cm.classHighlighter, (from, to, classes) => out.push(`${from}-${to}:${classes}`));
  return out;
}

test("the unchanged range is cut into pieces that tile it and grow with their distance from the start", () => {
  for (const [from, to] of [[0, 10], [0, 4 * FIRST_PIECE], [0, 1_100_000], [5000, 20_000_000], [123_456, 123_457]]) {
    const list = reusePieces(from, to);
    assert.equal(list[0][0], from);
    assert.equal(list.at(-1)[1], to);
    for (let i = 1; i < list.length; i++) {
      assert.equal(list[i][0], list[i - 1][1], "pieces follow one another");
      assert.ok(list[i][1] - list[i][0] >= Math.min(FIRST_PIECE, list[i][0]), "no piece is shorter than the text before it");
    }
    for (const [a, b] of list) assert.ok(b > a);
    // The pieces double, so a large text has few of them.
    assert.ok(list.length <= 2 + Math.log2(Math.max(1, to / FIRST_PIECE)), `${list.length} pieces for ${to}`);
  }
  assert.deepEqual(reusePieces(0, 2 * FIRST_PIECE), [[0, 2 * FIRST_PIECE]]);
  assert.deepEqual(reusePieces(0, 8 * FIRST_PIECE), [
    [0, FIRST_PIECE],
    [FIRST_PIECE, 2 * FIRST_PIECE],
    [2 * FIRST_PIECE, 4 * FIRST_PIECE],
    [4 * FIRST_PIECE, 8 * FIRST_PIECE],
  ]);
});

/** The classes of each drawn character of the state's text: a line break is never drawn. */
function drawnClasses(state) {
  const text = state.doc.toString();
  const classes = new Array(text.length).fill("");
  cm.highlightTree(treeOf(state), cm.classHighlighter, (from, to, cls) => {
    for (let i = from; i < to; i++) classes[i] = cls;
  });
  return classes.map((cls, i) => (text[i] === "\n" ? null : `${i}:${cls}`)).filter(Boolean);
}

test("front matter highlights as the front-matter language around Markdown highlights it", () => {
  const around = () => cm.yamlFrontmatter({ content: cm.markdown({ base: cm.markdownLanguage, codeLanguages: cm.languages }) });
  const cases = [
    "---\ntitle: \"x\" # note\nlist:\n  - a\n  - 2\n---\n# Head\n\nText *em* `c`\n\n---\n\nSetext\n---\n",
    "---\n---\ntext\n",
    "---\na: 1\n",
    "---\na: 1\n--- \nx\n",
    "---\na: 1\n---x\nb\n---\n",
    "---\n\na: [1, 2]\nb: {c: d}\n\n---\n\n```js\nlet x = 1;\n```\n",
    "---\na: 1\n---",
    "---",
    "---\n",
    "--- \na: 1\n---\n",
    "----\na: 1\n---\n",
    "\n---\na: 1\n---\n",
    "# Head\n---\na: 1\n---\n",
  ];
  for (const doc of cases) assert.deepEqual(drawnClasses(parsed(doc)), drawnClasses(parsed(doc, around())), JSON.stringify(doc));
});

test("a parse stopped anywhere and resumed from its part-tree gives the tree of a fresh parse", () => {
  const cases = ["---\ntitle: Заметки\n---\n# Заметки\n\nТекст\n", "---\n---\n# Заголовок\n- пункт\n", "---\na: 1\n---\n---\ntext\n"];
  for (const doc of cases) {
    const state = parsed(doc);
    const fresh = treeOf(state).toString();
    for (let stop = 1; stop < doc.length; stop++) {
      // As the editor's time-boxed parse does: the first slice ends at `stop`, the next goes on.
      const cx = cm.ParseContext.create(editorMarkdown().language.parser, state, { from: 0, to: doc.length });
      cx.work(1e9, stop);
      cx.work(1e9);
      assert.equal(cx.tree.toString(), fresh, `${JSON.stringify(doc)} stopped at ${stop}`);
    }
  }
});

// Real-looking Markdown of many blocks, long enough to be cut into several pieces.
function longText() {
  const parts = ["---\ntitle: Заметки\ntags: [a, b]\n---\n"];
  for (let i = 0; parts.join("").length < 120_000; i++) {
    parts.push(
      `## Раздел ${i}\n\nТекст с **жирным** и [ссылкой](https://example.org/${i}), \`код\`.\n\n`,
      `- пункт ${i}\n  - вложенный\n- [ ] задача\n\n> цитата ${i}\n\n`,
      i % 3 === 0 ? "```js\nconst n = " + i + "; // число\n```\n\n" : i % 3 === 1 ? "<div class=\"x\">html</div>\n\n" : "    indented code\n\n",
    );
  }
  return parts.join("");
}

test("after every edit the tree is the one a fresh parse of the new text gives", () => {
  let state = parsed(longText());
  treeOf(state);
  const at = (fraction) => Math.floor(state.doc.length * fraction);
  const lineEnd = (pos) => state.doc.lineAt(pos).to;
  const edits = [
    () => ({ from: state.doc.length, insert: "y" }),
    () => ({ from: lineEnd(at(0.5)), insert: " слово" }),
    () => ({ from: 12, insert: "x" }), // inside the front matter
    () => ({ from: 0, to: 4, insert: "--\n" }), // no front matter any more
    () => ({ from: 0, insert: "-" }), // front matter again
    () => ({ from: lineEnd(at(0.3)), insert: "\n\n```html\n<p>" }), // an open fence: the rest is code
    () => ({ from: lineEnd(at(0.6)), insert: "\n```\n" }), // closed again further down
    () => ({ from: FIRST_PIECE - 3, to: FIRST_PIECE + 40 }), // across the first cut
    () => ({ from: 4 * FIRST_PIECE, insert: "\n\n# Заголовок\n\n" }),
    () => ({ from: lineEnd(at(0.9)), insert: "\n- новый пункт" }),
    () => ({ from: at(0.2), to: at(0.7) }),
    () => ({ from: at(0.1), insert: longText().slice(0, 30_000) }),
  ];
  for (const [i, edit] of edits.entries()) {
    state = state.update({ changes: edit() }).state;
    const fresh = parsed(state.doc.toString());
    assert.ok(treeOf(state).toString() === treeOf(fresh).toString(), `tree after edit ${i}`);
    assert.deepEqual(spans(state), spans(fresh), `highlighting after edit ${i}`);
  }
});

test("an edit takes the blocks before it over from the old tree instead of parsing them again", () => {
  const text = longText();
  const heading = text.indexOf("## Раздел 300\n") + 1;
  const holder = (state) => holderOf(state, heading, "ATXHeading2");
  let state = parsed(text);
  const first = holder(state);
  for (let key = 0; key < 6; key++) {
    const pos = key % 2 ? state.doc.length : state.doc.lineAt(Math.floor(state.doc.length / 2)).to;
    state = state.update({ changes: { from: pos, insert: "y" } }).state;
    assert.equal(holder(state), first, `key ${key}`);
  }
});

test("a block longer than the pieces is taken over whole when the text changes after it", () => {
  // A data URL on one line, as pasted images come: the paragraph spans many pieces.
  const line = "![шум](data:image/png;base64," + "QUJD".repeat(60_000) + ")";
  const text = longText().slice(0, 3000) + "\n\n" + line + "\n\n" + longText();
  const at = text.indexOf(line) + 1;
  const holder = (state) => holderOf(state, at, "Paragraph");
  let state = parsed(text);
  const first = holder(state);
  for (let key = 0; key < 3; key++) {
    state = state.update({ changes: { from: state.doc.length, insert: "y" } }).state;
    assert.equal(holder(state), first, `key ${key}`);
  }
});
