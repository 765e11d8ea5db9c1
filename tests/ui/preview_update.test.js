// The preview in the real browser: only the changed top-level blocks are swapped in, kept blocks
// stay the same nodes with their decorations and get their new source positions, and the
// scroll map is built from the positioned blocks and thrown away when the geometry changes.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { startBrowser } from "./support/browser.js";
import { inPreview, openComponents } from "./support/editor-page.js";

let browser;
before(async () => {
  browser = await startBrowser();
});
after(() => browser.close());

const p = (line, text) => `<p data-sourcepos="${line}:1-${line}:${text.length}">${text}</p>`;

describe("update", () => {
  test("keeps the equal leading and trailing blocks and counts what it kept and added", async () => {
    const { page, problems } = await openComponents(browser);
    const A = p(1, "A");
    const B = p(3, "B");
    const cases = [
      { name: "first fill", html: [A, B].join("\n"), expected: { kept: 0, added: 3 } },
      { name: "the same fragment again", html: [A, B].join("\n"), expected: { kept: 3, added: 0 } },
      { name: "one block changed in the middle", html: [A, p(3, "b"), p(5, "C")].join("\n"), expected: { kept: 2, added: 3 } },
      { name: "nothing in common", html: "<h1>X</h1>\n<hr>", expected: { kept: 0, added: 3 } },
      { name: "an empty fragment", html: "", expected: { kept: 0, added: 0 } },
    ];
    for (const { name, html, expected } of cases) {
      const seen = await inPreview(page, (preview, html) => ({ result: preview.update(html), shown: preview.article.innerHTML }), html);
      assert.deepEqual(seen.result, expected, name);
      assert.equal(seen.shown, html, `${name}: the article shows the fragment`);
    }
    assert.deepEqual(problems, []);
  });

  test("a large fragment goes in slice by slice: its start at once, then all of it, as a fresh render shows it", async () => {
    const { page, problems } = await openComponents(browser);
    const seen = await inPreview(page, async (preview) => {
      const para = (i, text) => `<p data-sourcepos="${2 * i + 1}:1-${2 * i + 1}:${text.length}">${text}</p>\n`;
      const doc = (change) => Array.from({ length: 8000 }, (_, i) => para(i, i === 5000 ? change : `Paragraph ${i} ` + "word ".repeat(16))).join("");
      const decorations = new WeakMap();
      let filled = 0;
      preview.onDecorate = (node) => decorations.set(node, (decorations.get(node) ?? 0) + 1);
      preview.onFilled = () => filled++;
      const nodes = () => preview.article.childNodes.length;
      // Every element shown was decorated exactly once.
      const decoratedOnce = () => [...preview.article.children].every((node) => decorations.get(node) === 1);
      const big = doc("first");
      const result = preview.update(big);
      const atOnce = { nodes: nodes(), filled };
      await preview.filled();
      const done = { nodes: nodes(), filled, equal: preview.article.innerHTML === big, decoratedOnce: decoratedOnce() };

      // An update while slices are still to come compares against the whole fragment.
      preview.update(doc("first").replaceAll("word", "term"));
      const midFill = nodes();
      const changed = doc("second").replaceAll("word", "term");
      const again = preview.update(changed);
      const afterChange = { equal: preview.article.innerHTML === changed, again, decoratedOnce: decoratedOnce() };
      await preview.filled();

      // Clearing drops the slices still to come.
      preview.update(doc("third").replaceAll("Paragraph", "Para"));
      preview.clear();
      await new Promise((resolve) => setTimeout(resolve, 400));
      return { result, atOnce, done, midFill, afterChange, cleared: nodes(), filledAtEnd: filled };
    });
    assert.deepEqual(seen.result, { kept: 0, added: 16000 });
    assert.ok(seen.atOnce.nodes > 0 && seen.atOnce.nodes < 8000, `${seen.atOnce.nodes} nodes at once`);
    assert.equal(seen.atOnce.filled, 0);
    assert.deepEqual(seen.done, { nodes: 16000, filled: 1, equal: true, decoratedOnce: true });
    assert.ok(seen.midFill < 16000, "the other fragment is still going in");
    assert.deepEqual(seen.afterChange, { equal: true, again: { kept: 15999, added: 1 }, decoratedOnce: true });
    assert.equal(seen.cleared, 0);
    assert.equal(seen.filledAtEnd, 1, "a fill that an update or a clear completed reports nothing");
    assert.deepEqual(problems, []);
  });

  test("A B followed by A B A B keeps the first two and appends the fresh pair", async () => {
    const { page } = await openComponents(browser);
    const seen = await inPreview(page, (preview) => {
      preview.update("<p>A</p><p>B</p>");
      const [a, b] = preview.article.children;
      const result = preview.update("<p>A</p><p>B</p><p>A</p><p>B</p>");
      const now = [...preview.article.children];
      return { result, same: now[0] === a && now[1] === b, count: now.length, text: preview.article.textContent };
    });
    assert.deepEqual(seen, { result: { kept: 2, added: 2 }, same: true, count: 4, text: "ABAB" });
  });

  test("a line inserted at the top only shifts the positions of the kept blocks", async () => {
    const { page } = await openComponents(browser);
    const seen = await inPreview(page, (preview) => {
      const list = (first) =>
        `<ul data-sourcepos="${first}:1-${first + 1}:3">\n<li data-sourcepos="${first}:1-${first}:3">a</li>\n<li data-sourcepos="${first + 1}:1-${first + 1}:3">b</li>\n</ul>`;
      preview.update(`<p data-sourcepos="1:1-1:4">Head</p>\n${list(3)}`);
      const nodes = [...preview.article.childNodes];
      const result = preview.update(`<p data-sourcepos="2:1-2:4">Head</p>\n${list(4)}`);
      return {
        result,
        same: [...preview.article.childNodes].every((node, i) => node === nodes[i]),
        positions: [...preview.article.querySelectorAll("[data-sourcepos]")].map((n) => n.getAttribute("data-sourcepos")),
      };
    });
    assert.deepEqual(seen.result, { kept: 3, added: 0 });
    assert.equal(seen.same, true);
    assert.deepEqual(seen.positions, ["2:1-2:4", "4:1-5:3", "4:1-4:3", "5:1-5:3"]);
  });

  test("decorated blocks keep their undecorated key, their decorations and their nodes", async () => {
    const { page } = await openComponents(browser);
    const seen = await inPreview(page, (preview) => {
      const decorated = [];
      preview.onDecorate = (node) => {
        decorated.push(node.textContent);
        node.append(Object.assign(document.createElement("button"), { className: "copy-btn", textContent: "+" }));
        node.classList.add("broken");
      };
      const doc = (middle) => `<pre data-sourcepos="1:1-3:3"><code>one</code></pre>\n<p data-sourcepos="5:1-5:3">${middle}</p>\n<pre data-sourcepos="7:1-9:3"><code>two</code></pre>`;
      preview.update(doc("mid"));
      const first = preview.article.firstElementChild;
      decorated.length = 0;
      const result = preview.update(doc("changed"));
      return {
        result,
        decorated,
        firstKept: preview.article.firstElementChild === first,
        buttons: preview.article.querySelectorAll(".copy-btn").length,
      };
    });
    assert.deepEqual(seen.result, { kept: 4, added: 1 });
    assert.deepEqual(seen.decorated, ["changed"], "only the inserted block is decorated");
    assert.equal(seen.firstKept, true);
    assert.equal(seen.buttons, 3, "each block has its one decoration");
  });

  test("an unchanged image is not loaded again when a block elsewhere changes", async () => {
    const { page } = await openComponents(browser);
    const png = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==";
    const seen = await inPreview(page, async (preview, png) => {
      const doc = (n) => `<p data-sourcepos="1:1-1:9"><img src="${png}" alt="i"></p>\n<p data-sourcepos="3:1-3:1">${n}</p>`;
      // The image's own first load is waited for by its event: a decoded image may still have
      // that event to come, and it must not count as a load again.
      let loads = 0;
      preview.article.addEventListener("load", () => loads++, true);
      preview.update(doc(1));
      const img = preview.article.querySelector("img");
      await new Promise((loaded) => (loads > 0 ? loaded() : img.addEventListener("load", loaded, { once: true })));
      loads = 0;
      for (let n = 2; n < 6; n++) preview.update(doc(n));
      await new Promise((r) => setTimeout(r, 100));
      return { same: preview.article.querySelector("img") === img, loads, text: preview.article.textContent };
    }, png);
    assert.deepEqual(seen, { same: true, loads: 0, text: "\n5" });
  });

  test("successive fragments always show exactly what a fresh parse of each would show", async () => {
    const { page } = await openComponents(browser);
    // Each step is the next fragment; together they cover edits inside one block, blocks added
    // and removed, text between blocks, an element left open, and HTML that the serialiser
    // writes differently from how it is given.
    const steps = [
      `${p(1, "a")}\n${p(3, "b")}\n${p(5, "c")}\n`,
      `${p(1, "a")}\n${p(3, "bX")}\n${p(5, "c")}\n`,
      `${p(1, "a")}\ntext between${p(3, "bX")}\n${p(5, "c")}\n`,
      `${p(1, "a")}\n${p(3, "bX")}\n${p(5, "c")}\n`,
      `${p(1, "a")}\n<div>${p(3, "bX")}\n${p(5, "c")}\n`,
      `${p(1, "a")}\n${p(3, "bX")}\n${p(5, "c")}\n`,
      `${p(1, "a")}\n<p>b<br/>X</p>\n${p(5, "c")}\n`,
      `${p(1, "a")}\n<p>b<br/>Y</p>\n${p(5, "c")}\n`,
      `${p(1, "a")}\n<!-- note -->\n${p(3, "b &amp; c")}\n${p(5, "c")}\n`,
      `${p(1, "a")}\n<!-- note -->\n${p(3, "b &amp; d")}\n${p(5, "c")}\n${p(7, "e")}\n`,
      `${p(5, "c")}\n${p(7, "e")}\n`,
      `${p(1, "new")}\n${p(3, "top")}\n${p(5, "c")}\n${p(7, "e")}\n`,
      "",
      `${p(1, "a")}`,
    ];
    const seen = await inPreview(page, (preview, steps) => {
      const reference = (html) => {
        const t = document.createElement("template");
        t.innerHTML = html;
        return { html: t.innerHTML, nodes: [...t.content.childNodes].map((n) => n.nodeType) };
      };
      return steps.map((html) => {
        preview.update(html);
        const shown = { html: preview.article.innerHTML, nodes: [...preview.article.childNodes].map((n) => n.nodeType) };
        return { shown, expected: reference(html) };
      });
    }, steps);
    seen.forEach(({ shown, expected }, i) => assert.deepEqual(shown, expected, `step ${i}: ${steps[i]}`));
  });

  test("a one-character edit in a long document keeps every other block", async () => {
    const { page } = await openComponents(browser);
    const blocks = Array.from({ length: 2000 }, (_, i) => p(i * 2 + 1, `Block ${i} text`));
    const before = blocks.join("\n") + "\n";
    const edited = [...blocks];
    edited[1000] = p(2001, "Block 1000 texts");
    const seen = await inPreview(page, (preview, [before, after]) => {
      preview.update(before);
      const nodes = [...preview.article.childNodes];
      const result = preview.update(after + "");
      const now = [...preview.article.childNodes];
      return { result, same: now.filter((n, i) => n === nodes[i]).length, text: now[2000].textContent };
    }, [before, edited.join("\n") + "\n"]);
    assert.deepEqual(seen, { result: { kept: 3999, added: 1 }, same: 3999, text: "Block 1000 texts" });
  });

  test("clear empties the preview", async () => {
    const { page } = await openComponents(browser);
    const seen = await inPreview(page, (preview) => {
      preview.update("<p>A</p>");
      preview.clear();
      return { nodes: preview.article.childNodes.length, map: preview.map, top: preview.topLine(), y: preview.scrollTopForLine(30) };
    });
    assert.deepEqual(seen, { nodes: 0, map: null, top: 1, y: 0 });
  });
});

