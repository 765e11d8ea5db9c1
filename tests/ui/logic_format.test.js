// The formatting transforms on plain strings, with the worked examples of every command: wraps,
// links, line kinds, task boxes and blocks placed on their own lines.
import { test } from "node:test";
import assert from "node:assert/strict";
import { HEADING_RE, LIST_RE, makeLink, placeBlock, QUOTE_RE, TABLE_TEMPLATE, toggleLines, toggleTask, toggleWrap } from "../../ui/logic.js";

// Texts with a selection are written with « and » around it (the anchor is «); "|" is a caret.
function parse(marked) {
  const caret = marked.indexOf("|");
  if (caret >= 0) return { text: marked.replace("|", ""), from: caret, to: caret };
  const from = marked.indexOf("«");
  const to = marked.indexOf("»") - 1;
  return { text: marked.replace("«", "").replace("»", ""), from, to };
}

// The text after the edit, with its new selection marked the same way.
function apply(text, { from, to, insert, anchor, head }) {
  const after = text.slice(0, from) + insert + text.slice(to);
  assert.ok(anchor <= head, "selection runs forwards");
  if (anchor === head) return after.slice(0, anchor) + "|" + after.slice(anchor);
  return after.slice(0, anchor) + "«" + after.slice(anchor, head) + "»" + after.slice(head);
}

const transform = (fn, marked, ...args) => {
  const { text, from, to } = parse(marked);
  return apply(text, fn(text, from, to, ...args));
};

test("toggleWrap wraps, and removes marks found outside or at the ends of the selection", () => {
  const cases = [
    ["a«b»c", "**", "a**«b»**c"],
    ["a**«b»**c", "**", "a«b»c"],
    ["a«**b**»c", "**", "a«b»c"],
    ["a|c", "**", "a**|**c"],
    ["a**|**c", "**", "a|c"],
    // Italic inside bold gives three asterisks; three lose one; a bold pair inside is wrapped.
    ["**«word»**", "*", "***«word»***"],
    ["***«word»***", "*", "**«word»**"],
    ["«**word**»", "*", "*«**word**»*"],
    // A run of two is bold, never italic: the selection is wrapped, not unwrapped.
    ["«*a*»", "*", "«a»"],
    ["«**a**»", "*", "*«**a**»*"],
    // Made only of mark characters: always wrapped.
    ["«*****»", "**", "**«*****»**"],
    ["«****»", "**", "**«****»**"],
    // Too short to hold a mark on both ends.
    ["«**»", "**", "**«**»**"],
    ["x«~~y~~»", "~~", "x«y»"],
    ["x~~«y»~~", "~~", "x«y»"],
    ["«`code`»", "`", "«code»"],
    ["`«code»`", "`", "«code»"],
    ["one «two» three", "`", "one `«two»` three"],
    // Unequal runs count their smaller side.
    ["***«b»*", "*", "**«b»"],
    ["**«b»*", "**", "****«b»***"],
    // Text of other characters than the mark's never counts.
    ["__«b»__", "**", "__**«b»**__"],
    ["ёж«Ж»", "**", "ёж**«Ж»**"],
  ];
  for (const [input, mark, expected] of cases) assert.equal(transform(toggleWrap, input, mark), expected, `${mark} on ${input}`);
});

test("makeLink labels plain text and makes an address the target", () => {
  const cases = [
    ["see «docs» now", "see [docs](«url») now"],
    ["|", "[](«url»)"],
    ["«https://example.org/a»", "[|](https://example.org/a)"],
    ["«HTTPS://Example.org»", "[|](HTTPS://Example.org)"],
    ["«http://x»", "[|](http://x)"],
    ["«MailTo:me@example.org»", "[|](MailTo:me@example.org)"],
    ["«https://example.org/a b»", "[https://example.org/a b](«url»)"],
    ["«ftp://example.org»", "[ftp://example.org](«url»)"],
    ["«www.example.org»", "[www.example.org](«url»)"],
  ];
  for (const [input, expected] of cases) assert.equal(transform(makeLink, input), expected, input);
});

