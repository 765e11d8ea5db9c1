// The pure parts of the sidebar, the view settings and the status bar: paths, outline levels and
// the current heading, zoom and split bounds, the theme cycle, Russian plurals, counts and the
// status texts.
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  activeEntry,
  basename,
  clamp,
  countText,
  dirname,
  encodingLabel,
  eolLabel,
  headingText,
  levelClass,
  nextTheme,
  plural,
  positionText,
  rowsInView,
  sameHeadings,
  splitAt,
  splitCss,
  stats,
  statsDelay,
  themeButton,
  zoomed,
} from "../../ui/logic.js";

const NBSP = "\u00a0";

test("basename and dirname split a path at its last separator of either kind", () => {
  const cases = [
    ["/home/u/notes/plan.md", "plan.md", "/home/u/notes"],
    ["C:\\docs\\plan.md", "plan.md", "C:\\docs"],
    ["C:\\docs\\", "docs", "C:\\docs"],
    ["/a", "a", "/"],
    ["a", "a", ""],
    ["/", "/", "/"],
    ["", "", ""],
    ["mixed/dir\\file.md", "file.md", "mixed/dir"],
  ];
  for (const [path, base, dir] of cases) {
    assert.equal(basename(path), base, `basename ${path}`);
    assert.equal(dirname(path), dir, `dirname ${path}`);
  }
});

test("headingText takes the heading's content attribute, then its anchor's, then its text", () => {
  const cases = [
    [["  Own  ", "Anchor", "Text"], "Own"],
    [[null, " Anchor ", "Text"], "Anchor"],
    [[null, null, "  Text\n"], "Text"],
    [["   ", "Anchor", " Text "], "Text"],
    [["", null, ""], ""],
  ];
  for (const [args, expected] of cases) assert.equal(headingText(...args), expected, JSON.stringify(args));
});

test("levelClass counts from the smallest level present and stops at 6", () => {
  const cases = [
    [1, 1, "lvl-1"],
    [2, 2, "lvl-1"],
    [3, 2, "lvl-2"],
    [6, 1, "lvl-6"],
    [6, 2, "lvl-5"],
  ];
  for (const [level, min, expected] of cases) assert.equal(levelClass(level, min), expected, `${level} of ${min}`);
});

test("two outlines show the same headings only with the same levels and texts in the same order", () => {
  const h = (level, text, line = 1) => ({ level, text, line });
  const cases = [
    [[], [], true],
    [[h(1, "a", 1), h(2, "b", 5)], [h(1, "a", 3), h(2, "b", 9)], true],
    [[h(1, "a")], [h(2, "a")], false],
    [[h(1, "a")], [h(1, "a "), h(1, "a")], false],
    [[h(1, "a"), h(2, "b")], [h(2, "b"), h(1, "a")], false],
    // A heading's text may hold a line break (a setext heading of two lines).
    [[h(1, "a\n2 b")], [h(1, "a"), h(2, "b")], false],
    [[h(1, "a"), h(2, "b")], [h(1, "a\n2 b")], false],
  ];
  for (const [a, b, expected] of cases) assert.equal(sameHeadings(a, b), expected, JSON.stringify([a, b]));
});

test("activeEntry is the last heading at most half a line below the top line", () => {
  const entries = [{ line: 3 }, { line: 11 }, { line: 40 }];
  const cases = [
    [10.6, 1],
    [10.4, 0],
    [10.5, 1],
    [2.4, -1],
    [2.5, 0],
    [1, -1],
    [500, 2],
    [null, -1],
  ];
  for (const [line, expected] of cases) assert.equal(activeEntry(entries, line), expected, `line ${line}`);
  assert.equal(activeEntry([], 10), -1);
});

