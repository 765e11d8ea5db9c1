// A large document in the preview: only the blocks near the screen are in the page, the rest
// wait outside it in groups drawn as empty boxes. What the user meets must not change: after any
// edits the preview holds exactly a fresh render, scroll synchronisation finds the same places,
// and outline jumps, anchors, task boxes, copy buttons, images and printing still work far from
// where the document was opened.
import { after, afterEach, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { startBrowser, withApp } from "./support/browser.js";
import { frames, inPreview, openComponents, syncResumed } from "./support/editor-page.js";
import { noRenderer, openDoc, rendered } from "./support/rendered-doc.js";
import { until } from "./support/started-page.js";

let browser;
before(async () => {
  browser = await startBrowser();
});
after(() => browser.close());

describe("blocks held out of the page", () => {
  test("only blocks near the screen are in the page, and after any edits all of it equals a fresh render", async () => {
    const { page, problems } = await openComponents(browser);
    const seen = await inPreview(page, async (preview) => {
      const block = (i, text) => `<p data-sourcepos="${2 * i + 1}:1-${2 * i + 1}:${text.length}">${text}</p>\n`;
      const heading = (i) => `<h2 data-sourcepos="${2 * i + 1}:1-${2 * i + 1}:9" id="h${i}">Part ${i}</h2>\n`;
      const doc = (change = new Map()) =>
        Array.from({ length: 18000 }, (_, i) => change.get(i) ?? (i % 40 === 0 ? heading(i) : block(i, `Paragraph ${i} ` + "word ".repeat(18)))).join("");
      const decorations = new WeakMap();
      preview.onDecorate = (node) => decorations.set(node, (decorations.get(node) ?? 0) + 1);
      const inPageNow = () => preview.article.querySelectorAll("p, h2").length;
      // Every group's blocks, put in: the whole document as the page would show it.
      const whole = () => {
        preview.flush();
        return [...preview.article.children].map((group) => group.innerHTML).join("");
      };
      const decoratedOnce = () => [...preview.article.querySelectorAll("p, h2")].every((node) => decorations.get(node) === 1);

      const first = doc();
      const result = preview.update(first);
      const shownAtFirst = { windowed: preview.windowed, blocks: inPageNow() };
      // Edits at the start, in the middle and at the end; one that adds a block and one that
      // takes many away (the groups around them are made afresh).
      const edits = [
        new Map([[0, block(0, "Changed start")]]),
        new Map([[9000, block(9000, "Changed middle")]]),
        new Map([[17999, block(17999, "Changed end")], [9000, block(9000, "Changed middle") + block(9000, "Added")]]),
        new Map(Array.from({ length: 900 }, (_, k) => [5000 + k, ""])),
      ];
      const steps = [];
      let change = new Map();
      for (const edit of edits) {
        change = new Map([...change, ...edit]);
        const html = doc(change);
        const counts = preview.update(html);
        steps.push({ counts, blocks: inPageNow() });
      }
      const last = doc(change);
      return { result, shownAtFirst, steps, equal: whole() === last, decoratedOnce: decoratedOnce(), total: inPageNow() };
    });
    assert.deepEqual(seen.result, { kept: 0, added: 36000 });
    assert.equal(seen.shownAtFirst.windowed, true);
    assert.ok(seen.shownAtFirst.blocks > 0 && seen.shownAtFirst.blocks < 2000, `${seen.shownAtFirst.blocks} blocks in the page`);
    for (const [i, step] of seen.steps.entries()) {
      assert.ok(step.blocks < 3000, `edit ${i}: ${step.blocks} blocks in the page`);
    }
    assert.deepEqual(
      seen.steps.slice(0, 2).map((step) => step.counts),
      [
        { kept: 35999, added: 1 },
        { kept: 35999, added: 1 },
      ],
    );
    assert.equal(seen.equal, true, "all of it equals a fresh render");
    assert.equal(seen.decoratedOnce, true, "every block was decorated once");
    assert.equal(seen.total, 18000 - 900 + 1);
    assert.deepEqual(problems, []);
  });

  test("a document that shrinks below the bound puts all its blocks back into the page as before", async () => {
    const { page } = await openComponents(browser);
    const seen = await inPreview(page, (preview) => {
      const doc = (n) => Array.from({ length: n }, (_, i) => `<p data-sourcepos="${2 * i + 1}:1-${2 * i + 1}:20">Paragraph ${i} ${"word ".repeat(18)}</p>\n`).join("");
      preview.update(doc(18000));
      const large = preview.windowed;
      const small = doc(200);
      preview.update(small);
      return { large, windowed: preview.windowed, equal: preview.article.innerHTML === small };
    });
    assert.deepEqual(seen, { large: true, windowed: false, equal: true });
  });

  test("the start of a large document is drawn before its update, which keeps those blocks and shows all of it", async () => {
    const { page } = await openComponents(browser);
    const seen = await inPreview(page, (preview) => {
      // A raw block that runs on over many lines stands across the end of the part drawn first.
      const block = (i) => `<p data-sourcepos="${2 * i + 1}:1-${2 * i + 1}:20">Paragraph ${i} ${"word ".repeat(18)}</p>\n`;
      const blocks = Array.from({ length: 18000 }, (_, i) => block(i));
      blocks[700] = `<div data-sourcepos="1401:1-1600:6">${"<span>line</span>\n".repeat(6000)}</div>\n`;
      const html = blocks.join("");
      const decorations = new Map();
      preview.onDecorate = (node) => decorations.set(node, (decorations.get(node) ?? 0) + 1);
      const small = preview.drawStart(html.slice(0, 1_000_000));
      const drawn = preview.drawStart(html);
      const start = [...preview.article.childNodes];
      const startHtml = preview.article.innerHTML;
      const again = preview.drawStart(html);
      const counts = preview.update(html);
      preview.flush();
      const whole = [...preview.article.children].map((group) => group.innerHTML).join("");
      return {
        small,
        drawn,
        again,
        startBlocks: start.filter((node) => node.nodeType === Node.ELEMENT_NODE).length,
        prefix: html.startsWith(startHtml),
        cutShort: startHtml.includes("<div"),
        counts,
        startKept: start.every((node) => node.isConnected),
        equal: whole === html,
        decoratedOnce: [...preview.article.querySelectorAll("p, div[data-sourcepos]")].every((node) => decorations.get(node) === 1),
      };
    });
    assert.deepEqual(
      { small: seen.small, drawn: seen.drawn, again: seen.again },
      { small: false, drawn: true, again: false },
      "only an empty preview and a large document",
    );
    assert.equal(seen.startBlocks, 700, "the blocks before the one cut short");
    assert.equal(seen.prefix, true, "the start is drawn as the document begins");
    assert.equal(seen.cutShort, false);
    assert.deepEqual(seen.counts, { kept: 1400, added: 36000 - 1400 });
    assert.equal(seen.startKept, true, "the update keeps the blocks drawn first");
    assert.equal(seen.equal, true, "all of it equals a fresh render");
    assert.equal(seen.decoratedOnce, true);
  });

  test("a block is decorated once when it first goes into the page: on opening, by scrolling, and when all come back", async () => {
    const { page } = await openComponents(browser);
    const seen = await inPreview(page, async (preview) => {
      const frame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
      const doc = (n) => Array.from({ length: n }, (_, i) => `<p data-sourcepos="${2 * i + 1}:1-${2 * i + 1}:20">Paragraph ${i} ${"word ".repeat(18)}</p>\n`).join("");
      const decorations = new Map();
      preview.onDecorate = (node) => decorations.set(node, (decorations.get(node) ?? 0) + 1);
      const inPage = () => [...preview.article.querySelectorAll("p")];
      const state = () => ({
        decorated: decorations.size,
        inPage: inPage().length,
        inPageOnce: inPage().every((node) => decorations.get(node) === 1),
        noneTwice: [...decorations.values()].every((count) => count === 1),
      });
      const opened = (preview.update(doc(18000)), state());
      preview.scroller.scrollTop = preview.scroller.scrollHeight * 0.6;
      await frame();
      const scrolled = state();
      // Below the bound every block is in the page again, the ones never shown included.
      const small = doc(17000).slice(0, 1_700_000);
      const cut = small.slice(0, small.lastIndexOf("</p>\n") + 5);
      preview.update(cut);
      return { opened, scrolled, back: { ...state(), windowed: preview.windowed, blocks: cut.split("</p>").length - 1 } };
    });
    const { opened, scrolled, back } = seen;
    assert.ok(opened.inPage > 0 && opened.inPageOnce && opened.noneTwice, JSON.stringify(opened));
    assert.equal(opened.decorated, opened.inPage, "opening decorates only the blocks in the page");
    assert.ok(scrolled.inPageOnce && scrolled.noneTwice && scrolled.decorated > opened.decorated, JSON.stringify(scrolled));
    assert.ok(scrolled.decorated < 18000, "blocks never in the page are not decorated");
    assert.equal(back.windowed, false);
    assert.equal(back.inPage, back.blocks);
    assert.ok(back.inPageOnce && back.noneTwice, JSON.stringify(back));
  });

  test("the scroll map finds every line where the page draws it, both ways, wherever the preview stands", async () => {
    const { page } = await openComponents(browser);
    const seen = await inPreview(page, async (preview) => {
      // Blocks of different heights, so that estimated heights are wrong everywhere.
      const html = Array.from({ length: 16000 }, (_, i) => {
        const line = 3 * i + 1;
        const words = "word ".repeat(5 + ((i * 37) % 90));
        return i % 25 === 0
          ? `<h3 data-sourcepos="${line}:1-${line}:9">Section ${i}</h3>\n`
          : `<p data-sourcepos="${line}:1-${line + 1}:20">Paragraph ${i} ${words}</p>\n`;
      }).join("");
      preview.update(html);
      const frame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
      const misses = [];
      for (const i of [15990, 40, 8000, 3, 12345, 7999, 8001, 100]) {
        const line = 3 * i + 1;
        const top = preview.scrollTopForLine(line);
        preview.scroller.scrollTop = top;
        await frame();
        const element = [...preview.article.querySelectorAll("[data-sourcepos]")].find((el) => el.getAttribute("data-sourcepos").startsWith(`${line}:`));
        const drawn = element ? element.getBoundingClientRect().top - preview.scroller.getBoundingClientRect().top : null;
        // The line stands 12 px below the top edge, and the top line read back is the line, as
        // near as the whole pixels of a scroll position allow.
        const back = preview.topLine();
        const linesPerPx = element ? 2 / element.getBoundingClientRect().height : 0;
        if (drawn === null || Math.abs(drawn - 12) > 1 || Math.abs(back - line) > Math.max(0.03, linesPerPx)) misses.push({ line, drawn, back });
      }
      return { misses, windowed: preview.windowed };
    });
    assert.equal(seen.windowed, true);
    assert.deepEqual(seen.misses, []);
  });

  test("scrolling keeps what is on the screen still while blocks above it take their real heights", async () => {
    const { page } = await openComponents(browser);
    const seen = await inPreview(page, async (preview) => {
      const html = Array.from({ length: 16000 }, (_, i) => `<p data-sourcepos="${2 * i + 1}:1-${2 * i + 1}:9">Paragraph ${i} ${"word ".repeat(5 + ((i * 53) % 120))}</p>\n`).join("");
      preview.update(html);
      const frame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
      const moves = [];
      // Far jumps land among groups never measured; the screen is then scrolled upwards, so that
      // the groups above come in.
      for (const fraction of [0.7, 0.3, 0.9]) {
        preview.scroller.scrollTop = preview.scroller.scrollHeight * fraction;
        await frame();
        for (let step = 0; step < 6; step++) {
          const first = [...preview.article.querySelectorAll("p")].find((p) => p.getBoundingClientRect().bottom > preview.scroller.getBoundingClientRect().top + 40);
          const before = first.getBoundingClientRect().top;
          preview.scroller.scrollTop -= 900;
          await frame();
          const after = first.getBoundingClientRect().top;
          if (first.isConnected && Math.abs(after - before - 900) > 1) moves.push({ fraction, step, moved: after - before });
        }
      }
      return moves;
    });
    assert.deepEqual(seen, []);
  });
});

// A real document of sections with headings, tasks, code and images, rendered by the program's
// own renderer, large enough to be held out of the page.
const SECTION = (i) =>
  [
    `## Раздел ${i}`,
    "",
    i === 0 ? "[далеко](#раздел-2400)\n" : "",
    `Текст раздела ${i}: ` + "слово ".repeat(60),
    "",
    `- [ ] задача ${i}`,
    `- [x] готово ${i}`,
    "",
    "```js",
    `const value${i} = ${i};`,
    "```",
    "",
    `![картинка ${i}](missing-${i}.png)`,
    "",
  ].join("\n");
const BIG_PATH = "/home/u/docs/big.md";
const SECTIONS = 2600;
const BIG = "# Большой документ\n\n" + Array.from({ length: SECTIONS }, (_, i) => SECTION(i)).join("\n") + "\nКонец документа\n";

describe("a large document in the page", { skip: noRenderer }, () => {
  let opened;
  before(async () => {
    opened = await openDoc(browser, { path: BIG_PATH, fake: { files: { [BIG_PATH]: { text: BIG } } } });
    await opened.context.grantPermissions(["clipboard-read", "clipboard-write"]);
    await rendered(opened.page);
    await frames(opened.page);
  });
  afterEach(() => frames(opened.page));

  const lineOf = (text) => BIG.split("\n").indexOf(text) + 1;

  test("the page holds it in groups", async () => {
    assert.equal(await withApp(opened.page, (app) => app.preview.windowed), true);
  });

  // Clicks the outline entry of the heading `text`, scrolling the outline's list to it first.
  const jumpTo = async (page, text) => {
    const i = await withApp(page, (app, text) => app.ui.outline.findIndex((entry) => entry.text === text), text);
    assert.ok(i >= 0, text);
    // The outline marks the section in view after a jump, which scrolls its list there.
    await until(
      page,
      (i) => {
        const list = document.getElementById("app-outline");
        const entry = list.querySelector(`[data-i="${i}"]`);
        if (!entry) list.scrollTop = 28 * i;
        entry?.click();
        return entry;
      },
      i,
    );
    await syncResumed(page);
    await frames(page, 2);
    return i;
  };

  test("an outline jump to a heading far away puts it at the top of both panes", async () => {
    const { page } = opened;
    for (const n of [SECTIONS - 100, 1300, 2]) {
      const i = await jumpTo(page, `Раздел ${n}`);
      // The editor settles its own far jump over a few frames (its estimated heights).
      const seen = await withApp(
        page,
        (app, i) => {
          const entry = app.ui.outline[i];
          const top = entry.el.getBoundingClientRect().top - app.preview.scroller.getBoundingClientRect().top;
          return { connected: entry.el.isConnected, top, editorLine: app.editor.topLine(), line: entry.line };
        },
        i,
      );
      assert.equal(seen.connected, true, `Раздел ${n}`);
      // 16 px above the heading, as the jump puts it; or at the line's place 12 px below the top
      // edge, when the editor's own smooth scroll ended after the pause and the preview followed.
      assert.ok(Math.abs(seen.top - 16) <= 1 || Math.abs(seen.top - 12) <= 1, `Раздел ${n} stands ${seen.top} px below the top`);
      assert.ok(Math.abs(seen.editorLine - seen.line) < 1, `the editor shows line ${seen.line}: ${seen.editorLine}`);
    }
  });

  test("the editor leads and the preview follows to the same line, and back", async () => {
    const { page } = opened;
    for (const i of [2000, 700, 2599]) {
      const line = lineOf(`## Раздел ${i}`);
      const seen = await withApp(
        page,
        async (app, line) => {
          app.ui.driver = "editor";
          app.editor.scrollToLine(line);
          // The editor settles a far scroll over a few frames (its estimated heights), and the
          // preview follows in the frame after each of its moves.
          const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
          // Bounded by time, not frames: a loaded machine draws fewer of them.
          // Settled means on target in two frames running with the editor still: one frame on
          // target can come while the editor is still correcting its estimates.
          let offBy = Infinity;
          let settledFrames = 0;
          let lastLine = NaN;
          for (const until = performance.now() + 15000; performance.now() < until && settledFrames < 2; ) {
            await frame();
            const topLine = app.editor.topLine();
            offBy = app.preview.scroller.scrollTop - app.preview.scrollTopForLine(topLine);
            settledFrames = Math.abs(offBy) <= 1 && topLine === lastLine ? settledFrames + 1 : 0;
            lastLine = topLine;
          }
          const editorLine = app.editor.topLine();
          const previewLine = app.preview.topLine();
          const offTarget = app.preview.scroller.scrollTop - app.preview.scrollTopForLine(editorLine);
          // The preview leads from a little further down.
          app.ui.driver = "preview";
          app.preview.scroller.scrollTop += 300;
          for (let k = 0; k < 4; k++) await new Promise((resolve) => requestAnimationFrame(resolve));
          return { editorLine, previewLine, offTarget, ledEditor: app.editor.topLine(), ledPreview: app.preview.topLine() };
        },
        line,
      );
      assert.ok(Math.abs(seen.editorLine - line) < 0.03, `line ${line}: the editor is at ${seen.editorLine}`);
      // Within the pixel that synchronisation leaves alone.
      assert.ok(Math.abs(seen.offTarget) <= 1, `line ${line}: the preview is ${seen.offTarget} px off`);
      assert.ok(Math.abs(seen.previewLine - seen.editorLine) < 0.05, `line ${line}: preview ${seen.previewLine}, editor ${seen.editorLine}`);
      // The editor places a line as exactly as its own wrapped lines allow.
      assert.ok(Math.abs(seen.ledEditor - seen.ledPreview) < 0.2, `preview ${seen.ledPreview} leads, editor ${seen.ledEditor}`);
    }
  });

  test("far down a task box ticks its line, a code block copies, and a missing image is marked broken", async () => {
    const { page } = opened;
    const n = 2300;
    await jumpTo(page, `Раздел ${n}`);
    const box = `#app-preview li:has-text("задача ${n}") > input.task-list-item-checkbox`;
    await page.click(box);
    const taskLine = lineOf(`- [ ] задача ${n}`);
    assert.equal(await withApp(page, (app, line) => app.editor.view.state.doc.line(line).text, taskLine), `- [x] задача ${n}`);
    await rendered(page);
    assert.equal(await page.isChecked(box), true);

    const code = `#app-preview pre:has-text("value${n} = ${n}")`;
    assert.equal(await page.locator(`${code} .copy-btn`).count(), 1);
    await page.locator(`${code} .copy-btn`).click();
    await until(page, (text) => [...document.querySelectorAll("#app-preview pre")].find((pre) => pre.textContent.includes(text)).querySelector(".copy-btn").classList.contains("done"), `value${n} = ${n}`);
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), `const value${n} = ${n};\n`);
    await until(page, (alt) => document.querySelector(`#app-preview img[alt="${alt}"]`)?.classList.contains("broken"), `картинка ${n}`);
  });

  test("an anchor link to a heading far away shows it, and printing puts every block in", async () => {
    const { page } = opened;
    await jumpTo(page, "Раздел 0");
    await page.locator('#app-preview a:has-text("далеко")').click();
    await frames(page, 4);
    await page.waitForTimeout(100);
    await frames(page, 4);
    await page.waitForTimeout(100);
    const top = await page.evaluate(() => {
      const heading = document.getElementById("u-раздел-2400");
      return heading && heading.getBoundingClientRect().top - document.getElementById("app-preview-scroll").getBoundingClientRect().top;
    });
    assert.ok(top !== null && Math.abs(top - 16) <= 1, `the heading stands ${top} px below the top`);

    await withApp(page, (app) => app.print());
    const all = await page.evaluate(() => {
      const article = document.getElementById("app-preview");
      return { start: article.textContent.includes("Раздел 0"), end: article.textContent.includes("Конец документа"), tasks: article.querySelectorAll(".task-list-item").length };
    });
    assert.deepEqual(all, { start: true, end: true, tasks: 2 * SECTIONS });
  });
});
