// Scroll synchronisation in the real browser: the pane the user works in leads and the other
// follows to the same source line, the bottoms are tied, the follower never drives back, it
// stays off when switched off or outside the split view, and a mode switch keeps the place.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { startBrowser, withApp } from "./support/browser.js";
import { frames, openEditing } from "./support/editor-page.js";

let browser;
before(async () => {
  browser = await startBrowser();
});
after(() => browser.close());

// Paragraphs of different heights in the editor and in the preview, so that lines and pixels
// differ between the panes.
const TEXT = Array.from({ length: 400 }, (_, i) => (i % 5 === 0 ? `# Heading ${i}` : `Paragraph ${i} ` + "word ".repeat((i * 7) % 40))).join("\n\n") + "\n";

async function rendered(options = {}) {
  const opened = await openEditing(browser, { text: TEXT, ...options });
  await withApp(opened.page, (app) => app.renderNow());
  await frames(opened.page);
  return opened;
}

/** Scrolls the pane under `selector` with the mouse wheel, as the user does, and lets it settle. */
async function wheel(page, selector, dy) {
  const box = await page.locator(selector).boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.wheel(0, dy);
  await page.waitForTimeout(150);
  await frames(page, 3);
}

const lines = (page) =>
  withApp(page, (app) => ({
    editor: app.editor.topLine(),
    preview: app.preview.topLine(),
    editorTop: app.editor.view.scrollDOM.scrollTop,
    previewTop: app.preview.scroller.scrollTop,
    editorAtBottom: app.editor.atBottom(),
    previewAtBottom: app.preview.atBottom(),
    driver: app.ui.driver,
  }));

describe("following", () => {
  test("the editor leads: the preview shows the editor's top line at its top", async () => {
    const { page, problems } = await rendered();
    await wheel(page, "#app-editor", 6000);
    const seen = await lines(page);
    assert.equal(seen.driver, "editor");
    assert.ok(seen.editor > 100, `the editor is at line ${seen.editor}`);
    assert.ok(Math.abs(seen.preview - seen.editor) < 0.2, `editor ${seen.editor}, preview ${seen.preview}`);
    await frames(page, 3);
    assert.equal((await lines(page)).editorTop, seen.editorTop, "the follower's scroll does not move the editor back");
    assert.deepEqual(problems, []);
  });

  test("the preview leads: the editor shows the preview's top line at its top", async () => {
    const { page } = await rendered();
    await wheel(page, "#app-preview-scroll", 5000);
    const seen = await lines(page);
    assert.equal(seen.driver, "preview");
    assert.ok(seen.preview > 50, `the preview is at line ${seen.preview}`);
    assert.ok(Math.abs(seen.editor - seen.preview) <= 0.06, `editor ${seen.editor}, preview ${seen.preview}`);
  });

  test("the two bottoms are tied whichever pane leads", async () => {
    const { page } = await rendered();
    await wheel(page, "#app-editor", 1e6);
    let seen = await lines(page);
    assert.deepEqual([seen.editorAtBottom, seen.previewAtBottom], [true, true]);
    await wheel(page, "#app-preview-scroll", -1e6);
    await wheel(page, "#app-preview-scroll", 1e6);
    seen = await lines(page);
    assert.equal(seen.driver, "preview");
    assert.deepEqual([seen.previewAtBottom, seen.editorAtBottom], [true, true]);
  });

  test("a render re-synchronises the preview while the editor leads", async () => {
    const { page } = await openEditing(browser, { text: TEXT });
    await wheel(page, "#app-editor", 4000);
    await withApp(page, (app) => app.renderNow());
    await frames(page, 3);
    const seen = await lines(page);
    assert.ok(seen.editor > 50);
    assert.ok(Math.abs(seen.preview - seen.editor) < 0.2, `editor ${seen.editor}, preview ${seen.preview}`);
  });

  test("a block above that grows after the preview followed keeps the preview on the editor's line", async () => {
    const { page } = await rendered();
    await wheel(page, "#app-editor", 6000);
    const before = await lines(page);
    assert.ok(Math.abs(before.preview - before.editor) < 0.2, `editor ${before.editor}, preview ${before.preview}`);
    // As an image does when it comes in late: the block holding it grows, with nobody scrolling.
    await withApp(page, (app) => {
      const top = app.preview.scroller.getBoundingClientRect().top;
      const above = [...app.preview.article.children].filter((block) => block.getBoundingClientRect().bottom < top);
      above.at(-3).style.paddingTop = "400px";
    });
    await frames(page, 4);
    const seen = await lines(page);
    assert.equal(seen.editorTop, before.editorTop, "the editor stays");
    assert.ok(Math.abs(seen.preview - seen.editor) < 0.2, `editor ${seen.editor}, preview ${seen.preview}`);
  });

  test("switched off, or outside the split view, only the scrolled pane moves", async () => {
    const cases = [
      { name: "synchronisation off", mode: "split", settings: { syncScroll: false } },
      { name: "edit mode", mode: "edit", settings: {} },
    ];
    for (const { name, mode, settings } of cases) {
      const { page } = await rendered({ mode, settings });
      await wheel(page, "#app-editor", 4000);
      const seen = await lines(page);
      assert.ok(seen.editorTop > 1000, name);
      assert.equal(seen.previewTop, 0, `${name}: the preview stays`);
    }
    const { page } = await rendered({ mode: "preview" });
    await wheel(page, "#app-preview-scroll", 4000);
    const seen = await lines(page);
    assert.ok(seen.previewTop > 1000);
    assert.equal(seen.editorTop, 0, "preview mode: the editor stays");
  });
});