test("rowsInView covers the rows in view and the spare ones around them, within the list", () => {
  // count, row px, scrolled px past the first row, px in view, spare rows
  const cases = [
    [[1000, 28, 0, 280, 5], { from: 0, to: 15 }],
    [[1000, 28, 2800, 280, 5], { from: 95, to: 115 }],
    // A row cut by the top edge is in view.
    [[1000, 28, 2810, 280, 0], { from: 100, to: 111 }],
    [[1000, 28, 27_900, 280, 5], { from: 991, to: 1000 }],
    // Scrolled past the end, or above the first row (the list's padding).
    [[1000, 28, 40_000, 280, 5], { from: 1000, to: 1000 }],
    [[1000, 28, -4, 280, 0], { from: 0, to: 10 }],
    // A list not laid out yet shows only the spare rows.
    [[1000, 28, 0, 0, 5], { from: 0, to: 5 }],
    [[0, 28, 0, 280, 5], { from: 0, to: 0 }],
  ];
  for (const [args, expected] of cases) assert.deepEqual(rowsInView(...args), expected, args.join(" "));
});

test("zoom steps stay within 11 and 26 px and step 0 goes back to 15", () => {
  const cases = [
    [15, 1, 16],
    [26, 1, 26],
    [11, -1, 11],
    [12, -1, 11],
    [22, 0, 15],
    [11, 0, 15],
  ];
  for (const [size, step, expected] of cases) assert.equal(zoomed(size, step), expected, `${size} ${step}`);
});

test("the divider's ratio is taken over the room beside the sidebar and kept within 0.2 and 0.8", () => {
  // Workspace from x 0, 1280 wide, sidebar 248: the room is 1032 px from x 248.
  const cases = [
    [248 + 516, 248, 0.5],
    [0, 248, 0.2],
    [1280, 248, 0.8],
    [640, 0, 0.5],
    [248 + 0.3 * 1032, 248, 0.3],
  ];
  for (const [x, sidebar, expected] of cases) {
    assert.ok(Math.abs(splitAt(x, 0, 1280, sidebar) - expected) < 1e-9, `x ${x}, sidebar ${sidebar}`);
  }
  assert.equal(splitAt(900, 100, 1180, 248), clamp((900 - 100 - 248) / (1180 - 248), 0.2, 0.8));
});

test("splitCss writes the share as a percentage", () => {
  const cases = [
    [0.5, "50%"],
    [0.2, "20%"],
    [0.8, "80%"],
    [0.29, "29%"],
    [0.33333, "33.33%"],
  ];
  for (const [split, expected] of cases) assert.equal(splitCss(split), expected);
});

test("the theme cycles auto, light, dark and back; an unknown theme is followed by auto", () => {
  assert.deepEqual(["auto", "light", "dark", "sepia"].map(nextTheme), ["light", "dark", "auto", "auto"]);
  const cases = [
    ["auto", "Ctrl+Shift+L", "Тема: как в системе (Ctrl+Shift+L)", "auto"],
    ["light", "Ctrl+Shift+L", "Тема: светлая (Ctrl+Shift+L)", "sun"],
    ["dark", "⇧⌘L", "Тема: тёмная (⇧⌘L)", "moon"],
    ["dark", "", "Тема: тёмная", "moon"],
  ];
  for (const [theme, chord, title, icon] of cases) assert.deepEqual(themeButton(theme, chord), { title, icon }, theme);
});

test("plural picks the Russian form of a count", () => {
  const forms = (n) => plural(n, "слово", "слова", "слов");
  const cases = {
    слово: [1, 21, 101, 1001],
    слова: [2, 3, 4, 22, 104],
    слов: [0, 5, 11, 12, 13, 14, 111, 112, 114, 1000],
  };
  for (const [form, counts] of Object.entries(cases)) {
    for (const n of counts) assert.equal(forms(n), form, `${n}`);
  }
});

test("stats counts words of any script, UTF-16 characters and reading minutes", () => {
  const words = (n) => Array.from({ length: n }, (_, i) => `w${i}`).join(" ");
  const cases = [
    ["", { words: 0, chars: 0, minutes: 1 }],
    ["don’t stop", { words: 2, chars: 10, minutes: 1 }],
    ["северо-запад", { words: 1, chars: 12, minutes: 1 }],
    ["a — b", { words: 2, chars: 5, minutes: 1 }],
    ["—", { words: 0, chars: 1, minutes: 1 }],
    ["- * #", { words: 0, chars: 5, minutes: 1 }],
    ["it's snake_case 42", { words: 3, chars: 18, minutes: 1 }],
    ["'quoted' _under", { words: 2, chars: 15, minutes: 1 }],
    ["日本語 한국어 ελληνικά", { words: 3, chars: 16, minutes: 1 }],
    ["😀 word", { words: 1, chars: 7, minutes: 1 }],
    ["line\r\nbreak", { words: 2, chars: 11, minutes: 1 }],
  ];
  for (const [text, expected] of cases) assert.deepEqual(stats(text), expected, JSON.stringify(text));
  const minutes = [
    [299, 1],
    [300, 2],
    [499, 2],
    [500, 3],
    [1000, 5],
  ];
  for (const [n, expected] of minutes) assert.equal(stats(words(n)).minutes, expected, `${n} words`);
});

