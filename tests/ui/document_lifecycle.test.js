// The document life cycle in the real browser, the page started by its own start-up against the
// fake back end: opening, the unsaved state and its draft, saving, the unsaved-changes question,
// export and print.
import { after, afterEach, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { startBrowser, withApp } from "./support/browser.js";
import { bannerAction, callsOf, choose, pause, shown, startPage, until } from "./support/started-page.js";

let browser;
before(async () => {
  browser = await startBrowser();
});
afterEach(() => browser.checkClean());
after(() => browser.close());

const NOTES = { "/docs/notes.md": { text: "# Заметки\n\nПервая строка.\n" } };

// Opens `path` through the life cycle and waits until the preview shows it.
async function open(page, path, fragment) {
  await withApp(page, (app, [p, f]) => app.openPath(p, f ?? ""), [path, fragment]);
  await until(page, () => document.querySelector("#app-preview").children.length > 0);
}

const editorText = (page) => withApp(page, (app) => app.editor.text());

describe("opening", () => {
  test("the first render of a loaded text sends the editor's text, also where the editor reads a line break its own way", async () => {
    const { page } = await startPage(browser, {});
    for (const text of ["# Один\n\nдва\n", "# Один\rдва\r\nтри\n"]) {
      const before = (await callsOf(page, "render")).length;
      await withApp(page, (app, t) => app.loadText(t, {}), text);
      await until(page, (n) => __fake.callsOf("render").length > n, before);
      const [sent, inEditor] = await withApp(page, (app) => [__fake.callsOf("render").at(-1).req.text, app.editor.text()]);
      assert.equal(sent, inEditor, JSON.stringify(text));
    }
    assert.equal(await editorText(page), "# Один\nдва\nтри\n");
  });

  test("a file becomes the document: editor, preview, names, recent list and watch", async () => {
    const { page } = await startPage(browser, { files: NOTES, settings: { recent: ["/old.md", "/docs/notes.md"] } });
    assert.equal((await shown(page)).noDoc, true);
    await open(page, "/docs/notes.md");
    assert.equal(await editorText(page), "# Заметки\n\nПервая строка.\n");
    assert.equal(await page.textContent("#app-preview h1"), "Заметки");
    const now = await shown(page);
    assert.deepEqual(
      { name: now.name, untitled: now.untitled, tooltip: now.tooltip, dot: now.dot, title: now.title, windowTitle: now.windowTitle, noDoc: now.noDoc },
      { name: "notes.md", untitled: false, tooltip: "/docs/notes.md", dot: false, title: "notes.md", windowTitle: "notes.md", noDoc: false },
    );
    const state = await withApp(page, (app) => ({ recent: app.ui.settings.recent, file: app.ui.file, dirty: app.ui.dirty, watched: __fake.state.watched, focused: app.editor.view.hasFocus }));
    assert.deepEqual(state.recent, ["/docs/notes.md", "/old.md"]);
    assert.equal(state.file.hash, await page.evaluate(() => __fake.fnv1aHex("# Заметки\n\nПервая строка.\n")));
    assert.equal(state.dirty, false);
    assert.equal(state.watched, "/docs/notes.md");
    assert.equal(state.focused, true);
    assert.deepEqual(await callsOf(page, "set_dirty"), [], "opening a file flips nothing");
  });

  test("a long document is parsed ahead in the editor once its preview shows it", async () => {
    const long = Array.from({ length: 5000 }, (_, i) => `## Раздел ${i}\n\nАбзац **${i}** с \`кодом\`.\n\n`).join("");
    const { page } = await startPage(browser, { files: { "/docs/long.md": { text: long } } });
    await open(page, "/docs/long.md");
    await page.evaluate(async () => {
      globalThis.__cm = await import("/vendor/cm/codemirror.js");
      globalThis.__app = (await import("/app.js")).testing;
    });
    await page.waitForFunction(() => __cm.syntaxTreeAvailable(__app.editor.view.state), null, { timeout: 20_000, polling: 100 });
  });

  test("mixed line ends are announced for 4000 ms with the style a save writes", async () => {
    const { page } = await startPage(browser, { files: { "/d/m.md": { text: "a\nb\n", eol: "crlf", mixed: true } } });
    await page.evaluate(() => {
      globalThis.__toastTimes = {};
      new MutationObserver(() => {
        const node = document.querySelector("#app-toasts .toast");
        if (node && !__toastTimes.shown) __toastTimes.shown = performance.now();
        if (node?.classList.contains("out") && !__toastTimes.out) __toastTimes.out = performance.now();
      }).observe(document.getElementById("app-toasts"), { subtree: true, childList: true, attributes: true });
    });
    await open(page, "/d/m.md");
    assert.deepEqual((await shown(page)).toasts, ["В файле разные концы строк — при сохранении станут CRLF"]);
    const times = await until(page, () => __toastTimes.out && __toastTimes).then((h) => h.jsonValue());
    assert.ok(times.out - times.shown >= 3990, `shown for ${times.out - times.shown} ms`);
  });

  test("the open document's own path only scrolls to the fragment; nothing is reloaded or asked", async () => {
    const { page } = await startPage(browser, { files: NOTES });
    await open(page, "/docs/notes.md");
    await page.keyboard.type("правка ");
    await withApp(page, async (app) => {
      await app.openPath("/docs/notes.md", "");
      await app.openPath("/docs/notes.md", "zametki");
    });
    assert.deepEqual(await callsOf(page, "open_file"), [{ path: "/docs/notes.md" }]);
    assert.equal((await shown(page)).modal, null);
    assert.equal(await editorText(page), "правка # Заметки\n\nПервая строка.\n");
  });

  test("a failed open leaves the document; a missing file also leaves the recent list", async () => {
    const cases = [
      { fail: undefined, text: "файл не найден", left: ["/docs/notes.md"], forgotten: [{ path: "/gone.md" }] },
      { fail: "это не файл", text: "это не файл", left: ["/docs/notes.md", "/gone.md"], forgotten: [] },
    ];
    for (const { fail, text, left, forgotten } of cases) {
      const { page } = await startPage(browser, { files: NOTES, settings: { recent: ["/gone.md"] } });
      await open(page, "/docs/notes.md");
      if (fail) await page.evaluate((t) => (__fake.fail.open_file = t), fail);
      await withApp(page, (app) => app.openPath("/gone.md"));
      const now = await shown(page);
      assert.deepEqual(now.toasts, [`error: Не удалось открыть «gone.md»: ${text}`]);
      assert.equal(now.name, "notes.md");
      assert.deepEqual(await withApp(page, (app) => app.ui.settings.recent), left, text);
      assert.deepEqual(await callsOf(page, "forget_recent"), forgotten, text);
      await browser.checkClean();
    }
  });

  test("the open dialog comes first, starting in the document's folder; cancelling opens nothing", async () => {
    const { page } = await startPage(browser, { files: { ...NOTES, "/docs/b.md": { text: "B\n" } }, dialogs: { open_dialog: [null, "/docs/b.md"] } });
    await withApp(page, (app) => app.openDialog());
    assert.equal((await shown(page)).noDoc, true);
    await open(page, "/docs/notes.md");
    await withApp(page, (app) => app.openDialog());
    assert.deepEqual(await callsOf(page, "open_dialog"), [{ dir: null }, { dir: "/docs" }]);
    assert.equal(await editorText(page), "B\n");
  });
});

describe("the unsaved state", () => {
  test("an edit flips it once, undoing back to the saved text clears it, and no draft goes out within the second", async () => {
    const { page } = await startPage(browser, { files: NOTES });
    await open(page, "/docs/notes.md");
    await page.keyboard.type("ab");
    let now = await shown(page);
    assert.deepEqual([now.dot, now.title, now.windowTitle], [true, "notes.md — изменён", "notes.md — изменён"]);
    await page.keyboard.press("Backspace");
    await page.keyboard.press("Backspace");
    now = await shown(page);
    assert.deepEqual([now.dot, now.title], [false, "notes.md"]);
    await pause(page, 1300);
    assert.deepEqual(await callsOf(page, "set_dirty"), [{ dirty: true }, { dirty: false }]);
    assert.deepEqual(await callsOf(page, "update_draft"), []);
  });

  test("the draft goes out 1000 ms after the last change while unsaved", async () => {
    const { page } = await startPage(browser, { files: NOTES });
    await open(page, "/docs/notes.md");
    // Both keys typed in the page, 600 ms apart by one timer: a busy machine delays that timer as
    // much as the draft's, and timers run in the order they are due, so the gap stays under 1000 ms.
    const lastKey = await withApp(page, (app) => {
      // The key's time is taken before the change goes in: the draft's timer starts inside it.
      const type = (text) => {
        const typedAt = performance.now();
        const at = app.editor.view.state.selection.main.head;
        app.editor.view.dispatch({ changes: { from: at, insert: text }, selection: { anchor: at + text.length }, userEvent: "input.type" });
        return typedAt;
      };
      type("x");
      return new Promise((resolve) => setTimeout(() => resolve(type("y")), 600));
    });
    await until(page, () => __fake.callsOf("update_draft").length > 0);
    const seen = await page.evaluate(() => {
      const at = __fake.calls.findIndex((c) => c.cmd === "update_draft");
      return { at: __fake.callTimes[at], draft: __fake.calls[at].args.draft, stored: __fake.state.draft };
    });
    assert.ok(seen.at - lastKey >= 1000, `sent ${seen.at - lastKey} ms after the last key`);
    const hash = await page.evaluate(() => __fake.fnv1aHex("# Заметки\n\nПервая строка.\n"));
    assert.deepEqual(seen.draft, { path: "/docs/notes.md", text: "xy# Заметки\n\nПервая строка.\n", eol: "lf", bom: false, diskHash: hash, savedAt: 0 });
    assert.equal(seen.stored.text, seen.draft.text, "the back end took it: set_dirty went first");
    await pause(page, 1200);
    assert.equal((await callsOf(page, "update_draft")).length, 1, "one draft per pause");
  });

  test("above 2,000,000 characters the render, due as late as the draft, goes out first and the draft carries the same text", async () => {
    const long = "# Длинный\n\n" + "Строка текста для черновика.\n\n".repeat(70_000);
    const { page } = await startPage(browser, { files: { "/docs/long.md": { text: long } } });
    await open(page, "/docs/long.md");
    const before = await page.evaluate(() => __fake.calls.length);
    await withApp(page, (app) => app.editor.view.dispatch({ changes: { from: 0, insert: "x" }, userEvent: "input.type" }));
    await until(page, () => __fake.callsOf("update_draft").length > 0 && __fake.callsOf("render").length > 1);
    await pause(page, 300);
    const sent = await page.evaluate((from) => __fake.calls.slice(from).filter((c) => c.cmd === "render" || c.cmd === "update_draft").map((c) => [c.cmd, c.cmd === "render" ? c.args.req.text : c.args.draft.text]), before);
    assert.deepEqual(sent.map(([cmd]) => cmd), ["render", "update_draft"]);
    assert.equal(sent[0][1], "x" + long);
    assert.equal(sent[1][1], "x" + long);
    assert.equal(await page.evaluate(() => __fake.state.draft.text), "x" + long);
  });

  test("a save before the timer fires sends no draft", async () => {
    const { page } = await startPage(browser, { files: NOTES });
    await open(page, "/docs/notes.md");
    await page.keyboard.type("z");
    assert.equal(await withApp(page, (app) => app.save()), true);
    await pause(page, 1300);
    assert.deepEqual(await callsOf(page, "update_draft"), []);
  });
});

describe("saving", () => {
  test("save writes the text with the file's line ends and mark; the document is clean and first in the recent list", async () => {
    const { page } = await startPage(browser, { files: { "/docs/w.md": { text: "старое\n", eol: "crlf", bom: true, mixed: true } }, settings: { recent: ["/x.md"] } });
    await open(page, "/docs/w.md");
    await page.keyboard.type("новое ");
    assert.equal(await withApp(page, (app) => app.save()), true);
    assert.deepEqual(await callsOf(page, "save_file"), [{ path: "/docs/w.md", text: "новое старое\n", eol: "crlf", bom: true }]);
    const now = await shown(page);
    assert.deepEqual([now.dot, now.title], [false, "w.md"]);
    assert.ok(now.toasts.includes("Сохранено"));
    const state = await withApp(page, (app) => ({ file: app.ui.file, diskText: app.ui.diskText, recent: app.ui.settings.recent }));
    assert.equal(state.file.mixed, false, "a save clears the mixed mark");
    assert.equal(state.file.hash, await page.evaluate(() => __fake.fnv1aHex("новое старое\n")));
    assert.equal(state.diskText, "новое старое\n");
    assert.deepEqual(state.recent, ["/docs/w.md", "/x.md"]);
    assert.deepEqual(await callsOf(page, "set_dirty"), [{ dirty: true }, { dirty: false }]);
  });

  test("edits made while the save is on its way stay unsaved", async () => {
    const { page } = await startPage(browser, { files: NOTES });
    await open(page, "/docs/notes.md");
    await page.keyboard.type("1");
    await page.evaluate(() => __fake.hold("save_file"));
    const saving = withApp(page, (app) => app.save());
    await until(page, () => __fake.callsOf("save_file").length === 1);
    await page.keyboard.type("2");
    await page.evaluate(() => __fake.release("save_file"));
    assert.equal(await saving, true);
    assert.equal((await shown(page)).dot, true);
    const state = await withApp(page, (app) => ({ disk: __fake.files["/docs/notes.md"].text, diskText: app.ui.diskText, dirty: app.ui.dirty }));
    assert.deepEqual(state, { disk: "1# Заметки\n\nПервая строка.\n", diskText: "1# Заметки\n\nПервая строка.\n", dirty: true });
  });

  test("an untitled document is saved through the dialog with a name from its first heading", async () => {
    const { page } = await startPage(browser, { dialogs: { save_dialog: [null, "/new/План.md"] } });
    await withApp(page, (app) => app.newDocument());
    let now = await shown(page);
    assert.deepEqual([now.name, now.untitled, now.tooltip, now.noDoc], ["Без названия", true, "", false]);
    await page.keyboard.type("## Раздел\n\n# a/b:c?\n");
    await withApp(page, (app) => app.renderNow());
    assert.equal(await withApp(page, (app) => app.save()), false, "cancelled");
    assert.equal(await withApp(page, (app) => app.save()), true);
    assert.deepEqual(await callsOf(page, "save_dialog"), [
      { name: "a b c.md", dir: null, export: false },
      { name: "a b c.md", dir: null, export: false },
    ]);
    now = await shown(page);
    assert.deepEqual([now.name, now.untitled, now.tooltip, now.dot], ["План.md", false, "/new/План.md", false]);
    assert.equal(await page.evaluate(() => __fake.files["/new/План.md"].text), "## Раздел\n\n# a/b:c?\n");
  });

  test("a failed save shows the back end's text and offers save as", async () => {
    const denied = "нет прав на запись (файл или папка только для чтения)";
    const { page } = await startPage(browser, { files: NOTES, dialogs: { save_dialog: ["/other/copy.md"] } });
    await open(page, "/docs/notes.md");
    await page.keyboard.type("!");
    await page.evaluate((t) => {
      __fake.handlers.save_file = ({ path }) => {
        if (path === "/docs/notes.md") throw t;
        __fake.files[path] = { text: "saved" };
        return { path, name: "copy.md", dir: "/other", hash: "0000000000000001" };
      };
    }, denied);
    const first = withApp(page, (app) => app.save());
    await choose(page, "cancel");
    assert.equal(await first, false);
    const second = withApp(page, (app) => app.save());
    await until(page, () => !document.getElementById("app-modal").hidden);
    assert.deepEqual((await shown(page)).modal, { title: "Не удалось сохранить", text: `notes.md: ${denied}`, buttons: ["cancel", "as"] });
    await choose(page, "as");
    assert.equal(await second, true);
    const now = await shown(page);
    assert.deepEqual([now.name, now.dot], ["copy.md", false]);
    assert.deepEqual(await callsOf(page, "save_dialog"), [{ name: "notes.md", dir: "/docs", export: false }]);
  });

  test("a save into another folder renders again; one into the same folder does not", async () => {
    const { page } = await startPage(browser, { files: NOTES, dialogs: { save_dialog: ["/docs/same.md", "/elsewhere/moved.md"] } });
    await open(page, "/docs/notes.md");
    const renders = () => page.evaluate(() => __fake.callsOf("render").map((a) => a.req.dir));
    await until(page, () => __fake.callsOf("render").length === 1);
    await withApp(page, (app) => app.saveAs());
    await pause(page, 150);
    assert.deepEqual(await renders(), ["/docs"]);
    await withApp(page, (app) => app.saveAs());
    await until(page, () => __fake.callsOf("render").length === 2);
    assert.deepEqual(await renders(), ["/docs", "/elsewhere"]);
  });
});

describe("the unsaved-changes question", () => {
  test("cancel keeps the document, discard replaces it, and the gone wording when the file is gone", async () => {
    const { page } = await startPage(browser, { files: NOTES });
    await open(page, "/docs/notes.md");
    await page.keyboard.type("правка");
    const asking = withApp(page, (app) => app.newDocument());
    await until(page, () => !document.getElementById("app-modal").hidden);
    assert.deepEqual((await shown(page)).modal, {
      title: "Сохранить изменения в «notes.md»?",
      text: "Если не сохранить, изменения пропадут.",
      buttons: ["discard", "|", "cancel", "save"],
    });
    await page.keyboard.press("Escape");
    await asking;
    assert.equal((await shown(page)).name, "notes.md");
    assert.equal(await editorText(page), "правка# Заметки\n\nПервая строка.\n");

    await withApp(page, (app) => {
      app.ui.diskGone = true;
      app.updateDirty();
    });
    const again = withApp(page, (app) => app.newDocument());
    await until(page, () => !document.getElementById("app-modal").hidden);
    assert.equal((await shown(page)).modal.text, "Файла на диске больше нет — без сохранения текст пропадёт.");
    await choose(page, "discard");
    await again;
    const now = await shown(page);
    assert.deepEqual([now.name, now.dot, now.banners], ["Без названия", false, []]);
    assert.equal(await editorText(page), "");
    assert.deepEqual(await callsOf(page, "unwatch"), [undefined]);
  });

  test("save for an untitled document whose dialog is cancelled answers false and replaces nothing", async () => {
    const { page } = await startPage(browser, { files: NOTES });
    await withApp(page, (app) => app.newDocument());
    await page.keyboard.type("черновик");
    const opening = withApp(page, (app) => app.openPath("/docs/notes.md"));
    await choose(page, "save");
    await opening;
    assert.equal(await editorText(page), "черновик");
    assert.deepEqual(await callsOf(page, "open_file"), []);
    const answered = await withApp(page, async (app) => {
      const asked = app.confirmDiscard();
      while (!app.modalOpen()) await new Promise((r) => setTimeout(r, 5));
      document.querySelector('#app-modal-actions button[data-id="save"]').click();
      return asked;
    });
    assert.equal(answered, false);
  });

  test("save in the question saves first, then the file opens", async () => {
    const { page } = await startPage(browser, { files: { ...NOTES, "/docs/b.md": { text: "B\n" } } });
    await open(page, "/docs/notes.md");
    await page.keyboard.type("+");
    const opening = withApp(page, (app) => app.openPath("/docs/b.md"));
    await choose(page, "save");
    await opening;
    assert.equal(await page.evaluate(() => __fake.files["/docs/notes.md"].text), "+# Заметки\n\nПервая строка.\n");
    assert.equal(await editorText(page), "B\n");
  });
});

describe("export and print", () => {
  test("export proposes the name and sends the title from it, with the whole text and the folder", async () => {
    const { page } = await startPage(browser, { files: NOTES, dialogs: { save_dialog: [null, "/out/Любое имя.html"] } });
    await open(page, "/docs/notes.md");
    await withApp(page, (app) => app.exportHtml());
    await withApp(page, (app) => app.exportHtml());
    assert.deepEqual(await callsOf(page, "save_dialog"), [
      { name: "notes.html", dir: "/docs", export: true },
      { name: "notes.html", dir: "/docs", export: true },
    ]);
    assert.deepEqual(await callsOf(page, "export_html"), [{ path: "/out/Любое имя.html", text: "# Заметки\n\nПервая строка.\n", title: "notes", dir: "/docs" }]);
    assert.deepEqual((await shown(page)).toasts, ["HTML сохранён: Любое имя.html"]);
  });

  test("a failed export is an error toast; the document is unaffected", async () => {
    const { page } = await startPage(browser, { dialogs: { save_dialog: ["/out/p.html"] }, fail: { export_html: "Read-only file system (os error 30)" } });
    await withApp(page, (app) => app.newDocument());
    await page.keyboard.type("# Plan 2.0\n");
    await withApp(page, (app) => app.renderNow());
    await withApp(page, (app) => app.exportHtml());
    assert.deepEqual((await callsOf(page, "save_dialog"))[0], { name: "Plan 2.0.html", dir: null, export: true });
    assert.equal((await callsOf(page, "export_html"))[0].title, "Plan 2.0");
    const now = await shown(page);
    assert.deepEqual(now.toasts, ["error: Не удалось экспортировать: Read-only file system (os error 30)"]);
    assert.equal(now.dot, true);
  });

  test("print renders the current text first, then prints; a failure is a toast", async () => {
    const { page } = await startPage(browser, { files: NOTES });
    await open(page, "/docs/notes.md");
    await page.keyboard.type("# Свежее\n");
    await withApp(page, (app) => app.print());
    const order = await page.evaluate(() => __fake.calls.filter((c) => c.cmd === "render" || c.cmd === "print").map((c) => c.cmd));
    assert.equal(order.at(-1), "print");
    assert.equal(order.at(-2), "render");
    assert.equal(await page.textContent("#app-preview h1"), "Свежее");
    assert.equal(await page.evaluate(() => __fake.state.printed), 1);
    await page.evaluate(() => (__fake.fail.print = "печать не настроена"));
    await withApp(page, (app) => app.print());
    assert.ok((await shown(page)).toasts.includes("error: Печать недоступна: печать не настроена"));
  });

  test("without a document save, save as, export and print do nothing", async () => {
    const { page } = await startPage(browser);
    const answers = await withApp(page, async (app) => [await app.save(), await app.saveAs(), await app.exportHtml(), await app.print()]);
    assert.deepEqual(answers, [false, false, undefined, undefined]);
    const asked = await page.evaluate(() => __fake.calls.map((c) => c.cmd).filter((c) => ["save_dialog", "save_file", "export_html", "print", "render"].includes(c)));
    assert.deepEqual(asked, []);
  });
});

// The gone banner's own save, reached through the life cycle's save.
test("the gone banner's save writes the file again and drops the banner", async () => {
  const { page } = await startPage(browser, { files: NOTES });
  await open(page, "/docs/notes.md");
  await page.evaluate(() => {
    delete __fake.files["/docs/notes.md"];
    __fake.emit("file-changed", "/docs/notes.md");
  });
  await until(page, () => document.querySelector('[data-banner="disk"]'));
  await bannerAction(page, "disk", "Сохранить");
  await until(page, () => !document.querySelector('[data-banner="disk"]'));
  assert.equal(await page.evaluate(() => __fake.files["/docs/notes.md"].text), "# Заметки\n\nПервая строка.\n");
  assert.equal((await shown(page)).dot, false);
});
