// The edit log gives the part of a later text that differs from an earlier one, from the edits
// alone; the surrogate rule keeps a change from cutting a character in two.
import { test } from "node:test";
import assert from "node:assert/strict";
import { EditLog, wholeCharacters } from "../../ui/logic.js";

// Text versions as the editor's documents are: distinct objects with a length.
const version = (text) => ({ text, length: text.length });

function edited(log, before, from, to, insert) {
  const after = version(before.text.slice(0, from) + insert + before.text.slice(to));
  log.note(before, after, from, to);
  return after;
}

test("after random edits the span leaves out exactly a start and an end both versions share", () => {
  let seed = 5;
  const next = (n) => ((seed = (seed * 1103515245 + 12345) % 2147483648), seed % n);
  for (let round = 0; round < 200; round++) {
    const log = new EditLog();
    const base = version("abcdefghij".repeat(1 + next(20)));
    let now = base;
    const touched = [];
    for (let k = 0; k < 1 + next(6); k++) {
      const from = next(now.length + 1);
      const to = from + next(Math.min(5, now.length - from) + 1);
      now = edited(log, now, from, to, "XYZ".slice(0, next(4)));
      touched.push([from, to]);
    }
    const { head, tail } = log.span(base, now);
    assert.ok(head + tail <= Math.min(base.length, now.length), `round ${round}: no overlap`);
    assert.equal(now.text.slice(0, head), base.text.slice(0, head), `round ${round}: the start is shared`);
    assert.equal(now.text.slice(now.length - tail), base.text.slice(base.length - tail), `round ${round}: the end is shared`);
    // No wider than the edits: the start ends at the first edit's offset or before.
    assert.ok(head <= Math.min(...touched.map(([from]) => from)), `round ${round}`);
    if (touched.length === 1) assert.deepEqual([head, tail], [touched[0][0], base.length - touched[0][1]], `round ${round}: one edit is exact`);
  }
});

test("no span when an edit between the two is missing, or the versions are not the log's", () => {
  const log = new EditLog();
  const a = version("hello world");
  const b = edited(log, a, 0, 0, ">");
  const c = version(">hello world!");  // made without the log, as a new document is
  const d = edited(log, c, 0, 1, "");
  assert.deepEqual(log.span(a, b), { head: 0, tail: 11 });
  assert.deepEqual(log.span(b, b), { head: 12, tail: 0 }, "nothing changed");
  assert.equal(log.span(a, d), null, "the chain is broken between b and c");
  assert.equal(log.span(version("x"), b), null);
  assert.deepEqual(log.span(c, d), { head: 0, tail: 12 });
});

test("edits before a version are let go, and so are the oldest beyond the bound", () => {
  const log = new EditLog();
  const a = version("0123456789");
  const b = edited(log, a, 2, 3, "x");
  const c = edited(log, b, 5, 5, "y");
  log.forgetBefore(b);
  assert.equal(log.span(a, c), null);
  assert.deepEqual(log.span(b, c), { head: 5, tail: 5 });
  log.clear();
  assert.equal(log.span(b, c), null);
  let now = a;
  for (let i = 0; i <= EditLog.MAX_EDITS; i++) now = edited(log, now, 0, 0, "");
  assert.equal(log.span(a, now), null, "the first edit was let go");
});

test("a change never cuts a pair of surrogates at either end", () => {
  const cases = [
    // text, span asked, span given
    ["ab😀cd", { head: 3, tail: 0 }, { head: 2, tail: 0 }],
    ["ab😀cd", { head: 0, tail: 3 }, { head: 0, tail: 2 }],
    ["ab😀cd", { head: 4, tail: 2 }, { head: 4, tail: 2 }],
    ["ab\ud83dcd", { head: 3, tail: 0 }, { head: 2, tail: 0 }],
    ["ab\ude00cd", { head: 2, tail: 3 }, { head: 2, tail: 2 }],
    ["😀", { head: 1, tail: 1 }, { head: 0, tail: 0 }],
    ["", { head: 0, tail: 0 }, { head: 0, tail: 0 }],
  ];
  for (const [text, asked, given] of cases) {
    assert.deepEqual(wholeCharacters(asked, text.length, (at) => text.charCodeAt(at)), given, JSON.stringify([text, asked]));
  }
});
