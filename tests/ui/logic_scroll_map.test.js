// Source positions, the monotonic scroll map, interpolation between its points and the
// fractional-line helpers, with the worked examples the panes rely on.
import { test } from "node:test";
import assert from "node:assert/strict";
import { anchors, beyond, fractionalLine, interpolate, isAtBottom, parseSourcepos, splitLine, SYNC_LINES, SYNC_PX } from "../../ui/logic.js";

const pts = (...pairs) => pairs.map(([line, y]) => ({ line, y }));

test("parseSourcepos reads the start and end lines of exactly one range", () => {
  const cases = [
    ["3:1-7:4", { start: 3, end: 7 }],
    ["12:5-12:9", { start: 12, end: 12 }],
    [" 3:1-7:4", null],
    ["3:1-7:4 ", null],
    ["3:1 - 7:4", null],
    ["3:1", null],
    ["3:1-7", null],
    ["a:1-7:4", null],
    ["", null],
    [null, null],
    [undefined, null],
  ];
  for (const [text, expected] of cases) assert.deepEqual(parseSourcepos(text), expected, JSON.stringify(text));
});

test("anchors keeps the longest chain whose y never decreases", () => {
  const cases = [
    {
      name: "a block drawn far below its place drops out",
      input: pts([1, 0], [3, 100], [7, 400], [9, 150], [12, 500]),
      expected: pts([1, 0], [3, 100], [9, 150], [12, 500]),
    },
    {
      name: "between equally long chains the one ending at the point stored last wins",
      input: pts([1, 0], [5, 300], [9, 120], [12, 500]),
      expected: pts([1, 0], [9, 120], [12, 500]),
    },
    {
      name: "of two points on one line the upper one stays",
      input: pts([1, 0], [4, 80], [4, 60], [6, 90]),
      expected: pts([1, 0], [4, 60], [6, 90]),
    },
    {
      name: "equal y values extend a chain",
      input: pts([1, 0], [2, 50], [3, 50], [4, 50]),
      expected: pts([1, 0], [2, 50], [3, 50], [4, 50]),
    },
    {
      name: "points in any order are sorted by line first",
      input: pts([9, 150], [1, 0], [12, 500], [3, 100]),
      expected: pts([1, 0], [3, 100], [9, 150], [12, 500]),
    },
    { name: "an empty list gives an empty map", input: [], expected: [] },
  ];
  for (const { name, input, expected } of cases) {
    const before = structuredClone(input);
    assert.deepEqual(anchors(input), expected, name);
    assert.deepEqual(input, before, `${name}: the input is not changed`);
  }
});

test("anchors stays monotonic on a long shuffled map", () => {
  const input = [];
  for (let line = 1; line <= 5000; line++) input.push({ line, y: line * 10 + ((line * 7919) % 13 === 0 ? 100000 : 0) });
  const map = anchors(input.reverse());
  for (let i = 1; i < map.length; i++) {
    assert.ok(map[i].line > map[i - 1].line && map[i].y >= map[i - 1].y, `point ${i}`);
  }
  assert.ok(map.every((p) => p.y < 100000), "the displaced blocks are not in the chain");
  assert.equal(map.length, input.filter((p) => p.y < 100000).length);
});

test("interpolate maps between the axes without extrapolating", () => {
  const map = pts([1, 0], [11, 1000]);
  const cases = [
    [6, "line", "y", 500],
    [0, "line", "y", 0],
    [1, "line", "y", 0],
    [40, "line", "y", 1000],
    [250, "y", "line", 3.5],
    [-5, "y", "line", 1],
    [5000, "y", "line", 11],
  ];
  for (const [x, key, val, expected] of cases) assert.equal(interpolate(map, x, key, val), expected, `${key} ${x}`);
});

test("interpolate over points with the same y gives the first point's line", () => {
  const map = pts([1, 0], [4, 200], [6, 200], [9, 500]);
  assert.equal(interpolate(map, 200, "y", "line"), 4);
  assert.equal(interpolate(map, 350, "y", "line"), 7.5);
});

test("interpolate over no points gives null", () => {
  assert.equal(interpolate([], 3, "line", "y"), null);
});

test("fractionalLine keeps the fraction between 0 and 0.999", () => {
  const cases = [
    [[1, 0, 0, 20], 1],
    [[5, 110, 100, 20], 5.5],
    [[5, 119.9, 100, 20], 5.995],
    [[5, 120, 100, 20], 5.999],
    [[5, 95, 100, 20], 5],
    [[5, 100, 100, 0], 5],
  ];
  for (const [args, expected] of cases) assert.ok(Math.abs(fractionalLine(...args) - expected) < 1e-9, `${args}: ${fractionalLine(...args)}`);
});

test("splitLine treats the first thousandth as the top and clamps to the last line", () => {
  const cases = [
    [1, 10, { top: true, line: 1, fraction: 0 }],
    [1.0005, 10, { top: true, line: 1, fraction: 0 }],
    [0, 10, { top: true, line: 1, fraction: 0 }],
    [5.5, 10, { top: false, line: 5, fraction: 0.5 }],
    [7, 10, { top: false, line: 7, fraction: 0 }],
    [14.25, 10, { top: false, line: 10, fraction: 4.25 }],
  ];
  for (const [line, count, expected] of cases) assert.deepEqual(splitLine(line, count), expected, `${line} of ${count}`);
});

test("a pane within 2 px of its end is at the bottom", () => {
  assert.equal(isAtBottom(598, 400, 1000), true);
  assert.equal(isAtBottom(600, 400, 1000), true);
  assert.equal(isAtBottom(597, 400, 1000), false);
  assert.equal(isAtBottom(0, 400, 300), true, "content shorter than the pane");
});

test("synchronisation leaves differences within 1 px or 0.05 line alone", () => {
  const cases = [
    [100, 100.5, SYNC_PX, false],
    [100, 101, SYNC_PX, false],
    [100, 101.5, SYNC_PX, true],
    [100, 98.5, SYNC_PX, true],
    [40, 40.04, SYNC_LINES, false],
    [40, 40.06, SYNC_LINES, true],
    [40.5, 40, SYNC_LINES, true],
  ];
  for (const [current, target, tolerance, expected] of cases) assert.equal(beyond(current, target, tolerance), expected, `${current} → ${target}`);
});
