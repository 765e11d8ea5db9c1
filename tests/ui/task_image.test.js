// Task boxes of the preview and the image command, in the real browser on the started page.
import { after, afterEach, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { startBrowser, withApp } from "./support/browser.js";
import { DIR, editorText, line, noRenderer, openDoc, rendered, settleImages } from "./support/rendered-doc.js";
import { callsOf, until } from "./support/started-page.js";

const skip = noRenderer;

let browser;
before(async () => {
  if (!skip) browser = await startBrowser();
});
afterEach(() => browser?.checkClean());
after(() => browser?.close());

describe("task boxes", () => {
  // Records the user events of the editor's transactions from now on.
  const recordEvents = (page) =>
    withApp(page, (app) => {
      globalThis.__events = [];
      const view = app.editor.view;
      const dispatch = view.dispatch.bind(view);
      view.dispatch = (...specs) => {
        for (const spec of specs) if (spec?.userEvent) __events.push(spec.userEvent);
        return dispatch(...specs);
      };
    });
  const box = (label) => `#app-preview li:has-text("${label}") > input.task-list-item-checkbox`;
  // Clicks each case's box in turn: its source line changes, and the redrawn box follows.
  const tickInTurn = async (page, cases) => {
    for (const { label, line: n, after, checked } of cases) {
      await page.click(box(label));
      assert.equal(await line(page, n), after, label);
      await rendered(page);
      assert.equal(await page.isChecked(box(label)), checked, label);
    }
  };

  test("a click ticks or clears the task in the text as one undo step, and the redrawn box follows", { skip }, async () => {
    const { page } = await openDoc(browser);
    await recordEvents(page);
    const cases = [
      { label: "one", line: 5, after: "- [x] one", checked: true },
      { label: "two", line: 6, after: "- [ ] two", checked: false },
      { label: "numbered", line: 8, after: "1. [x] numbered", checked: true },
    ];
    await tickInTurn(page, cases);
    assert.deepEqual(await page.evaluate(() => __events), ["input.task", "input.task", "input.task"]);
    await withApp(page, (app) => app.editor.undo());
    assert.equal(await line(page, 8), "1. [ ] numbered");
    assert.equal(await line(page, 6), "- [ ] two", "one undo takes back one toggle");
  });

  test("tasks inside block quotes tick from the preview too", { skip }, async () => {
    const { page } = await openDoc(browser, { path: DIR + "/quoted.md" });
    const cases = [
      { label: "gamma", line: 6, after: "> > * [x] gamma", checked: true },
      { label: "beta", line: 4, after: "> 1. [ ] beta", checked: false },
      { label: "alpha", line: 3, after: "> - [x] alpha", checked: true },
    ];
    await tickInTurn(page, cases);
  });

  test("while the preview lags behind the text a click renders instead of editing", { skip }, async () => {
    const { page } = await openDoc(browser);
    await page.evaluate(() => __fake.hold("render"));
    await page.click(".cm-content");
    await withApp(page, (app) => app.editor.gotoLine(1));
    await page.keyboard.press("End");
    await page.keyboard.type("!");
    await page.click(box("one"));
    assert.equal(await line(page, 5), "- [ ] one");
    assert.equal(await page.isChecked(box("one")), false, "the box did not change by itself");
    // The render of the edited text may come from the click or, on a slow machine, from the
    // typing delay that ran out first; either way one is under way.
    const renders = await callsOf(page, "render");
    assert.ok(renders.some((c) => (c.req.text ?? c.req[0]).includes("# Top!")), "a render was asked for");
    await page.evaluate(() => __fake.release("render"));
    await rendered(page);
    await page.click(box("one"));
    assert.equal(await line(page, 5), "- [x] one");
    assert.equal(await line(page, 1), "# Top!");
  });
});

describe("the image command", () => {
  test("the picked image is referenced relative to the document over the selection", { skip }, async () => {
    const opened = await openDoc(browser, { fake: { dialogs: { pick_image: [DIR + "/img/shot one.png", null] } } });
    const { page } = opened;
    await withApp(page, (app) => app.editor.view.dispatch({ selection: { anchor: app.editor.doc.line(4).from } }));
    await page.click('[data-cmd="image"]');
    await until(page, () => __app.editor.doc.line(4).text !== "");
    assert.equal(await line(page, 4), "![shot one](<img/shot one.png>)");
    assert.deepEqual(await callsOf(page, "pick_image"), [{ dir: DIR }]);
    const text = await editorText(page);
    await page.click('[data-cmd="image"]');
    await until(page, () => __fake.callsOf("pick_image").length === 2);
    await page.waitForTimeout(50);
    assert.equal(await editorText(page), text, "a cancelled dialog inserts nothing");
    await settleImages(opened);
  });

  test("from the preview alone it shows the editor first; an untitled document gets the absolute path", { skip }, async () => {
    const opened = await openDoc(browser, { mode: "preview", path: null, fake: { dialogs: { pick_image: ["/home/u/pics/a b.png"] } } });
    const { page } = opened;
    await page.click('[data-cmd="new"]');
    await until(page, () => !document.body.classList.contains("no-doc"));
    await withApp(page, (app) => app.run("image"));
    assert.equal(await editorText(page), "![a b](</home/u/pics/a b.png>)");
    assert.deepEqual(await callsOf(page, "pick_image"), [{ dir: null }]);
    assert.equal(await page.evaluate(() => document.body.classList.contains("mode-split")), true);
    await settleImages(opened);
  });
});