describe("the lead", () => {
  test("input in a pane makes it lead; typing in the editor takes the lead back", async () => {
    const { page } = await rendered();
    const driver = () => withApp(page, (app) => app.ui.driver);
    await page.click("#app-preview");
    assert.equal(await driver(), "preview");
    await page.click(".cm-content");
    assert.equal(await driver(), "editor");
    const seen = await withApp(page, (app) => {
      app.ui.driver = "preview";
      document.activeElement.blur();
      app.editor.replaceLine(1, "# Changed");
      const withoutFocus = app.ui.driver;
      app.editor.focus();
      app.editor.replaceLine(1, "# Changed again");
      return { withoutFocus, focused: app.ui.driver };
    });
    assert.deepEqual(seen, { withoutFocus: "preview", focused: "editor" }, "a change with the focus in the editor gives it the lead");
  });
});

describe("mode switches", () => {
  test("from preview to split with line 40 at the top, both panes show line 40", async () => {
    const { page } = await rendered({ mode: "preview" });
    const seen = await withApp(page, async (app) => {
      const frame = () => new Promise((r) => requestAnimationFrame(r));
      app.preview.scroller.scrollTop = app.preview.scrollTopForLine(40);
      await frame();
      const before = app.currentLine();
      const { forceParsing } = await import("/vendor/cm/codemirror.js");
      app.keepPlace(() => {
        document.body.classList.replace("mode-preview", "mode-split");
        forceParsing(app.editor.view, app.editor.doc.length, 5000);
      });
      for (let i = 0; i < 4; i++) await frame();
      return { before, editor: app.editor.topLine(), preview: app.preview.topLine(), paused: app.ui.syncPause > 0 };
    });
    assert.ok(Math.abs(seen.before - 40) < 0.05, `the preview read ${seen.before}`);
    assert.equal(Math.floor(seen.editor), 40, `the editor shows ${seen.editor}`);
    assert.ok(Math.abs(seen.preview - 40) < 0.05, `the preview shows ${seen.preview}`);
    assert.equal(seen.paused, true);
  });

  test("from split to edit the editor keeps its line; without a document nothing moves", async () => {
    const { page } = await rendered();
    const seen = await withApp(page, async (app) => {
      const frame = () => new Promise((r) => requestAnimationFrame(r));
      // Headings are taller once highlighted; the place is kept in highlighted text.
      const { forceParsing } = await import("/vendor/cm/codemirror.js");
      forceParsing(app.editor.view, app.editor.doc.length, 5000);
      app.editor.scrollToLine(121.5);
      for (let i = 0; i < 3; i++) await frame();
      const before = app.currentLine();
      app.keepPlace(() => document.body.classList.replace("mode-split", "mode-edit"));
      for (let i = 0; i < 4; i++) await frame();
      const kept = app.editor.topLine();
      app.ui.open = false;
      const none = app.currentLine();
      return { before, kept, none };
    });
    assert.ok(Math.abs(seen.before - 121.5) < 0.05, `read ${seen.before}`);
    assert.ok(Math.abs(seen.kept - seen.before) < 0.05, `kept ${seen.kept}`);
    assert.equal(seen.none, null);
  });
});