test("toggleLines applies a kind to every line worked on, or removes it from all of them", () => {
  const cases = [
    ["ol", ["a", "", "b"], ["1. a", "", "2. b"]],
    ["ol", ["1. a", "", "2. b"], ["a", "", "b"]],
    ["ol", ["- a", "  b", "c"], ["1. a", "  2. b", "3. c"]],
    ["ul", ["- item", "plain"], ["- item", "- plain"]],
    ["ul", ["- [ ] task", "- item"], ["- task", "- item"]],
    ["ul", ["- a", "* b", "+ c"], ["a", "b", "c"]],
    ["ul", ["3) a"], ["- a"]],
    ["task", ["a", "  b"], ["- [ ] a", "  - [ ] b"]],
    ["task", ["- [ ] a", "- [x] b"], ["a", "b"]],
    ["task", ["- [X] a", "1. b"], ["- [ ] a", "- [ ] b"]],
    ["h1", ["## Title"], ["# Title"]],
    ["h1", ["# A", "# B"], ["A", "B"]],
    ["h1", ["#word"], ["# #word"]],
    ["h1", ["  ### Deep"], ["  # Deep"]],
    // Four spaces are no heading indentation: the marker goes after the first three.
    ["h1", ["    # code"], ["   #  # code"]],
    ["h3", ["###"], [""]],
    ["h2", [""], ["## "]],
    ["h2", ["", ""], ["", ""]],
    ["ul", [""], ["- "]],
    ["quote", [""], ["> "]],
    ["paragraph", ["### Head", "plain"], ["Head", "plain"]],
    ["paragraph", ["####### seven"], ["####### seven"]],
    ["quote", ["> quoted", "plain"], ["> > quoted", "> plain"]],
    ["quote", ["> a", "  >b"], ["a", "  b"]],
    ["quote", ["> a", "", ">b"], ["a", "", "b"]],
  ];
  for (const [kind, lines, expected] of cases) assert.deepEqual(toggleLines(lines, kind), expected, `${kind} on ${JSON.stringify(lines)}`);
});

test("the line patterns keep the indentation in their first group", () => {
  assert.deepEqual([..."  - [x] a".match(LIST_RE)], ["  - [x] ", "  "]);
  assert.deepEqual([..."\t12) a".match(LIST_RE)], ["\t12) ", "\t"]);
  assert.equal(LIST_RE.test("-a"), false);
  assert.deepEqual([..."   ## x".match(HEADING_RE)], ["   ## ", "   "]);
  assert.equal(HEADING_RE.test("####### x"), false);
  assert.deepEqual([..."  >  a".match(QUOTE_RE)], ["  > ", "  "]);
});

test("toggleTask flips the box of task items, quoted and numbered ones too, and refuses others", () => {
  const cases = [
    ["- [ ] buy", "- [x] buy"],
    ["- [x] buy", "- [ ] buy"],
    ["- [X] buy", "- [ ] buy"],
    ["  * [ ] nested", "  * [x] nested"],
    ["> > - [ ] quoted", "> > - [x] quoted"],
    [">- [x] tight", ">- [ ] tight"],
    ["12. [ ] numbered", "12. [x] numbered"],
    ["3) [x] paren", "3) [ ] paren"],
    ["- [ ]", "- [x]"],
    ["- [] empty box", null],
    ["-[ ] no space", null],
    ["- [y] other", null],
    ["plain [ ] text", null],
    ["", null],
  ];
  for (const [line, expected] of cases) assert.equal(toggleTask(line), expected, line);
});

// A document with a caret on one line: the block placed there, the result marked.
function place(marked, block, select) {
  const { text, from } = parse(marked);
  const lines = text.split("\n");
  let start = 0;
  let index = 0;
  while (start + lines[index].length < from) start += lines[index++].length + 1;
  const line = { from: start, to: start + lines[index].length, text: lines[index] };
  const prev = index > 0 ? lines[index - 1] : null;
  const next = index < lines.length - 1 ? lines[index + 1] : null;
  return apply(text, placeBlock(line, prev, next, block, select));
}

test("placeBlock puts a block on its own lines with blank lines around it", () => {
  const HR = "---\n";
  const cases = [
    ["a|bc\nnext", HR, undefined, "abc\n\n---\n|\n\nnext"],
    ["|", HR, undefined, "---\n|"],
    ["a\n|\nb", HR, undefined, "a\n\n---\n|\n\nb"],
    ["|\nb", HR, undefined, "---\n|\n\nb"],
    ["a\n\n|  \n\nb", HR, undefined, "a\n\n---\n|\n\nb"],
    ["last|", HR, undefined, "last\n\n---\n|"],
    ["x\ny|", TABLE_TEMPLATE, [2, 11], "x\ny\n\n| «Столбец 1» | Столбец 2 | Столбец 3 |\n| --- | --- | --- |\n|  |  |  |\n|  |  |  |\n"],
  ];
  for (const [input, block, select, expected] of cases) assert.equal(place(input, block, select), expected, input);
});

test("the table template has a header, its rule and two empty rows, each line ending", () => {
  assert.deepEqual(TABLE_TEMPLATE.split("\n"), ["| Столбец 1 | Столбец 2 | Столбец 3 |", "| --- | --- | --- |", "|  |  |  |", "|  |  |  |", ""]);
  assert.equal(TABLE_TEMPLATE.slice(2, TABLE_TEMPLATE.indexOf(" |", 2)), "Столбец 1");
});
