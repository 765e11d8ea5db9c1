// Render scheduling through the controller in the real browser with the fake back end: the
// delay after the last change, one render in flight with only the newest request waiting, the
// waiters, failures, and the decoration of the blocks the preview inserts.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { startBrowser, withApp } from "./support/browser.js";
import { openEditing } from "./support/editor-page.js";

let browser;
before(async () => {
  browser = await startBrowser();
});
after(() => browser.close());

const renderCalls = (page) => page.evaluate(() => __fake.calls.filter((c) => c.cmd === "render").map((c) => c.args.req));

describe("scheduling", () => {
  test("the render is asked for after the document's delay from the last keystroke", async () => {
    const cases = [
      { name: "a short document", length: 1000, delay: 80 },
      { name: "a document of 400,000 code units", length: 400_000, delay: 300 },
    ];
    for (const { name, length, delay } of cases) {
      const { page } = await openEditing(browser, { text: "x".repeat(length - 1) + "\n" });
      // Two typed characters in one task, so a busy machine cannot stretch the gap between
      // them past the delay; the delay is measured from the last one.
      await withApp(page, (app) => {
        globalThis.__askedAt = 0;
        const seen = () => __fake.calls.some((c) => c.cmd === "render");
        const poll = () => (seen() ? (__askedAt = performance.now()) : setTimeout(poll, 2));
        const view = app.editor.view;
        const end = view.state.doc.length;
        view.dispatch({ changes: { from: end, insert: "a" }, userEvent: "input.type" });
        view.dispatch({ changes: { from: end + 1, insert: "b" }, userEvent: "input.type" });
        globalThis.__lastKey = performance.now();
        poll();
      });
      const waited = await page.evaluate(async () => {
        while (!__askedAt) await new Promise((r) => setTimeout(r, 5));
        return { ms: __askedAt - __lastKey, sent: __fake.calls.filter((c) => c.cmd === "render").length };
      });
      assert.equal(waited.sent, 1, `${name}: one render for both keystrokes`);
      assert.ok(waited.ms >= delay, `${name}: asked ${waited.ms} ms after the last key`);
      const [req] = await renderCalls(page);
      assert.equal(req.text.length, length + 2, `${name}: the text as typed`);
    }
  });

  test("renders piled up behind a running one collapse into the newest; all waiters resolve", async () => {
    const { page, problems } = await openEditing(browser, { text: "# One\n", dir: "/docs" });
    const seen = await withApp(page, async (app) => {
      __fake.hold("render");
      const resolved = [];
      const first = app.renderNow().then(() => resolved.push("first"));
      while (!__fake.calls.some((c) => c.cmd === "render")) await new Promise((r) => setTimeout(r, 5));
      app.editor.replaceAll("# Two\n");
      const second = app.renderNow().then(() => resolved.push("second"));
      app.editor.replaceAll("# Three\n");
      const third = app.renderNow().then(() => resolved.push("third"));
      const doc = app.editor.doc;
      await new Promise((r) => setTimeout(r, 20));
      const sentWhileHeld = __fake.calls.filter((c) => c.cmd === "render").length;
      __fake.release("render");
      await Promise.all([first, second, third]);
      const afterFirst = { resolved: [...resolved], shown: app.preview.article.textContent.trim() };
      await new Promise((r) => setTimeout(r, 50));
      return {
        sentWhileHeld,
        afterFirst,
        shown: app.preview.article.textContent.trim(),
        renderedIsCurrent: app.ui.renderedDoc === doc,
      };
    });
    assert.equal(seen.sentWhileHeld, 1);
    assert.deepEqual(seen.afterFirst, { resolved: ["first", "second", "third"], shown: "One" }, "every waiter resolves with the running render's result");
    assert.equal(seen.shown, "Three");
    assert.equal(seen.renderedIsCurrent, true);
    const reqs = await renderCalls(page);
    assert.deepEqual(reqs, [
      { text: "# One\n", dir: "/docs", remoteImages: true },
      { text: "# Three\n", dir: "/docs", remoteImages: true },
    ], "the second request is never sent");
    assert.deepEqual(problems, []);
  });

  test("an untitled document renders without a folder, with the remote-images setting", async () => {
    const { page } = await openEditing(browser, { text: "a\n", settings: { remoteImages: false } });
    await withApp(page, (app) => app.renderNow());
    assert.deepEqual(await renderCalls(page), [{ text: "a\n", dir: null, remoteImages: false }]);
  });

  test("a failed render keeps the last good preview and the rendered document, and says so", async () => {
    const { page, problems } = await openEditing(browser, { text: "# Good\n" });
    const seen = await withApp(page, async (app) => {
      await app.renderNow();
      const good = app.ui.renderedDoc;
      __fake.fail.render = "разбор не удался";
      app.editor.replaceAll("# Bad\n");
      await app.renderNow();
      return { shown: app.preview.article.textContent.trim(), kept: app.ui.renderedDoc === good, current: app.ui.renderedDoc === app.editor.doc };
    });
    assert.deepEqual(seen, { shown: "Good", kept: true, current: false });
    assert.deepEqual(problems, ["console: render разбор не удался"]);
  });
});

