// Outside changes, recovery offers, the page's start-up and the quit question, in the real
// browser against the fake back end.
import { after, afterEach, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { PAGE_WAIT_MS, startBrowser, withApp } from "./support/browser.js";
import { bannerAction, callsOf, choose, pause, shown, startPage, until } from "./support/started-page.js";

let browser;
before(async () => {
  browser = await startBrowser();
});
afterEach(() => browser.checkClean());
after(() => browser.close());

const PATH = "/docs/notes.md";
const TEXT = "# Заметки\n\nстрока\n";

async function openNotes(page) {
  await withApp(page, (app, p) => app.openPath(p), PATH);
  await until(page, () => document.querySelector("#app-preview").children.length > 0);
}

// Changes the file in the fake (null deletes it), tells the page and waits for the reread.
async function changeOnDisk(page, text, path = PATH) {
  await page.evaluate(
    ([p, t]) => {
      if (t === null) delete __fake.files[p];
      else __fake.files[p] = { text: t };
      globalThis.__reads = __fake.callsOf("read_file").length;
      __fake.emit("file-changed", p);
    },
    [path, text],
  );
  await pause(page, 60);
}

// A started page whose editor's code is held back until `release()` is called.
async function startWithEditorHeld(fake) {
  const { page, context } = await browser.open({ start: true, fake: { ...fake, hold: ["startup"] } });
  let release;
  const held = new Promise((resolve) => (release = resolve));
  await context.route("**/editor.js", async (route) => {
    await held;
    await route.continue();
  });
  await page.evaluate(() => __fake.release("startup"));
  return { page, context, release };
}

const editorText = (page) => withApp(page, (app) => app.editor.text());
const state = (page) => withApp(page, (app) => ({ dirty: app.ui.dirty, gone: app.ui.diskGone, diskText: app.ui.diskText, hash: app.ui.file.hash }));

describe("outside changes", () => {
  test("a notice for another path is ignored; the page's own save coming back shows nothing", async () => {
    const { page } = await startPage(browser, { files: { [PATH]: { text: TEXT }, "/docs/other.md": { text: "x" } } });
    await openNotes(page);
    await changeOnDisk(page, "чужое", "/docs/other.md");
    assert.deepEqual(await callsOf(page, "read_file"), []);
    await page.keyboard.type("моё ");
    await withApp(page, (app) => app.save());
    const before = await shown(page);
    await page.evaluate((p) => __fake.emit("file-changed", p), PATH);
    await until(page, () => __fake.callsOf("read_file").length === 1);
    await pause(page, 60);
    const now = await shown(page);
    assert.deepEqual(now.banners, []);
    assert.deepEqual(now.toasts, before.toasts);
    assert.equal(now.dot, false);
  });

  test("a clean document takes the new text in place, keeps the caret, and undo brings the old text back unsaved", async () => {
    const { page } = await startPage(browser, { files: { [PATH]: { text: TEXT } } });
    await openNotes(page);
    await withApp(page, (app) => app.editor.view.dispatch({ selection: { anchor: 5 } }));
    await changeOnDisk(page, "# Заметки\n\nдругая строка\n");
    assert.equal(await editorText(page), "# Заметки\n\nдругая строка\n");
    const now = await shown(page);
    assert.deepEqual(now.toasts, ["Файл обновлён с диска"]);
    assert.equal(now.dot, false);
    assert.equal(await withApp(page, (app) => app.editor.view.state.selection.main.head), 5);
    await until(page, () => document.querySelector("#app-preview p")?.textContent === "другая строка");
    const after = await state(page);
    assert.equal(after.diskText, "# Заметки\n\nдругая строка\n");
    assert.equal(after.hash, await page.evaluate(() => __fake.fnv1aHex("# Заметки\n\nдругая строка\n")));
    assert.deepEqual(await callsOf(page, "set_dirty"), [], "taking the disk's text flips nothing");
    await withApp(page, (app) => app.editor.undo());
    assert.equal(await editorText(page), TEXT);
    assert.equal((await shown(page)).dot, true);
  });

  test("a change under unsaved edits asks; keeping my version makes the next change of that content silent", async () => {
    const { page } = await startPage(browser, { files: { [PATH]: { text: TEXT } } });
    await openNotes(page);
    await page.keyboard.type("моё ");
    await changeOnDisk(page, "чужое\n");
    const now = await shown(page);
    assert.deepEqual(now.banners, [
      {
        id: "disk",
        kind: "",
        text: "Файл «notes.md» изменён на диске, а у вас есть несохранённые правки.",
        actions: ["Оставить мою версию", "Загрузить с диска *"],
      },
    ]);
    assert.equal(await editorText(page), "моё " + TEXT);
    await bannerAction(page, "disk", "Оставить мою версию");
    assert.deepEqual((await shown(page)).banners, []);
    const kept = await state(page);
    assert.equal(kept.diskText, "чужое\n");
    assert.equal(kept.hash, await page.evaluate(() => __fake.fnv1aHex("чужое\n")));
    assert.equal(kept.dirty, true);
    // The same content reported again is known now.
    await changeOnDisk(page, "чужое\n");
    assert.deepEqual((await shown(page)).banners, []);
    await withApp(page, (app) => app.save());
    assert.equal(await page.evaluate((p) => __fake.files[p].text, PATH), "моё " + TEXT);
  });

  test("load from disk replaces the edits; a newer change replaces the banner with its own data", async () => {
    const { page } = await startPage(browser, { files: { [PATH]: { text: TEXT } } });
    await openNotes(page);
    await page.keyboard.type("моё ");
    await changeOnDisk(page, "первое\n");
    await changeOnDisk(page, "второе\n");
    assert.equal((await shown(page)).banners.length, 1);
    await bannerAction(page, "disk", "Загрузить с диска");
    assert.equal(await editorText(page), "второе\n");
    const now = await shown(page);
    assert.deepEqual([now.banners, now.dot], [[], false]);
  });

  test("a deleted file: the gone banner and the dot; a second notice adds nothing; its return as it was clears both", async () => {
    const { page } = await startPage(browser, { files: { [PATH]: { text: TEXT } } });
    await openNotes(page);
    await changeOnDisk(page, null);
    let now = await shown(page);
    assert.deepEqual(now.banners, [
      {
        id: "disk",
        kind: "",
        text: "Файл «notes.md» удалён или перемещён. Текст остался в редакторе — сохраните его, чтобы не потерять.",
        actions: ["Сохранить *"],
      },
    ]);
    assert.equal(now.dot, true);
    assert.deepEqual(await callsOf(page, "set_dirty"), [{ dirty: true }]);
    await changeOnDisk(page, null);
    assert.equal((await shown(page)).banners.length, 1);
    assert.deepEqual(await callsOf(page, "set_dirty"), [{ dirty: true }]);
    await changeOnDisk(page, TEXT);
    now = await shown(page);
    assert.deepEqual([now.banners, now.dot, now.toasts], [[], false, []]);
    assert.equal((await state(page)).gone, false);
  });

  test("a file there but unreadable warns and keeps the editor's text; read as known again, the warning goes", async () => {
    const { page } = await startPage(browser, { files: { [PATH]: { text: TEXT } } });
    await openNotes(page);
    const failure = "файл не в кодировке UTF-8 — открыть его без порчи нельзя";
    await page.evaluate((f) => (__fake.fail.read_file = f), failure);
    await changeOnDisk(page, "новое\n");
    let now = await shown(page);
    assert.deepEqual(now.banners, [
      {
        id: "disk",
        kind: "",
        text: "Файл «notes.md» изменён на диске, но прочитать его не удалось: " + failure + ". В редакторе прежний текст; сохранение заменит им файл.",
        actions: ["Оставить мою версию *"],
      },
    ]);
    assert.deepEqual([now.dot, now.toasts], [false, []]);
    assert.equal(await editorText(page), TEXT);
    assert.deepEqual((await state(page)).diskText, TEXT);
    // The other program puts the known text back: nothing is left to warn of.
    await page.evaluate(() => delete __fake.fail.read_file);
    await changeOnDisk(page, TEXT);
    now = await shown(page);
    assert.deepEqual([now.banners, now.dot, now.toasts], [[], false, []]);
    // Warned once more, the user keeps their version: the banner goes, and nothing else changes.
    await page.evaluate((f) => (__fake.fail.read_file = f), failure);
    await changeOnDisk(page, "новое\n");
    await bannerAction(page, "disk", "Оставить мою версию");
    now = await shown(page);
    assert.deepEqual([now.banners, now.dot], [[], false]);
  });

  test("gone again after coming back unreadable: the gone banner", async () => {
    const { page } = await startPage(browser, { files: { [PATH]: { text: TEXT } } });
    await openNotes(page);
    await changeOnDisk(page, null);
    await page.evaluate(() => (__fake.fail.read_file = "файл не в кодировке UTF-8 — открыть его без порчи нельзя"));
    await changeOnDisk(page, "x");
    assert.match((await shown(page)).banners[0]?.text ?? "", /прочитать его не удалось/);
    await page.evaluate(() => delete __fake.fail.read_file);
    await changeOnDisk(page, null);
    assert.match((await shown(page)).banners[0]?.text ?? "", /удалён или перемещён/);
  });

  test("a changed banner stays when the file then reads as the known text", async () => {
    const { page } = await startPage(browser, { files: { [PATH]: { text: TEXT } } });
    await openNotes(page);
    await page.keyboard.type("моё ");
    await changeOnDisk(page, "чужое\n");
    await changeOnDisk(page, TEXT);
    assert.equal((await shown(page)).banners[0]?.text, "Файл «notes.md» изменён на диске, а у вас есть несохранённые правки.");
  });

  test("a burst of notices reads at most twice, and a result for a document no longer open is dropped", async () => {
    const { page } = await startPage(browser, { files: { [PATH]: { text: TEXT }, "/docs/b.md": { text: "B\n" } } });
    await openNotes(page);
    await page.evaluate((p) => {
      __fake.hold("read_file");
      __fake.files[p] = { text: "снаружи\n" };
      for (let i = 0; i < 5; i++) __fake.emit("file-changed", p);
    }, PATH);
    await until(page, () => __fake.callsOf("read_file").length === 1);
    await withApp(page, (app) => app.openPath("/docs/b.md"));
    await page.evaluate(() => __fake.release("read_file"));
    await pause(page, 60);
    await page.evaluate(() => __fake.release("read_file"));
    await pause(page, 60);
    assert.equal((await callsOf(page, "read_file")).length, 2);
    assert.equal(await editorText(page), "B\n");
    const now = await shown(page);
    assert.deepEqual([now.name, now.banners, now.toasts], ["b.md", [], []]);
  });
});

describe("recovery offers", () => {
  const offer = (id, path, text, savedAt, diskChanged = false) => ({ id, draft: { path, text, eol: "crlf", bom: true, diskHash: null, savedAt }, diskChanged });
  const OFFERS = [offer("200-0", null, "безымянный\n", 200, true), offer("100-0", "/docs/gone.md", "потерянное\n", 100, true)];

  test("one banner per offer in the back end's order; discard drops it and tells the back end", async () => {
    const { page } = await startPage(browser, { recovery: OFFERS });
    const now = await shown(page);
    assert.deepEqual(
      now.banners.map((b) => [b.id, b.kind, b.actions]),
      [
        ["recovery-200-0", "info", ["Отбросить", "Восстановить *"]],
        ["recovery-100-0", "info", ["Отбросить", "Восстановить *"]],
      ],
    );
    assert.match(now.banners[0].text, /^Найдены несохранённые изменения в безымянном документе \(1 января.*\)\.$/);
    assert.match(now.banners[1].text, /^Найдены несохранённые изменения в «gone\.md» \(.*\)\. Файл на диске с тех пор изменился\.$/);
    await bannerAction(page, "recovery-200-0", "Отбросить");
    await until(page, () => __fake.callsOf("discard_draft").length === 1);
    assert.deepEqual(await callsOf(page, "discard_draft"), [{ id: "200-0" }]);
    assert.deepEqual((await shown(page)).banners.map((b) => b.id), ["recovery-100-0"]);
  });

  test("restoring an untitled draft: its text unsaved, the draft written, only then the offer discarded", async () => {
    const { page } = await startPage(browser, { recovery: OFFERS });
    await bannerAction(page, "recovery-200-0", "Восстановить");
    await until(page, () => __fake.callsOf("discard_draft").length === 1);
    assert.equal(await editorText(page), "безымянный\n");
    const now = await shown(page);
    assert.deepEqual([now.name, now.dot, now.banners.map((b) => b.id)], ["Без названия", true, ["recovery-100-0"]]);
    assert.ok(now.toasts.includes("Изменения восстановлены — не забудьте сохранить"));
    const order = await page.evaluate(() => __fake.calls.filter((c) => ["set_dirty", "update_draft", "discard_draft"].includes(c.cmd)).map((c) => [c.cmd, c.args]));
    assert.deepEqual(order.map(([cmd]) => cmd).slice(-3), ["set_dirty", "update_draft", "discard_draft"]);
    assert.deepEqual(order.at(-3)[1], { dirty: true });
    assert.deepEqual(order.at(-2)[1].draft, { path: null, text: "безымянный\n", eol: "crlf", bom: true, diskHash: null, savedAt: 0 });
    // The restored text is the undo step over the empty document.
    await withApp(page, (app) => app.editor.undo());
    assert.equal(await editorText(page), "");
  });

  test("restoring a draft whose file is gone: an unsaved document of that path, gone, with the draft's line ends and mark", async () => {
    const { page } = await startPage(browser, { recovery: OFFERS, dialogs: {} });
    await bannerAction(page, "recovery-100-0", "Восстановить");
    await until(page, () => __fake.callsOf("discard_draft").length === 1);
    assert.equal(await editorText(page), "потерянное\n");
    const file = await withApp(page, (app) => ({ ...app.ui.file, gone: app.ui.diskGone, dirty: app.ui.dirty }));
    assert.deepEqual(file, { path: "/docs/gone.md", name: "gone.md", dir: "/docs", eol: "crlf", mixed: false, bom: true, hash: null, gone: true, dirty: true });
    await withApp(page, (app) => app.save());
    assert.deepEqual((await callsOf(page, "save_file"))[0], { path: "/docs/gone.md", text: "потерянное\n", eol: "crlf", bom: true });
    assert.equal((await shown(page)).dot, false);
  });

  test("restoring a draft whose file is there but unreadable: untitled, so saving asks where and the file is kept", async () => {
    const rec = offer("300-1", PATH, "из черновика\n", 300, true);
    const { page } = await startPage(browser, { recovery: [rec], fail: { open_file: "файл не в кодировке UTF-8" }, dialogs: { save_dialog: [null] } });
    await bannerAction(page, "recovery-300-1", "Восстановить");
    await until(page, () => __fake.callsOf("discard_draft").length === 1);
    const file = await withApp(page, (app) => ({ text: app.editor.text(), path: app.ui.file.path, gone: app.ui.diskGone, dirty: app.ui.dirty }));
    assert.deepEqual(file, { text: "из черновика\n", path: null, gone: false, dirty: true });
    const toasts = (await shown(page)).toasts;
    assert.ok(toasts.includes("error: notes.md: файл не в кодировке UTF-8"), toasts.join(" / "));
    await withApp(page, (app) => app.save());
    assert.equal((await callsOf(page, "save_dialog")).length, 1);
    assert.deepEqual(await callsOf(page, "save_file"), []);
  });

  test("restoring a draft of a file that opens: the file is loaded first, the draft's text over it", async () => {
    const rec = offer("300-1", PATH, "из черновика\n", 300);
    const { page } = await startPage(browser, { files: { [PATH]: { text: TEXT } }, recovery: [rec] });
    await bannerAction(page, "recovery-300-1", "Восстановить");
    await until(page, () => __fake.callsOf("discard_draft").length === 1);
    const seen = await withApp(page, (app) => ({ text: app.editor.text(), eol: app.ui.file.eol, bom: app.ui.file.bom, diskText: app.ui.diskText, watched: __fake.state.watched, recent: app.ui.settings.recent }));
    assert.deepEqual(seen, { text: "из черновика\n", eol: "crlf", bom: true, diskText: TEXT, watched: PATH, recent: [PATH] });
    await withApp(page, (app) => app.editor.undo());
    assert.equal(await editorText(page), TEXT, "undo shows the text loaded from disk");
  });

  test("restore cancelled at the unsaved-changes question keeps the banner and the document", async () => {
    const { page } = await startPage(browser, { files: { [PATH]: { text: TEXT } }, recovery: OFFERS });
    await openNotes(page);
    await page.keyboard.type("правка ");
    await bannerAction(page, "recovery-200-0", "Восстановить");
    await choose(page, "cancel");
    await pause(page, 30);
    assert.equal(await editorText(page), "правка " + TEXT);
    assert.equal((await shown(page)).banners.length, 2);
    assert.deepEqual(await callsOf(page, "discard_draft"), []);
  });

  test("a draft not written keeps its offer: the failure goes to the console", async () => {
    const { page, problems } = await startPage(browser, { recovery: OFFERS, fail: { update_draft: "нет места на диске (os error 28)" } });
    await bannerAction(page, "recovery-200-0", "Восстановить");
    await until(page, () => __fake.callsOf("update_draft").length === 1);
    await pause(page, 50);
    assert.deepEqual(await callsOf(page, "discard_draft"), []);
    assert.equal(problems.length, 1);
    assert.match(problems[0], /черновик.*нет места на диске/);
    problems.length = 0;
  });
});

describe("start-up", () => {
  test("the page starts on the welcome screen with its settings and the debug hook", async () => {
    const { page } = await startPage(browser, { settings: { mode: "preview" } });
    const seen = await page.evaluate(() => ({
      classes: [...document.body.classList].sort(),
      hook: Object.keys(globalThis.__scpt).sort(),
      editor: typeof __scpt.editor() === "object" && __scpt.editor() !== null,
      preview: __scpt.preview() !== null,
      mode: __scpt.ui.settings.mode,
      mac: __scpt.ui.mac,
      order: __fake.calls.map((c) => c.cmd).filter((c) => c === "startup" || c === "take_pending"),
    }));
    assert.ok(seen.classes.includes("no-doc"));
    assert.ok(seen.classes.includes("platform-other"));
    assert.deepEqual(seen.hook, ["L", "editor", "openPath", "preview", "run", "save", "ui"]);
    assert.deepEqual([seen.editor, seen.preview, seen.mode, seen.mac], [true, true, "preview", false]);
    assert.deepEqual(seen.order, ["startup", "take_pending"]);
    const now = await shown(page);
    assert.deepEqual([now.name, now.title, now.dot], ["Scriptory", "Scriptory", false]);
  });

  test("files named at start: images are passed over and the last other path opens", async () => {
    const files = { "/p/a.md": { text: "A\n" }, "/p/b.md": { text: "B\n" } };
    const cases = [
      [["/p/shot.png", "/p/a.md"], "A\n", ["/p/a.md"]],
      [["/p/a.md", "/p/b.md"], "B\n", ["/p/b.md"]],
      [["/p/a.md", "/p/logo.SVG"], "A\n", ["/p/a.md"]],
    ];
    for (const [pending, text, opened] of cases) {
      const { page } = await startPage(browser, { files, pending });
      assert.equal(await editorText(page), text, JSON.stringify(pending));
      assert.deepEqual(await callsOf(page, "open_file"), opened.map((path) => ({ path })));
      await browser.checkClean();
    }
  });

  test("a path named at start that cannot be opened shows the back end's text on the welcome screen", async () => {
    const { page } = await startPage(browser, { pending: ["/p/report.pdf"], fail: { open_file: "файл не в кодировке UTF-8 — открыть его без порчи нельзя" } });
    const now = await shown(page);
    assert.deepEqual([now.noDoc, now.toasts], [true, ["error: Не удалось открыть «report.pdf»: файл не в кодировке UTF-8 — открыть его без порчи нельзя"]]);
  });

  test("open-pending after start opens what waits", async () => {
    const { page } = await startPage(browser, { files: { "/p/late.md": { text: "поздно\n" } } });
    await page.evaluate(() => {
      __fake.pending.push("/p/late.md");
      __fake.emit("open-pending");
    });
    await until(page, () => __scpt.editor().text() === "поздно\n");
  });

  test("the page shows itself before the editor's code has loaded; what is done meanwhile reaches the editor once it is built", async () => {
    const files = { "/p/a.md": { text: "# А\n\nтекст\n" } };
    // What the user does while the editor's code is held back; then the document and its text.
    const cases = [
      ["a file named at start", { pending: ["/p/a.md"] }, async () => {}, "# А\n\nтекст\n"],
      ["the welcome's new-document button, then typing", {}, async (page) => {
        await page.click('#app-welcome [data-cmd="new"]');
        await page.keyboard.type("to do");
        await page.keyboard.press("Enter");
      }, "to do\n"],
      ["a file named at start, typed into before it shows", { pending: ["/p/a.md"] }, (page) => page.keyboard.type("z"), "z# А\n\nтекст\n"],
      ["a character typed and taken back", { pending: ["/p/a.md"] }, async (page) => {
        await page.keyboard.type("ab");
        await page.keyboard.press("Backspace");
        await page.keyboard.type("c");
      }, "ac# А\n\nтекст\n"],
      ["typing, then a command from the menu", { pending: ["/p/a.md"] }, async (page) => {
        await page.keyboard.type("x");
        await page.evaluate(() => __fake.emit("menu", "bold"));
      }, "x****# А\n\nтекст\n"],
      ["typing, then a chord the page has no command for, then more typing", { pending: ["/p/a.md"] }, async (page) => {
        await page.keyboard.type("ab");
        await page.keyboard.press("Control+Backspace");
        await page.keyboard.type("c");
      }, "ab# А\n\nтекст\n"],
      ["typing, a chord the page runs, more typing", { pending: ["/p/a.md"] }, async (page) => {
        await page.keyboard.type("x");
        await page.keyboard.press("Control+b");
        await page.keyboard.type("y");
      }, "x**y**# А\n\nтекст\n"],
      ["typing, then a key that moves, then more typing", { pending: ["/p/a.md"] }, async (page) => {
        await page.keyboard.type("ab");
        await page.keyboard.press("ArrowLeft");
        await page.keyboard.type("c");
      }, "ab# А\n\nтекст\n"],
      ["the menu's open command", { dialogs: { open_dialog: ["/p/a.md"] } }, (page) => page.evaluate(() => __fake.emit("menu", "open")), "# А\n\nтекст\n"],
      ["a file dropped", {}, (page) => page.evaluate(() => __fake.emit("drag", { state: "drop", paths: ["/p/a.md"], x: 10, y: 10 })), "# А\n\nтекст\n"],
    ];
    for (const [name, fake, act, text] of cases) {
      const { page, context } = await browser.open({ start: true, fake: { files, ...fake, hold: ["startup"] } });
      let release;
      const held = new Promise((resolve) => (release = resolve));
      // The request for the editor's code reaches this side later than the page's own answers
      // when the machine is loaded, so it is waited for, within the page's bound.
      let askedNow;
      const asked = new Promise((resolve) => (askedNow = resolve));
      await context.route("**/editor.js", async (route) => {
        askedNow(true);
        await held;
        await route.continue();
      });
      await page.evaluate(() => __fake.release("startup"));
      await until(page, () => document.body.dataset.shown === "1");
      await act(page);
      const meanwhile = await page.evaluate(() => ({
        editor: __scpt.editor(),
        ready: document.body.dataset.ready ?? null,
        welcome: getComputedStyle(document.getElementById("app-welcome")).display !== "none",
      }));
      assert.deepEqual(meanwhile, { editor: null, ready: null, welcome: true }, name);
      const notAsked = new Promise((resolve) => setTimeout(resolve, PAGE_WAIT_MS, false).unref());
      assert.equal(await Promise.race([asked, notAsked]), true, name);
      release();
      await until(page, () => document.body.dataset.ready === "1");
      await until(page, (t) => __scpt.editor().text() === t && __scpt.ui.open, text);
      assert.equal(await page.evaluate(() => document.body.classList.contains("no-doc")), false, name);
      await browser.checkClean();
    }
  });

  test("a file named at start is rendered while the editor's code loads; the editor then shows it, the preview its render, and an edit sends only its change", async () => {
    // Long enough that the back end holds the text of each render request.
    const text = Array.from({ length: 5000 }, (_, i) => (i % 40 === 0 ? `## Раздел ${i}` : `Строка ${i} текста.`)).join("\n\n") + "\n";
    const { page, release } = await startWithEditorHeld({ files: { "/p/long.md": { text } }, pending: ["/p/long.md"] });
    await until(page, () => __fake.callsOf("render").length === 1);
    const meanwhile = await page.evaluate(() => ({
      editor: __scpt.editor(),
      welcome: getComputedStyle(document.getElementById("app-welcome")).display !== "none",
      blocks: document.getElementById("app-preview").children.length,
    }));
    assert.deepEqual(meanwhile, { editor: null, welcome: true, blocks: 0 }, "the welcome screen stays until the editor is built");
    release();
    await until(page, () => document.body.dataset.ready === "1" && __scpt.ui.renderedDoc === __scpt.editor().doc);
    // Whether the preview equals a fresh render of the editor's text; the render it asks for is
    // not the page's own and leaves its queue alone.
    const fresh = () =>
      withApp(page, async (app) => {
        const html = await app.call("render", { req: { text: app.editor.text(), dir: app.ui.file.dir, remoteImages: true } });
        return app.preview.article.innerHTML === html;
      });
    const renders = () => page.evaluate(() => __fake.calls.filter((c) => c.cmd === "render"));
    const first = { text: await withApp(page, (app) => app.editor.text()), renders: (await renders()).length, same: await fresh() };
    assert.deepEqual(first, { text, renders: 1, same: true }, "one render of the document, and the preview equals it");
    const [asked] = await renders();
    assert.ok(asked.args.kept.name && asked.args.req.text === text, "the render asked for ahead sends the whole text, held");
    await withApp(page, (app) => app.editor.view.dispatch({ changes: { from: 0, insert: "ж" } }));
    await until(page, () => __fake.calls.filter((c) => c.cmd === "render").length === 3 && __scpt.ui.renderedDoc === __scpt.editor().doc);
    const edited = (await renders())[2];
    assert.equal(edited.sent.kept.from, asked.args.kept.name, "the edit's render is a change of the text held");
    assert.ok(edited.sent.req.text.length < 100, "only the change travels");
    assert.equal(await fresh(), true, "the preview equals a fresh render after the edit");
  });

  test("text an input method composes while the editor's code is held back goes in among the keys, in order", async () => {
    const files = { "/p/a.md": { text: "# А\n\nтекст\n" } };
    // The steps of an input method as the browser's own composition takes them: each key the
    // method takes comes as "Process", the text under composition is set, then committed (or
    // emptied: given up).
    const compose = async (cdp, steps, commit, start = null) => {
      if (start) await cdp.send("Input.dispatchKeyEvent", { type: "rawKeyDown", windowsVirtualKeyCode: 229, ...start });
      for (const text of steps) {
        await cdp.send("Input.dispatchKeyEvent", { type: "rawKeyDown", key: "Process", code: "KeyN", windowsVirtualKeyCode: 229 });
        await cdp.send("Input.imeSetComposition", { text, selectionStart: text.length, selectionEnd: text.length });
        await cdp.send("Input.dispatchKeyEvent", { type: "keyUp", key: "Process", code: "KeyN", windowsVirtualKeyCode: 229 });
      }
      if (commit === null) await cdp.send("Input.imeSetComposition", { text: "", selectionStart: 0, selectionEnd: 0 });
      else await cdp.send("Input.insertText", { text: commit });
    };
    const cases = [
      ["keys, a composition, keys", async (page, cdp) => {
        await page.keyboard.type("a");
        await compose(cdp, ["に", "にほ", "にほん"], "日本");
        await page.keyboard.type("b");
      }, "a日本b# А\n\nтекст\n"],
      ["a composition given up, then keys", async (page, cdp) => {
        await page.keyboard.type("a");
        await compose(cdp, ["x"], null);
        await page.keyboard.type("c");
      }, "ac# А\n\nтекст\n"],
      ["two compositions and Backspace between them", async (page, cdp) => {
        await compose(cdp, ["ka"], "か");
        await page.keyboard.type("z");
        await page.keyboard.press("Backspace");
        await compose(cdp, ["na"], "な");
      }, "かな# А\n\nтекст\n"],
      // GTK's own input method starts a composition at Ctrl+Shift+U, a key that comes with its
      // modifiers held and not yet composing.
      ["a composition started by a key with modifiers held", async (page, cdp) => {
        await page.keyboard.type("a");
        await compose(cdp, ["u", "u4e2d"], "中", { key: "Unidentified", code: "KeyU", modifiers: 2 | 8 });
        await page.keyboard.type("b");
      }, "a中b# А\n\nтекст\n"],
      ["text put in without a composition", async (page, cdp) => {
        await page.keyboard.type("a");
        await cdp.send("Input.insertText", { text: "😀" });
        await page.keyboard.type("b");
      }, "a😀b# А\n\nтекст\n"],
    ];
    for (const [name, act, text] of cases) {
      const { page, context, release } = await startWithEditorHeld({ files, pending: ["/p/a.md"] });
      await until(page, () => document.body.dataset.shown === "1");
      const cdp = await context.newCDPSession(page);
      await act(page, cdp);
      assert.equal(await page.evaluate(() => __scpt.editor()), null, name);
      release();
      await until(page, () => document.body.dataset.ready === "1");
      await until(page, (t) => __scpt.editor().text() === t, text).catch(async (e) => {
        assert.equal(await editorText(page), text, name);
        throw e;
      });
      // The page's own field is gone with the keeping, and the editor has the focus.
      const after = await page.evaluate(() => ({ fields: document.querySelectorAll("textarea").length, editor: !!document.activeElement?.closest(".cm-editor") }));
      assert.deepEqual(after, { fields: 0, editor: true }, name);
      await browser.checkClean();
    }
  });

  test("a failed start-up leaves only its text on the page", async () => {
    const { page, problems } = await browser.open({ start: true, fake: { fail: { startup: "настройки недоступны" } } });
    await until(page, () => document.body.textContent === "Не удалось запустить: настройки недоступны");
    assert.equal(await page.evaluate(() => document.body.children.length), 0);
    assert.equal(problems.length, 1);
    problems.length = 0;
  });
});

describe("the quit question", () => {
  test("clean: quits at once", async () => {
    const { page } = await startPage(browser);
    await page.evaluate(() => __fake.emit("confirm-quit"));
    await until(page, () => __fake.state.quit);
  });

  test("unsaved: cancel keeps the window, discard quits, save saves then quits", async () => {
    for (const [choice, quits, saved] of [["cancel", false, false], ["discard", true, false], ["save", true, true]]) {
      const { page } = await startPage(browser, { files: { [PATH]: { text: TEXT } } });
      await openNotes(page);
      await page.keyboard.type("+");
      await page.evaluate(() => __fake.emit("confirm-quit"));
      await until(page, () => !document.getElementById("app-modal").hidden);
      assert.equal((await shown(page)).modal.title, "Сохранить изменения в «notes.md»?");
      await choose(page, choice);
      await pause(page, 50);
      const seen = await page.evaluate((p) => ({ quit: __fake.state.quit, disk: __fake.files[p].text }), PATH);
      assert.deepEqual(seen, { quit: quits, disk: saved ? "+" + TEXT : TEXT }, choice);
      await browser.checkClean();
    }
  });

  test("a close request while a dialog is shown is dropped", async () => {
    const { page } = await startPage(browser, { files: { [PATH]: { text: TEXT } } });
    await openNotes(page);
    await page.keyboard.type("+");
    const asking = withApp(page, (app) => app.newDocument());
    await until(page, () => !document.getElementById("app-modal").hidden);
    await page.evaluate(() => __fake.emit("confirm-quit"));
    await choose(page, "cancel");
    await asking;
    await pause(page, 50);
    assert.equal((await shown(page)).modal, null, "no second question");
    assert.equal(await page.evaluate(() => __fake.state.quit), false);
  });
});

describe("the window's listeners", () => {
  // The fake's renderer shows paragraphs as text; this one answers a paragraph with a link.
  const LINKED = '<p data-sourcepos="1:1-1:20"><a href="other.md">другой</a></p>\n';
  const withLink = (page) => page.evaluate((html) => (__fake.handlers.render = () => html), LINKED);

  test("buttons of the bars keep the focus in the editor; the window's events reach their handlers", async () => {
    const { page } = await startPage(browser, { files: { [PATH]: { text: TEXT } } });
    await withLink(page);
    await openNotes(page);
    const focusKept = [];
    for (const selector of ['#app-format-bar button[data-cmd="bold"]', "#app-btn-save", "#app-st-sync"]) {
      await withApp(page, (app) => app.editor.focus());
      const box = await page.locator(selector).boundingBox();
      await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
      await page.mouse.down();
      focusKept.push(await page.evaluate(() => !!document.activeElement?.closest(".cm-editor")));
      await page.mouse.up();
    }
    assert.deepEqual(focusKept, [true, true, true]);

    const seen = await page.evaluate(async () => {
      const link = document.querySelector("#app-preview a");
      const middle = new MouseEvent("auxclick", { button: 1, bubbles: true, cancelable: true });
      link.dispatchEvent(middle);
      __fake.emit("drag", { state: "enter" });
      const overlay = !document.getElementById("app-drop").hidden;
      __fake.emit("drag", { state: "leave" });
      // The page asks the window whether it is in full screen: wait for the class, within a bound.
      const fullscreen = async (on) => {
        for (const end = performance.now() + 20000; performance.now() < end; await new Promise((r) => setTimeout(r, 5))) {
          if (document.body.classList.contains("fullscreen") === on) break;
        }
        return document.body.classList.contains("fullscreen");
      };
      __fake.resize(true);
      const full = await fullscreen(true);
      __fake.resize(false);
      return { middlePrevented: middle.defaultPrevented, overlay, full, after: await fullscreen(false) };
    });
    assert.deepEqual(seen, { middlePrevented: true, overlay: true, full: true, after: false });
  });
});