test("the count text uses Russian digit groups and plurals", () => {
  const cases = [
    [{ words: 0, chars: 0, minutes: 1 }, "0 слов · 0 символов · 1 мин чтения"],
    [{ words: 1, chars: 21, minutes: 1 }, "1 слово · 21 символ · 1 мин чтения"],
    [{ words: 12345, chars: 1002, minutes: 62 }, `12${NBSP}345 слов · 1${NBSP}002 символа · 62 мин чтения`],
  ];
  for (const [record, expected] of cases) assert.equal(countText(record), expected);
});

test("the position text adds the selection and the cursors only when there are any", () => {
  const cases = [
    [{ line: 3, col: 7, selected: 0, ranges: 1 }, "Стр 3, стлб 7"],
    [{ line: 3, col: 7, selected: 5, ranges: 1 }, "Стр 3, стлб 7 · выделено 5"],
    [{ line: 3, col: 7, selected: 5, ranges: 2 }, "Стр 3, стлб 7 · выделено 5 · курсоров 2"],
    [{ line: 1, col: 1, selected: 0, ranges: 3 }, "Стр 1, стлб 1 · курсоров 3"],
  ];
  for (const [info, expected] of cases) assert.equal(positionText(info), expected);
});

test("line-ending and encoding labels", () => {
  assert.deepEqual(eolLabel("lf", false), { label: "LF", title: "Концы строк при сохранении" });
  assert.deepEqual(eolLabel("crlf", false), { label: "CRLF", title: "Концы строк при сохранении" });
  assert.deepEqual(eolLabel("crlf", true), { label: "CRLF", title: "В файле были разные концы строк — при сохранении станут CRLF" });
  assert.deepEqual(eolLabel("lf", true), { label: "LF", title: "В файле были разные концы строк — при сохранении станут LF" });
  assert.equal(encodingLabel(false), "UTF-8");
  assert.equal(encodingLabel(true), "UTF-8 с BOM");
});

test("counting waits longer for long texts", () => {
  assert.deepEqual([0, 300_000, 300_001, 5_000_000].map(statsDelay), [120, 120, 600, 600]);
});

test("the counts of an editor document, kept per part, equal the counts of its whole text through edits", async () => {
  const { EditorState } = await import("../../ui/vendor/cm/codemirror.js");
  const { DocumentStats } = await import("../../ui/logic.js");
  const counter = new DocumentStats();
  // Words of every kind the count knows, on lines of many lengths, so the document has many parts.
  const pieces = ["северо-запад", "it's", "snake_case", "42", "—", "日本語", "😀", "don’t", "- *", ""];
  const lines = Array.from({ length: 3000 }, (_, i) => Array.from({ length: i % 7 }, (_, j) => pieces[(i + j) % pieces.length]).join(" "));
  let state = EditorState.create({ doc: lines.join("\n") });
  assert.ok(state.doc.children, "the fixture is a tree of parts");
  let seed = 7;
  const next = (n) => (seed = (seed * 1103515245 + 12345) % 2147483648) % n;
  const inserts = ["word", " ", "\n", "-", "слово\nещё", "’", "a b c"];
  for (let step = 0; step < 200; step++) {
    const from = next(state.doc.length + 1);
    const to = Math.min(state.doc.length, from + next(4));
    // Edits that join words, split them across a line break and delete line breaks.
    state = state.update({ changes: { from, to, insert: inserts[next(inserts.length)] } }).state;
    if (step % 20 === 0 || step === 199) assert.deepEqual(counter.of(state.doc), stats(state.doc.toString()), `after step ${step}`);
  }
});