describe("decoration", () => {
  test("code blocks get a copy button that copies their code and says how it went", async () => {
    const { page, context } = await openEditing(browser, { text: "```js\nlet a = 1;\n```\n\nplain\n" });
    await context.grantPermissions(["clipboard-read", "clipboard-write"]);
    await withApp(page, (app) => app.renderNow());
    const button = page.locator("#app-preview pre .copy-btn");
    assert.equal(await button.count(), 1);
    assert.equal(await button.getAttribute("title"), "Копировать код");
    assert.equal(await button.locator("svg.i use").getAttribute("href"), "#i-copy");
    assert.equal(await button.locator("span").textContent(), "Копировать");
    await page.evaluate(() => {
      globalThis.__previewClicks = 0;
      document.getElementById("app-preview").addEventListener("click", () => __previewClicks++);
    });
    await button.click();
    await page.waitForFunction(() => document.querySelector(".copy-btn span").textContent !== "Копировать");
    assert.equal(await button.locator("span").textContent(), "Скопировано");
    assert.equal(await button.evaluate((b) => b.classList.contains("done")), true);
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), "let a = 1;\n");
    assert.equal(await page.evaluate(() => __previewClicks), 0, "the click does not reach the preview");
    await page.waitForFunction(() => document.querySelector(".copy-btn span").textContent === "Копировать", null, { timeout: 15000 });
    assert.equal(await button.evaluate((b) => b.classList.contains("done")), false);
  });

  test("a code block without a code element copies its own text without the button's label", async () => {
    const { page, context } = await openEditing(browser);
    await context.grantPermissions(["clipboard-read", "clipboard-write"]);
    await withApp(page, (app) => {
      __fake.handlers.render = () => '<pre data-sourcepos="1:1-2:3">raw text</pre>\n';
      return app.renderNow();
    });
    await page.click("#app-preview .copy-btn");
    await page.waitForFunction(() => document.querySelector(".copy-btn span").textContent === "Скопировано");
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), "raw text");
  });

  test("task boxes come alive, broken images are marked and kept blocks are not decorated twice", async () => {
    const { page } = await openEditing(browser);
    const seen = await withApp(page, async (app) => {
      const doc = (tail) =>
        '<ul class="contains-task-list" data-sourcepos="1:1-1:9">\n<li class="task-list-item" data-sourcepos="1:1-1:9"><input type="checkbox" class="task-list-item-checkbox" disabled> a</li>\n</ul>\n' +
        '<pre data-sourcepos="3:1-5:3"><code>x</code></pre>\n' +
        `<p data-sourcepos="7:1-7:20"><img src="/no-such-image.png" alt="n"> ${tail}</p>\n`;
      let tail = "one";
      __fake.handlers.render = () => doc(tail);
      await app.renderNow();
      const img = document.querySelector("#app-preview img");
      await new Promise((resolve) => (img.complete && img.classList.contains("broken") ? resolve() : img.addEventListener("error", () => setTimeout(resolve), { once: true })));
      tail = "two";
      const result = await app.renderNow();
      const box = document.querySelector(".task-list-item-checkbox");
      return {
        result,
        disabled: box.disabled,
        title: box.title,
        buttons: document.querySelectorAll("#app-preview .copy-btn").length,
        brokenFirst: img.classList.contains("broken"),
      };
    });
    assert.deepEqual(seen, { result: undefined, disabled: false, title: "Отметить", buttons: 1, brokenFirst: true });
    await page.waitForSelector("#app-preview img.broken");
  });
});