describe("scroll map", () => {
  const paragraphs = (count, from = 1) =>
    Array.from({ length: count }, (_, i) => p(from + i * 2, `Paragraph ${from + i * 2}`)).join("\n");

  test("lines and scroll positions convert both ways through the positioned blocks", async () => {
    const { page } = await openComponents(browser, { mode: "preview" });
    const html = paragraphs(200);
    const seen = await inPreview(page, async (preview, html) => {
      preview.update(html);
      await new Promise((r) => requestAnimationFrame(r));
      const target = preview.article.querySelector('[data-sourcepos^="101:"]');
      const y = preview.scrollTopForLine(101);
      preview.scroller.scrollTop = y;
      const base = preview.scroller.getBoundingClientRect().top;
      return {
        offset: target.getBoundingClientRect().top - base,
        line: preview.topLine(),
        map: preview.map.length,
        between: preview.scrollTopForLine(102) > y && preview.scrollTopForLine(102) < preview.scrollTopForLine(103),
      };
    }, html);
    assert.ok(Math.abs(seen.offset - 12) < 1, `line 101 stands ${seen.offset} px below the top`);
    assert.ok(Math.abs(seen.line - 101) < 0.05, `the top reads ${seen.line}`);
    assert.equal(seen.map, 200, "one point per paragraph, the first line's at the top");
    assert.equal(seen.between, true);
  });

  test("footnotes and the inside of closed details give no points until opened", async () => {
    const { page } = await openComponents(browser, { mode: "preview" });
    const html = [
      p(1, "One"),
      `<details data-sourcepos="3:1-7:10"><summary>More</summary>\n${p(5, "Hidden")}\n</details>`,
      p(9, "Nine"),
      `<section class="footnotes" data-footnotes><ol>\n<li data-sourcepos="11:1-11:8" id="u-fn-1">${p(11, "Note")}</li>\n</ol>\n</section>`,
    ].join("\n");
    const seen = await inPreview(page, async (preview, html) => {
      preview.update(html);
      const lines = () => {
        preview.scrollTopForLine(1);
        return preview.map.map((point) => point.line);
      };
      const closed = lines();
      preview.article.querySelector("details").open = true;
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      const mapAfterToggle = preview.map;
      preview.map = null;
      return { closed, opened: lines(), mapAfterToggle };
    }, html);
    assert.deepEqual(seen.closed, [1, 9]);
    assert.equal(seen.mapAfterToggle, null, "opening the details resizes the article, which drops the map");
    assert.deepEqual(seen.opened, [1, 5, 9]);
  });

  test("the map is dropped by an update, a finished image and a resize, and rebuilt on use", async () => {
    const { page } = await openComponents(browser, { mode: "preview" });
    const seen = await inPreview(page, async (preview) => {
      const frame = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      const built = () => (preview.topLine(), preview.scrollTopForLine(2), preview.map !== null);
      const states = [];
      preview.update('<p data-sourcepos="1:1-1:1">a</p>');
      states.push(preview.map === null);
      await frame();
      states.push(built());
      const img = document.createElement("img");
      img.width = 10;
      img.height = 10;
      preview.article.firstElementChild.append(img);
      await frame();
      built();
      img.src = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==";
      await img.decode();
      await frame();
      states.push(preview.map === null);
      built();
      preview.article.style.width = "300px";
      await frame();
      states.push(preview.map === null);
      return states;
    });
    assert.deepEqual(seen, [true, true, true, true]);
  });

  test("after updates the map measures only new blocks and equals a map measured afresh", async () => {
    const { page, problems } = await openComponents(browser, { mode: "preview" });
    // A document as the renderer shapes it: paragraphs, a list, a quote whose inner lines can
    // move apart while its HTML stays the same, and a table.
    const doc = ({ top = 1, quoteGap = 0, long = false }) => {
      const at = (n) => n + top - 1;
      const quoteEnd = at(8 + quoteGap);
      return [
        p(at(1), "First"),
        `<ul data-sourcepos="${at(3)}:1-${at(4)}:3">\n<li data-sourcepos="${at(3)}:1-${at(3)}:3">a</li>\n<li data-sourcepos="${at(4)}:1-${at(4)}:3">b</li>\n</ul>`,
        `<blockquote data-sourcepos="${at(6)}:1-${quoteEnd}:3">\n${p(at(6), "q1")}\n${p(quoteEnd, "q2")}\n</blockquote>`,
        p(quoteEnd + 2, long ? "word ".repeat(400) : "Middle"),
        `<table data-sourcepos="${quoteEnd + 4}:1-${quoteEnd + 6}:5">\n<tr data-sourcepos="${quoteEnd + 4}:1-${quoteEnd + 4}:5"><td>x</td></tr>\n<tr data-sourcepos="${quoteEnd + 6}:1-${quoteEnd + 6}:5"><td>y</td></tr>\n</table>`,
        ...Array.from({ length: 50 }, (_, i) => p(quoteEnd + 8 + i * 2, `Paragraph ${i}`)),
      ].join("\n");
    };
    const steps = [
      ["first fill", doc({})],
      ["two lines added at the top", doc({ top: 3 })],
      ["the quote's lines moved apart", doc({ top: 3, quoteGap: 2 })],
      ["a paragraph grown to many lines", doc({ top: 3, quoteGap: 2, long: true })],
      ["back to the start", doc({})],
    ];
    const seen = await inPreview(page, async (preview, steps) => {
      const frame = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      const measure = Element.prototype.getBoundingClientRect;
      const out = [];
      for (const [name, html] of steps) {
        preview.update(html);
        await frame();
        let reads = 0;
        Element.prototype.getBoundingClientRect = function () {
          reads++;
          return measure.call(this);
        };
        preview.scrollTopForLine(1);
        Element.prototype.getBoundingClientRect = measure;
        const kept = preview.map;
        preview.map = null;
        preview.scrollTopForLine(1);
        out.push({ name, kept, fresh: preview.map, reads, blocks: preview.article.children.length });
      }
      return out;
    }, steps);
    for (const { name, kept, fresh } of seen) assert.deepEqual(kept, fresh, name);
    assert.ok(seen[2].kept.some((point) => point.line === 12), "the quote's second paragraph stands at its new line");
    // Once filled, a rebuild reads each top-level block's top and measures inside only the
    // blocks that changed: the scroller, 55 tops and the grown paragraph.
    assert.ok(seen[3].reads <= seen[3].blocks + 3, `${seen[3].reads} reads for ${seen[3].blocks} blocks`);
    assert.ok(seen[0].reads > seen[0].blocks + 5, "the first build measures inside every block");
    assert.deepEqual(problems, []);
  });

  test("blocks without a readable position or a box are skipped", async () => {
    const { page } = await openComponents(browser, { mode: "preview" });
    const seen = await inPreview(page, (preview) => {
      preview.update(`<p data-sourcepos="oops">x</p>\n<p>y</p>\n<p data-sourcepos="3:1-3:1" style="display:none">z</p>\n<p data-sourcepos="5:1-5:1">w</p>`);
      preview.scrollTopForLine(1);
      return preview.map.map((point) => point.line);
    });
    assert.deepEqual(seen, [1, 5]);
  });
});

test("the preview is at its bottom within 2 px of its end", async () => {
  const { page } = await openComponents(browser, { mode: "preview" });
  const html = Array.from({ length: 100 }, (_, i) => p(i + 1, `Line ${i + 1}`)).join("\n");
  const seen = await inPreview(page, (preview, html) => {
    preview.update(html);
    const s = preview.scroller;
    const end = s.scrollHeight - s.clientHeight;
    const at = (top) => ((s.scrollTop = top), preview.atBottom());
    return [at(0), at(end - 3), at(end - 2), at(end)];
  }, html);
  assert.deepEqual(seen, [false, false, true, true]);
});
