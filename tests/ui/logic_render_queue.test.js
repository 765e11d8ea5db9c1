// The newest-job-only queue, the render delays by document length, the block keys of the
// preview and the key rules of the editor.
import { test } from "node:test";
import assert from "node:assert/strict";
import { Latest, blockKey, isListItem, plainNodeKey, renderDelay, unchangedBlocks, withoutOwned } from "../../ui/logic.js";

/** A job whose promise the test settles by hand; `started` tells whether it was started. */
function manualJob(name, log) {
  const job = { started: false };
  job.run = () => {
    job.started = true;
    log.push(`start ${name}`);
    return new Promise((resolve, reject) => {
      job.resolve = resolve;
      job.reject = reject;
    });
  };
  return job;
}

const settle = () => new Promise((resolve) => setImmediate(resolve));

test("jobs piled up while one runs collapse into the newest", async () => {
  const queue = new Latest();
  const log = [];
  const [a, b, c, d] = ["a", "b", "c", "d"].map((name) => manualJob(name, log));
  const apply = (name) => (result, failure) => log.push(`apply ${name} ${result ?? ""}${failure ?? ""}`);

  assert.equal(queue.run(a.run, apply("a")), 1);
  assert.equal(queue.running, true);
  assert.equal(queue.run(b.run, apply("b")), 2);
  assert.equal(queue.run(c.run, apply("c")), 3);
  assert.equal(queue.run(d.run, apply("d")), 4);
  assert.equal(queue.next.seq, 4, "only the newest waits");

  a.resolve("A");
  await settle();
  assert.deepEqual(log, ["start a", "apply a A", "start d"]);
  assert.equal(b.started || c.started, false, "replaced jobs are never started");

  d.resolve("D");
  await settle();
  assert.deepEqual(log, ["start a", "apply a A", "start d", "apply d D"]);
  assert.equal(queue.running, false);
  assert.equal(queue.applied, 4);
  assert.equal(queue.next, null);
});

test("a failed job is applied with no result and its failure; the queue goes on", async () => {
  const queue = new Latest();
  const seen = [];
  queue.run(() => Promise.reject("сбой"), (result, failure) => seen.push([result, failure]));
  queue.run(() => {
    throw new Error("at once");
  }, (result, failure) => seen.push([result, failure?.message]));
  await settle();
  queue.run(async () => "ok", (result, failure) => seen.push([result, failure]));
  await settle();
  assert.deepEqual(seen, [
    [undefined, "сбой"],
    [undefined, "at once"],
    ["ok", undefined],
  ]);
});

test("an apply that throws is reported on a task of its own and the next job still runs", async (t) => {
  // The failure is rethrown from a zero-delay timer; the timer is captured here so that the
  // rethrow can be seen without ending the test process.
  const timers = [];
  const realSetTimeout = globalThis.setTimeout;
  t.after(() => (globalThis.setTimeout = realSetTimeout));
  globalThis.setTimeout = (fn, ms) => (ms === 0 ? timers.push(fn) : realSetTimeout(fn, ms));

  const queue = new Latest();
  const seen = [];
  const gate = manualJob("first", []);
  queue.run(gate.run, () => {
    throw new Error("apply broke");
  });
  queue.run(async () => 2, (result) => seen.push(result));
  gate.resolve(1);
  await new Promise((resolve) => realSetTimeout(resolve, 5));
  globalThis.setTimeout = realSetTimeout;
  assert.deepEqual(seen, [2]);
  assert.equal(timers.length, 1);
  assert.throws(timers[0], /apply broke/);
});

test("a job submitted by an apply runs after it, once", async () => {
  const queue = new Latest();
  const seen = [];
  queue.run(async () => 1, (result) => {
    seen.push(result);
    queue.run(async () => 2, (second) => seen.push(second));
  });
  await settle();
  await settle();
  assert.deepEqual(seen, [1, 2]);
  assert.equal(queue.applied, 2);
});

test("the render delay grows with the document", () => {
  const cases = [
    [0, 80],
    [300_000, 80],
    [300_001, 300],
    [400_000, 300],
    [2_000_000, 300],
    [2_000_001, 1000],
    [20 * 1024 * 1024, 1000],
  ];
  for (const [length, delay] of cases) assert.equal(renderDelay(length), delay, `${length}`);
});

