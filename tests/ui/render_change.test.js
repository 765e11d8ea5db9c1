// A long document's render request carries only its change from the text the back end holds of
// the last one. Whatever the edits, the text the request stands for must be the editor's text,
// and wherever the two sides might disagree the whole text goes instead.
import { after, afterEach, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { startBrowser, withApp } from "./support/browser.js";
import { startPage, until } from "./support/started-page.js";

let browser;
before(async () => {
  browser = await startBrowser();
});
afterEach(() => browser.checkClean());
after(() => browser.close());

const LONG = "# Длинный 😀\n\n" + "Строка текста, ё и 𝄞.\r\n\n".repeat(4000);

// Loads `text`, waits for its first render to be shown and answers that render's call.
async function loaded(page, text) {
  await withApp(page, (app, t) => {
    globalThis.__app = app;
    app.loadText(t, { path: "/docs/long.md", name: "long.md", dir: "/docs" });
  }, text);
  await until(page, () => __app.ui.renderedDoc === __app.editor.doc);
  return page.evaluate(() => __fake.calls.filter((c) => c.cmd === "render").at(-1));
}

// Makes `edits` (each {from, to, insert}, or "undo" or "redo") and renders the editor's text at
// once; answers the render call that made: what was sent, and the whole text it stands for next
// to the editor's own.
function editedCall(page, edits) {
  return withApp(page, async (app, edits) => {
    for (const edit of edits) {
      if (edit === "undo") app.editor.undo();
      else if (edit === "redo") app.editor.redo();
      else app.editor.view.dispatch({ changes: edit, userEvent: "input.type" });
    }
    await app.renderNow();
    const call = __fake.calls.filter((c) => c.cmd === "render").at(-1);
    // Half of a pair travels as the replacement character, in a whole text as in a change.
    const travels = (text) => text.toWellFormed();
    return { sent: call.sent ?? call.args, whole: travels(call.args.req.text), editor: travels(app.editor.text()), shown: app.ui.renderedDoc === app.editor.doc };
  }, edits);
}

const insertAt = (from, insert) => [{ from, insert }];

describe("render requests of a long document", () => {
  test("random edits, undo and redo: each request after the first is a change, and stands for the editor's text", async () => {
    const { page } = await startPage(browser, {});
    const first = await loaded(page, LONG);
    assert.ok(first.args.kept.name && first.args.kept.from === undefined, "the first request is whole and held");
    assert.equal(first.args.req.text, await withApp(page, (app) => app.editor.text()));
    // Pieces that matter at a cut: both halves of a pair, line breaks, a byte-order mark.
    const pieces = ["a", "ё", "😀", "\ud83d", "\ude00", "\n", "\r\n", "\ufeff", "𝄞x", ""];
    let seed = 17;
    const next = (n) => ((seed = (seed * 1103515245 + 12345) % 2147483648), seed % n);
    for (let round = 0; round < 40; round++) {
      const length = await withApp(page, (app) => app.editor.doc.length);
      const edits = [];
      for (let k = 0; k < 1 + next(4); k++) {
        const kind = next(6);
        if (kind === 5) edits.push("undo");
        else if (kind === 4) edits.push("redo");
        else {
          // Lengths change with each edit; a small margin keeps every offset inside the text.
          const from = next(length - 200);
          edits.push({ from, to: kind === 0 ? from + next(50) : from, insert: pieces[next(pieces.length)] + pieces[next(pieces.length)] });
        }
      }
      const seen = await editedCall(page, edits);
      assert.ok(seen.sent.kept.from, `round ${round}: a change`);
      // An undo may take back edits of earlier rounds, far apart.
      if (!edits.some((edit) => typeof edit === "string")) assert.ok(seen.sent.req.text.length < 1000, `round ${round}: only the change travels (${seen.sent.req.text.length})`);
      assert.ok(seen.whole === seen.editor, `round ${round}: the request stands for the editor's text`);
      assert.ok(seen.shown, `round ${round}: shown`);
    }
  });

  test("no pair of surrogates is cut at either end of a change", async () => {
    const { page } = await startPage(browser, {});
    await loaded(page, LONG);
    // Inside the face at the start: its high half stays before the change, its low half after it.
    const at = LONG.indexOf("😀") + 1;
    const seen = await editedCall(page, insertAt(at, "!"));
    // Each half alone now; the bridge sends them as the replacement character (the real window's
    // tests show it), counted as the one unit each that they are here.
    assert.equal(seen.sent.req.text, "\ud83d!\ude00", "both halves, each alone now");
    assert.equal(seen.whole, seen.editor);
  });

  test("whole again when the back end no longer holds the text, after a failed render and after another document", async () => {
    const { page, problems } = await startPage(browser, {});
    await loaded(page, LONG);
    const lost = await withApp(page, async (app) => {
      const from = __fake.calls.length;
      __fake.forgetHeldTexts();
      app.editor.view.dispatch({ changes: { from: 5, insert: "ж" } });
      await app.renderNow();
      return __fake.calls.slice(from).filter((c) => c.cmd === "render").map((c) => [c.cmd, !!c.sent?.kept.from, c.args.req.text === app.editor.text()]);
    });
    assert.deepEqual(lost, [["render", true, false], ["render", false, true]], "the change fails, the whole text follows at once");
    assert.ok(await withApp(page, (app) => app.ui.renderedDoc === app.editor.doc), "and is shown");

    await withApp(page, () => (__fake.fail.render = "сбой"));
    await editedCall(page, insertAt(5, "ж"));
    await withApp(page, () => delete __fake.fail.render);
    assert.deepEqual(problems.splice(0), ["console: render сбой"]);
    const afterFailure = await editedCall(page, insertAt(5, "ж"));
    assert.equal(afterFailure.sent.kept.from, undefined, "whole after a failed call");
    assert.equal(afterFailure.whole, afterFailure.editor);
    assert.ok((await editedCall(page, insertAt(5, "ж"))).sent.kept.from, "then changes again");

    const other = await loaded(page, LONG + "другой");
    assert.equal(other.args.kept.from, undefined, "whole for another document");
    assert.equal(other.args.req.text, await withApp(page, (app) => app.editor.text()));
    const next = await editedCall(page, insertAt(5, "ж"));
    assert.ok(next.sent.kept.from && next.whole === next.editor, "then a change of it");
  });

  test("the recovery draft goes as its change from the text held for the renders, and whole when that is gone", async () => {
    const { page } = await startPage(browser, {});
    await loaded(page, LONG);
    const drafted = (edit, forget) =>
      withApp(page, async (app, [edit, forget]) => {
        const from = __fake.calls.length;
        app.editor.view.dispatch({ changes: edit, userEvent: "input.type" });
        // Let go once the edit's render is in, before the draft goes a second after the edit.
        while (app.ui.renderedDoc !== app.editor.doc) await new Promise((r) => setTimeout(r, 5));
        if (forget) __fake.forgetHeldTexts();
        while (!__fake.calls.slice(from).some((c) => c.cmd === "update_draft")) await new Promise((r) => setTimeout(r, 20));
        await new Promise((r) => setTimeout(r, 50));
        const drafts = __fake.calls.slice(from).filter((c) => c.cmd === "update_draft");
        return { sent: drafts.map((c) => (c.sent ?? c.args).draft.text.length), changes: drafts.map((c) => !!c.sent?.kept?.from), stored: __fake.state.draft?.text === app.editor.text() };
      }, [edit, forget]);
    const first = await drafted({ from: 20, insert: "ж😀" }, false);
    assert.deepEqual(first.changes, [true]);
    assert.ok(first.sent[0] < 100, `only the change travels (${first.sent[0]})`);
    assert.ok(first.stored, "the draft holds the editor's text");
    const lost = await drafted({ from: 3000, to: 3010, insert: "" }, true);
    assert.deepEqual(lost.changes, [true, false], "the whole text follows the change of a text let go");
    assert.ok(lost.stored, "the draft holds the editor's text");
  });

  test("a short document always goes whole and is not held", async () => {
    const { page } = await startPage(browser, {});
    await loaded(page, "# Короткий\n\nтекст\n");
    const seen = await editedCall(page, insertAt(0, "x"));
    assert.equal(seen.sent.kept, undefined);
    assert.equal(seen.whole, "x# Короткий\n\nтекст\n");
  });
});

describe("the outline of a document held out of the page", () => {
  test("follows each edit once the render is shown", async () => {
    const { page } = await startPage(browser, {});
    const text = Array.from({ length: 30_000 }, (_, i) => `## Раздел ${i}\n\nТекст раздела ${i}, довольно длинный, чтобы набрать объём.\n\n`).join("");
    await loaded(page, text);
    assert.ok(await withApp(page, (app) => app.preview.windowed), "large enough to be held out of the page");
    const firstEntries = () => withApp(page, (app) => app.ui.outline.slice(0, 2).map((entry) => entry.text));
    for (const [edit, expected] of [
      [{ from: 0, insert: "## Новый\n\n" }, ["Новый", "Раздел 0"]],
      [{ from: 3, to: 8, insert: "Другой" }, ["Другой", "Раздел 0"]],
      [{ from: 0, to: 11, insert: "" }, ["Раздел 0", "Раздел 1"]],
    ]) {
      await editedCall(page, [edit]);
      await until(page, (want) => JSON.stringify(__app.ui.outline.slice(0, 2).map((e) => e.text)) === want, JSON.stringify(expected));
      assert.deepEqual(await firstEntries(), expected);
    }
  });
});

