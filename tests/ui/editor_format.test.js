// The editor's formatting methods in the real browser: the transforms applied to CodeMirror's
// selection ranges, the selection they leave, and one undo step with "input.format" each.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { startBrowser } from "./support/browser.js";
import { openComponents } from "./support/editor-page.js";

let browser;
let page;
before(async () => {
  browser = await startBrowser();
  ({ page } = await openComponents(browser, { preview: false }));
});
after(() => browser.close());

// Texts with selections: « and » around a range (anchor first), "|" for a cursor; several ranges
// may be marked. The page loads the text, selects the ranges, runs `call` on the editor and
// answers the text with its new selection marked, the user events reported and the undo result.
function format(marked, call) {
  return page.evaluate(
    ({ marked, call }) => {
      const editor = __t.editor;
      const ranges = [];
      let text = "";
      let open = -1;
      for (const ch of marked) {
        if (ch === "|") ranges.push([text.length, text.length]);
        else if (ch === "«") open = text.length;
        else if (ch === "»") ranges.push([open, text.length]);
        else text += ch;
      }
      editor.load(text);
      const Sel = editor.view.state.selection.constructor;
      editor.view.dispatch({ selection: Sel.create(ranges.map(([a, h]) => Sel.range(a, h))) });
      editor.view.contentDOM.blur();
      __t.reports.length = 0;
      const [method, ...args] = call;
      editor[method](...args);
      const after = editor.text();
      const marks = [];
      for (const r of editor.view.state.selection.ranges) {
        if (r.empty) marks.push([r.from, "|"]);
        else marks.push([r.to, "»"], [r.from, "«"]);
      }
      marks.sort((a, b) => b[0] - a[0]);
      let shown = after;
      for (const [pos, m] of marks) shown = shown.slice(0, pos) + m + shown.slice(pos);
      const events = __t.reports.filter((r) => r.kind === "change").map((r) => r.events);
      const undone = editor.undo() && editor.text();
      return { shown, events, undone, text, focused: editor.view.hasFocus, again: editor.undo() };
    },
    { marked, call },
  );
}

const CASES = [
  ["bold around a letter", "a«b»c", ["wrap", "**"], "a**«b»**c"],
  ["bold again removes the outside marks", "a**«b»**c", ["wrap", "**"], "a«b»c"],
  ["bold on a caret", "ab|cd", ["wrap", "**"], "ab**|**cd"],
  ["bold on every range", "«one» and «two»", ["wrap", "**"], "**«one»** and **«two»**"],
  ["italic inside bold", "**«w»**", ["wrap", "*"], "***«w»***"],
  ["strike", "«gone»", ["wrap", "~~"], "~~«gone»~~"],
  ["inline code removed from inside", "x «`y`»", ["wrap", "`"], "x «y»"],
  ["link on a word", "see «docs»", ["link"], "see [docs](«url»)"],
  ["link on an address", "«https://example.org»", ["link"], "[|](https://example.org)"],
  ["link on two ranges", "«a» «b»", ["link"], "[a](«url») [b](«url»)"],
  ["heading with the caret mid-line", "plain |line", ["lines", "h1"], "# plain line|"],
  ["heading with the caret at the line's start", "|plain", ["lines", "h1"], "|# plain"],
  ["heading on a blank line", "a\n|\nb", ["lines", "h2"], "a\n## |\nb"],
  ["two cursors on one line change it once", "a|b|c", ["lines", "ul"], "- abc|"],
  ["whole lines selected stay selected", "«a\nb»\nc", ["lines", "ol"], "«1. a\n2. b»\nc"],
  ["lines of two ranges", "|a\nb\n|c", ["lines", "quote"], "|> a\nb\n|> c"],
  ["numbered list again removes it", "«1. a\n\n2. b»", ["lines", "ol"], "«a\n\nb»"],
  ["code block over two lines", "x\n«one\ntwo»\ny", ["codeBlock"], "x\n```|\none\ntwo\n```\ny"],
  ["code block on an empty line", "|", ["codeBlock"], "```|\n\n```"],
  ["rule between two filled lines", "a|bc\nnext", ["hr"], "abc\n\n---\n|\n\nnext"],
  ["rule in an empty document", "|", ["hr"], "---\n|"],
  ["table on the last line", "text|", ["table"], "text\n\n| «Столбец 1» | Столбец 2 | Столбец 3 |\n| --- | --- | --- |\n|  |  |  |\n|  |  |  |\n"],
];

for (const [name, input, call, expected] of CASES) {
  test(`${name}: one undo step with "input.format", the editor focused`, async () => {
    const seen = await format(input, call);
    assert.equal(seen.shown, expected);
    assert.deepEqual(seen.events, [["input.format"]]);
    assert.equal(seen.undone, seen.text, "one undo gives the text back");
    assert.equal(seen.again, false, "and nothing is left to undo");
    assert.equal(seen.focused, true);
  });
}

test("a format after typing is its own undo step", async () => {
  await format("|", ["focus"]);
  await page.keyboard.type("word");
  const steps = await page.evaluate(() => {
    const editor = __t.editor;
    editor.view.dispatch({ selection: { anchor: 0, head: 4 } });
    editor.wrap("**");
    const texts = [editor.text()];
    while (editor.undo()) texts.push(editor.text());
    return texts;
  });
  assert.deepEqual(steps, ["**word**", "word", ""]);
});