test("a block key drops every source position with the space before it", () => {
  const cases = [
    ['<p data-sourcepos="3:1-3:5">Hello</p>', "<p>Hello</p>"],
    [
      '<ul data-sourcepos="1:1-2:3">\n<li data-sourcepos="1:1-1:3">a</li>\n<li data-sourcepos="2:1-2:3" class="x">b</li>\n</ul>',
      '<ul>\n<li>a</li>\n<li class="x">b</li>\n</ul>',
    ],
    ['<h2 id="u-a" data-sourcepos="1:1-1:4"><a href="#u-a"></a>A</h2>', '<h2 id="u-a"><a href="#u-a"></a>A</h2>'],
    [
      '<pre data-sourcepos="1:1-3:3"><code>x data-sourcepos="1:1-1:1" &lt;b data-sourcepos="2:2-2:2"&gt;</code></pre>',
      '<pre><code>x data-sourcepos="1:1-1:1" &lt;b data-sourcepos="2:2-2:2"&gt;</code></pre>',
    ],
    ['<p title="a > b" data-sourcepos="1:1-1:2">x</p>', '<p title="a > b">x</p>'],
    ["<hr>", "<hr>"],
  ];
  for (const [html, key] of cases) assert.equal(blockKey(html), key, html);
  assert.equal(blockKey('<p data-sourcepos="1:1-1:5">Hello</p>'), blockKey('<p data-sourcepos="40:1-40:5">Hello</p>'));
});

test("a node that is not an element is keyed by its type and text", () => {
  assert.equal(plainNodeKey(3, "\n"), "3:\n");
  assert.equal(plainNodeKey(8, " note "), "8: note ");
});

test("the page's chords are left out of the editor's key bindings, with their Shift variants", () => {
  const run = () => true;
  const bindings = [
    { key: "Mod-a", run },
    { key: "Mod-f", run },
    { key: "F3", run, shift: run },
    { key: "Mod-g", run, shift: run },
    { key: "Escape", run },
    { key: "Mod-Shift-l", run },
    { key: "Mod-Alt-g", run },
    { key: "Mod-d", run },
    { key: "ArrowLeft", run, shift: run },
    { mac: "Ctrl-b", run },
  ];
  assert.deepEqual(
    withoutOwned(bindings).map((b) => b.key ?? b.mac),
    ["Escape", "Mod-d", "ArrowLeft", "Ctrl-b"],
  );
});

test("list items are the lines that Tab indents as a whole", () => {
  const cases = [
    ["- item", true],
    ["  * item", true],
    ["+ x", true],
    ["12. twelve", true],
    ["3) three", true],
    ["\t- [ ] task", true],
    ["-item", false],
    ["1.5 km", false],
    ["text - not", false],
    ["-", false],
    ["", false],
  ];
  for (const [line, expected] of cases) assert.equal(isListItem(line), expected, JSON.stringify(line));
});

test("unchangedBlocks finds the blocks two fragments share at both ends", () => {
  const endsOf = (parts) => parts.reduce((ends, part) => [...ends, (ends.at(-1) ?? 0) + part.length], []);
  const isElement = (parts) => (i) => parts[i].startsWith("<");
  const before = ["<p>a</p>", "\n", "<p>b</p>", "\n", "<p>c</p>", "\n"];
  const cases = [
    {
      name: "one block edited: the text nodes beside it are parsed again with it",
      after: "<p>a</p>\n<p>bX</p>\n<p>c</p>\n",
      expected: { lead: 1, trail: 2, from: 8, to: 19 },
    },
    { name: "the same fragment, up to its closing text", after: before.join(""), expected: { lead: 5, trail: 0, from: 26, to: 27 } },
    { name: "a block appended", after: before.join("") + "<p>d</p>\n", expected: { lead: 5, trail: 0, from: 26, to: 36 } },
    { name: "the first block removed: the ends may not overlap", after: "<p>b</p>\n<p>c</p>\n", expected: { lead: 0, trail: 2, from: 0, to: 9 } },
    { name: "nothing in common", after: "<h1>x</h1>", expected: { lead: 0, trail: 0, from: 0, to: 10 } },
  ];
  // Told the shared start and end, it gives the same without reading the texts.
  const unreadable = (text) => ({ length: text.length, slice: () => assert.fail("read"), charCodeAt: () => assert.fail("read") });
  for (const { name, after, expected } of cases) {
    const whole = before.join("");
    assert.deepEqual(unchangedBlocks(whole, endsOf(before), after, isElement(before)), expected, name);
    let head = 0;
    while (head < Math.min(whole.length, after.length) && whole[head] === after[head]) head++;
    let tail = 0;
    while (tail < Math.min(whole.length, after.length) - head && whole.at(-1 - tail) === after.at(-1 - tail)) tail++;
    assert.deepEqual(unchangedBlocks(unreadable(whole), endsOf(before), unreadable(after), isElement(before), { head, tail }), expected, name + ", told");
  }
  const long = Array.from({ length: 3000 }, (_, i) => `<p>${i}</p>`);
  const edited = [...long];
  edited[1500] = "<p>1500!</p>";
  const span = unchangedBlocks(long.join(""), endsOf(long), edited.join(""), isElement(long));
  assert.deepEqual([span.lead, span.trail], [1500, 1499], "found a chunk at a time in long fragments");
  assert.equal(edited.join("").slice(span.from, span.to), "<p>1500!</p>");
});
