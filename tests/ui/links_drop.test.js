// Preview links and files dropped onto the window, in the real browser on the started page.
import { after, afterEach, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { startBrowser, withApp } from "./support/browser.js";
import { DIR, editorText, FILES, LINES, line, noRenderer, NOTES, openDoc, settleImages, TEXT } from "./support/rendered-doc.js";
import { callsOf, shown, until } from "./support/started-page.js";

const skip = noRenderer;

let browser;
before(async () => {
  if (!skip) browser = await startBrowser();
});
afterEach(() => browser?.checkClean());
after(() => browser?.close());

const FAR_LINE = LINES.indexOf("## Far away") + 1;

describe("links", () => {
  test("a click on a link goes where it points and never navigates the page", { skip }, async () => {
    const { page } = await openDoc(browser);
    const url = page.url();
    const cases = [
      { text: "web", external: "https://example.org/x?q=1" },
      { text: "mail", external: "mailto:a@example.org" },
      { text: "pdf", external: DIR + "/files/a b.pdf" },
      { text: "phone", external: null },
    ];
    for (const { text, external } of cases) {
      const before = (await callsOf(page, "open_external")).length;
      await page.click(`#app-preview a:text-is("${text}")`);
      if (external === null) await page.waitForTimeout(50);
      else await until(page, (n) => __fake.callsOf("open_external").length > n, before);
      const calls = (await callsOf(page, "open_external")).slice(before);
      assert.deepEqual(calls, external === null ? [] : [{ target: external }], text);
    }
    assert.equal(page.url(), url);

    await page.click('#app-preview a:text-is("other")');
    await until(page, () => __app.ui.file.path?.endsWith("/other.md"));
    assert.deepEqual((await callsOf(page, "open_file")).at(-1), { path: DIR + "/other.md" });
    assert.equal(await editorText(page), FILES[DIR + "/other.md"].text);
    assert.equal(page.url(), url);
  });

  test("a link the system cannot open shows the system's text as an error toast", { skip }, async () => {
    const missing = "файл не найден: " + DIR + "/files/a b.pdf";
    const { page } = await openDoc(browser, { fake: { fail: { open_external: missing } } });
    await page.click('#app-preview a:text-is("pdf")');
    await until(page, () => document.querySelector("#app-toasts .toast.error"));
    assert.deepEqual((await shown(page)).toasts, ["error: " + missing]);
  });

  test("an in-document link brings its heading to the top of the preview and '#' goes back to the start", { skip }, async () => {
    const { page } = await openDoc(browser, { mode: "preview" });
    const headingOffset = () =>
      page.evaluate(() => {
        const scroller = document.getElementById("app-preview-scroll");
        return document.getElementById("u-far-away").getBoundingClientRect().top - scroller.getBoundingClientRect().top;
      });
    await page.click('#app-preview a:text-is("far")');
    await until(page, () => {
      const s = document.getElementById("app-preview-scroll");
      const top = document.getElementById("u-far-away").getBoundingClientRect().top - s.getBoundingClientRect().top;
      return Math.abs(top) < 40;
    });
    assert.ok((await headingOffset()) >= 0, "the heading is shown, not cut off above");
    await page.click('#app-preview a:text-is("back")');
    await until(page, () => document.getElementById("app-preview-scroll").scrollTop === 0);
  });

  test("in the editor alone an anchor puts the caret on its heading's line", { skip }, async () => {
    const { page } = await openDoc(browser, { mode: "edit" });
    await withApp(page, (app, p) => app.openPath(p, "far-away"), NOTES);
    await until(page, (n) => __app.editor.cursorInfo().line === n, FAR_LINE);
    const info = await withApp(page, (app) => app.editor.cursorInfo());
    assert.deepEqual({ line: info.line, col: info.col }, { line: FAR_LINE, col: 1 });
  });
});

describe("dropped files", () => {
  const drag = (page, payload) => page.evaluate((p) => __fake.emit("drag", p), payload);
  const overlay = (page) =>
    page.evaluate(() => ({ shown: !document.getElementById("app-drop").hidden, text: document.getElementById("app-drop-text").textContent }));
  // The window point over the start of editor line `n`.
  const pointAtLine = (page, n) =>
    withApp(page, (app, k) => {
      const c = app.editor.view.coordsAtPos(app.editor.doc.line(k).from);
      return { x: c.left + 1, y: (c.top + c.bottom) / 2, pos: app.editor.doc.line(k).from };
    }, n);
  const DROPPED = ["/home/u/pics/a.png", DIR + "/n.md", DIR + "/img/b c.jpg"];
  const REFERENCES = "![a](../pics/a.png)\n![b c](<img/b c.jpg>)";

  test("the overlay says what a drop does while files are over the window", { skip }, async () => {
    for (const [path, text] of [
      [NOTES, "Отпустите: .md — открыть, картинку — вставить"],
      [null, "Отпустите, чтобы открыть"],
    ]) {
      const { page } = await openDoc(browser, { path });
      assert.equal((await overlay(page)).shown, false);
      await drag(page, { state: "enter" });
      assert.deepEqual(await overlay(page), { shown: true, text });
      await drag(page, { state: "over", x: 100, y: 100 });
      assert.equal((await overlay(page)).shown, true);
      await drag(page, { state: "leave" });
      assert.equal((await overlay(page)).shown, false);
    }
  });

  test("images dropped on the editor are referenced at the drop point, the document among them is not opened", { skip }, async () => {
    const opened = await openDoc(browser);
    const { page } = opened;
    const at = await pointAtLine(page, 4);
    await drag(page, { state: "enter" });
    await drag(page, { state: "over", x: at.x, y: at.y });
    await drag(page, { state: "drop", paths: DROPPED, x: at.x, y: at.y });
    assert.equal((await overlay(page)).shown, false);
    const expected = [...LINES.slice(0, 3), REFERENCES, ...LINES.slice(4)].join("\n");
    assert.equal(await editorText(page), expected);
    const caret = await withApp(page, (app) => app.editor.view.state.selection.main.head);
    assert.equal(caret, at.pos + REFERENCES.length);
    assert.equal(await withApp(page, (app) => app.ui.file.path), NOTES);
    assert.deepEqual(await callsOf(page, "open_file"), [{ path: NOTES }]);
    await settleImages(opened);
  });

  test("images dropped beside the editor go over its selection", { skip }, async () => {
    const opened = await openDoc(browser);
    const { page } = opened;
    await withApp(page, (app) => app.editor.view.dispatch({ selection: { anchor: 0, head: 5 } }));
    const box = await page.locator("#app-preview-pane").boundingBox();
    await drag(page, { state: "drop", paths: ["/tmp/x.png"], x: box.x + box.width / 2, y: box.y + 50 });
    assert.equal(await line(page, 1), "![x](../../../tmp/x.png)");
    await settleImages(opened);
  });

  test("without the editor the same drop opens the document; unusable drops say why", { skip }, async () => {
    const { page } = await openDoc(browser, { mode: "preview" });
    await drag(page, { state: "drop", paths: ["/home/u/pics/a.png"], x: 10, y: 10 });
    await drag(page, { state: "drop", paths: ["/home/u/folder", "/home/u/a.pdf"], x: 10, y: 10 });
    assert.deepEqual((await shown(page)).toasts, ["error: Чтобы вставить картинку, откройте редактор", "error: Это не Markdown-файл"]);
    assert.equal(await editorText(page), TEXT);
    await drag(page, { state: "drop", paths: DROPPED, x: 10, y: 10 });
    await until(page, () => __app.ui.file.path?.endsWith("/n.md"));
    assert.equal(await editorText(page), "# N\n");

    const empty = await openDoc(browser, { path: null });
    await drag(empty.page, { state: "drop", paths: ["/home/u/pics/a.png"], x: 10, y: 10 });
    assert.deepEqual((await shown(empty.page)).toasts, ["error: Сначала создайте или откройте документ"]);
  });
});
