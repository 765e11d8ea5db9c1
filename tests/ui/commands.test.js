// The page's commands in the real browser on the started page: every command button runs its
// command, chords by physical key under any layout, the keys the page owns never reach the
// editor, a shown dialog holds back all but undo, redo and select-all, the chord labels in the
// titles, and every formatting command as one undo step with "input.format".
import { after, afterEach, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { startBrowser } from "./support/browser.js";
import { startPage } from "./support/started-page.js";

let browser;
before(async () => {
  browser = await startBrowser();
});
afterEach(() => browser.checkClean());
after(() => browser.close());

const DOC = "/docs/notes.md";

/**
 * The started page; with `text` the document DOC holding it is open (named at start), its
 * caret at the end. Answers what `browser.open` answers.
 */
async function openPage({ text = null, fake = {}, platform } = {}) {
  const files = text === null ? {} : { [DOC]: { text } };
  return startPage(browser, { files, pending: text === null ? [] : [DOC], ...(platform ? { platform } : {}), ...fake });
}

const editorText = (page) => page.evaluate(() => __scpt.editor().text());
const count = (page) => page.evaluate(() => globalThis.__scptCommands ?? 0);

/** Selects [anchor, head] in the editor and focuses it. */
function select(page, anchor, head = anchor) {
  return page.evaluate(([a, h]) => {
    const editor = __scpt.editor();
    editor.view.dispatch({ selection: { anchor: a, head: h } });
    editor.focus();
  }, [anchor, head]);
}

/**
 * Presses a key through the browser's input pipeline as a layout would send it: `code` is the
 * physical key, `key` the character the layout gives it. Answers when the page has handled it.
 */
async function press(page, code, key, { ctrl = false, alt = false, shift = false, meta = false } = {}) {
  const client = await page.context().newCDPSession(page);
  const modifiers = (alt ? 1 : 0) | (ctrl ? 2 : 0) | (meta ? 4 : 0) | (shift ? 8 : 0);
  const vk = /^Key[A-Z]$/.test(code) ? code.charCodeAt(3) : /^Digit\d$/.test(code) ? code.charCodeAt(5) : 0;
  const base = { modifiers, code, key, windowsVirtualKeyCode: vk, nativeVirtualKeyCode: vk };
  await client.send("Input.dispatchKeyEvent", { type: "rawKeyDown", ...base });
  await client.send("Input.dispatchKeyEvent", { type: "keyUp", ...base });
  await client.detach();
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 0)));
}

// What a command can change, to tell which one ran.
function snapshot(page) {
  return page.evaluate(() => {
    const body = document.body.classList;
    const editor = __scpt.editor();
    return {
      text: editor.text(),
      mode: ["edit", "split", "preview"].find((m) => body.contains("mode-" + m)),
      sidebarHidden: body.contains("sidebar-hidden"),
      theme: __scpt.ui.settings.theme,
      sync: __scpt.ui.settings.syncScroll,
      search: editor.view.dom.querySelector(".cm-search") !== null,
      calls: __fake.calls.map((c) => c.cmd).filter((cmd) => !["render", "set_dirty", "update_draft", "save_settings"].includes(cmd)),
      count: globalThis.__scptCommands ?? 0,
    };
  });
}

describe("command buttons", () => {
  // For every command button: what its click must have changed, from the snapshots before and after.
  const EFFECTS = {
    sidebar: (a, b) => b.sidebarHidden === !a.sidebarHidden,
    "mode-edit": (a, b) => b.mode === "edit",
    "mode-split": (a, b) => b.mode === "split",
    "mode-preview": (a, b) => b.mode === "preview",
    open: (a, b) => b.calls.at(-1) === "open_dialog",
    save: (a, b) => b.calls.at(-1) === "save_file",
    theme: (a, b) => b.theme !== a.theme,
    h1: (a, b) => b.text === "# " + a.text,
    h2: (a, b) => b.text === "## " + a.text,
    h3: (a, b) => b.text === "### " + a.text,
    bold: (a, b) => b.text === a.text + "****",
    italic: (a, b) => b.text === a.text + "**",
    strike: (a, b) => b.text === a.text + "~~~~",
    code: (a, b) => b.text === a.text + "``",
    link: (a, b) => b.text === a.text + "[](url)",
    ul: (a, b) => b.text === "- " + a.text,
    ol: (a, b) => b.text === "1. " + a.text,
    task: (a, b) => b.text === "- [ ] " + a.text,
    quote: (a, b) => b.text === "> " + a.text,
    codeblock: (a, b) => b.text === "```\n" + a.text + "\n```",
    table: (a, b) => b.text.startsWith(a.text + "\n\n| Столбец 1 |"),
    image: (a, b) => b.calls.at(-1) === "pick_image",
    hr: (a, b) => b.text === a.text + "\n\n---\n",
    find: (a, b) => !a.search && b.search,
    "sync-scroll": (a, b) => b.sync === !a.sync,
    new: (a, b) => b.text === "" && b.calls.at(-1) === "unwatch",
  };

  test("every button that names a command runs it, once per click", async () => {
    const { page } = await openPage({ text: "Text", fake: { dialogs: { open_dialog: [null, null], pick_image: [null] } } });
    const buttons = await page.evaluate(() =>
      [...document.querySelectorAll("[data-cmd]")].filter((b) => !b.closest("#app-welcome")).map((b) => b.dataset.cmd),
    );
    assert.deepEqual(buttons.filter((id) => !EFFECTS[id]), [], "every button has an expected effect");
    for (const id of buttons) {
      // Formatting buttons start from the same one-line text with the caret at its end.
      await page.evaluate(() => {
        const editor = __scpt.editor();
        if (editor.text() !== "Text") editor.replaceAll("Text");
        editor.view.dispatch({ selection: { anchor: 4 } });
        if (!document.body.classList.contains("mode-split")) __scpt.run("mode-split");
      });
      const before = await snapshot(page);
      await page.click(`[data-cmd="${id}"]:not(#app-welcome *)`);
      await page.waitForFunction((n) => globalThis.__scptCommands === n + 1, before.count);
      const after = await snapshot(page);
      assert.ok(EFFECTS[id](before, after), `${id}: ${JSON.stringify({ before, after })}`);
    }
  });

  test("the welcome screen's buttons start a new document and open one", async () => {
    const { page } = await openPage({ fake: { dialogs: { open_dialog: [null] } } });
    await page.click("#app-welcome [data-cmd=open]");
    await page.waitForFunction(() => __fake.callsOf("open_dialog").length === 1);
    await page.click("#app-welcome [data-cmd=new]");
    await page.waitForFunction(() => !document.body.classList.contains("no-doc"));
    assert.equal(await count(page), 2);
  });

  test("an element inside the preview's article never runs a command", async () => {
    const { page } = await openPage({ text: "x" });
    const seen = await page.evaluate(async () => {
      const before = globalThis.__scptCommands ?? 0;
      const fake = document.createElement("button");
      fake.dataset.cmd = "mode-edit";
      document.getElementById("app-preview").append(fake);
      fake.click();
      await new Promise((resolve) => setTimeout(resolve, 50));
      return { ran: (globalThis.__scptCommands ?? 0) - before, split: document.body.classList.contains("mode-split") };
    });
    assert.deepEqual(seen, { ran: 0, split: true });
  });

  test("the menu event runs the command it names, and unknown names run nothing", async () => {
    const { page } = await openPage({ text: "x" });
    await page.evaluate(() => {
      __fake.emit("menu", "no-such-command");
      __fake.emit("menu", "toString");
      __fake.emit("menu", "mode-preview");
    });
    await page.waitForFunction(() => document.body.classList.contains("mode-preview"));
    assert.equal(await count(page), 1);
  });
});

describe("chords", () => {
  test("the physical key counts, not the character the layout gives it", async () => {
    const { page } = await openPage({ text: "word" });
    await select(page, 0, 4);
    // The Russian layout gives "и" on the key of B and "с" on the key of C.
    await press(page, "KeyB", "и", { ctrl: true });
    assert.equal(await editorText(page), "**word**");
    // AltGr arrives as Ctrl with Alt: the code block chord.
    await press(page, "KeyC", "с", { ctrl: true, alt: true });
    assert.equal(await editorText(page), "```\n**word**\n```");
    // The Windows key held too changes nothing.
    await select(page, 4, 12);
    await press(page, "KeyB", "и", { ctrl: true, meta: true });
    assert.equal(await editorText(page), "```\nword\n```");
    assert.equal(await count(page), 3);
  });

  test("the page's own chords never reach the editor's bindings; its own keys stay", async () => {
    const { page } = await openPage({ text: "ab ab ab" });
    await select(page, 0, 2);
    // Ctrl+Shift+L would select every match in the editor; here it is the theme.
    await press(page, "KeyL", "L", { ctrl: true, shift: true });
    const seen = await page.evaluate(() => ({ ranges: __scpt.editor().view.state.selection.ranges.length, theme: __scpt.ui.settings.theme }));
    assert.deepEqual(seen, { ranges: 1, theme: "light" });
    // Ctrl+D stays the editor's: the next occurrence joins the selection.
    await press(page, "KeyD", "d", { ctrl: true });
    assert.equal(await page.evaluate(() => __scpt.editor().view.state.selection.ranges.length), 2);
    // Ctrl+F opens the search panel through the page's find command, focus in its field.
    await press(page, "KeyF", "f", { ctrl: true });
    assert.equal(await page.evaluate(() => document.activeElement.name), "search");
    assert.equal(await count(page), 2);
    // Ctrl+A is no chord of the page: nothing runs.
    await select(page, 1);
    await press(page, "KeyA", "a", { ctrl: true });
    assert.equal(await count(page), 2);
  });

  test("Ctrl+Shift+Equal zooms in like Ctrl+Equal; Ctrl+0 resets", async () => {
    const { page } = await openPage({ text: "x" });
    const size = () => page.evaluate(() => __scpt.ui.settings.fontSize);
    await press(page, "Equal", "=", { ctrl: true });
    await press(page, "Equal", "+", { ctrl: true, shift: true });
    assert.equal(await size(), 17);
    await press(page, "Minus", "-", { ctrl: true });
    assert.equal(await size(), 16);
    await press(page, "Digit0", "0", { ctrl: true });
    assert.equal(await size(), 15);
  });

  test("Ctrl+Z undoes in the search field for the field, in the editor for the document", async () => {
    const { page } = await openPage({ text: "start" });
    await select(page, 5);
    // One insertion is one undo step; typed keys could fall into two groups on a slow machine.
    await page.keyboard.insertText(" more");
    await press(page, "KeyF", "f", { ctrl: true });
    await page.keyboard.type("abc");
    await page.keyboard.press("Control+KeyZ");
    const field = await page.evaluate(() => ({ value: document.activeElement.value, text: __scpt.editor().text() }));
    assert.notEqual(field.value, "abc", "the field's own undo took its typing back");
    assert.equal(field.text, "start more");
    await select(page, 10);
    await page.keyboard.press("Control+KeyZ");
    assert.equal(await editorText(page), "start");
    await page.keyboard.press("Control+Shift+KeyZ");
    assert.equal(await editorText(page), "start more");
  });

  test("without the page owning the keys (macOS: the menu does) chords run nothing", async () => {
    const { page } = await openPage({ text: "word", platform: "macos" });
    await select(page, 0, 4);
    await press(page, "KeyB", "b", { meta: true });
    await press(page, "KeyB", "b", { ctrl: true });
    assert.equal(await editorText(page), "word");
    assert.equal(await count(page), 0);
  });
});

describe("while a dialog is shown", () => {
  test("only undo, redo and select-all run; Ctrl+S is held back with its default prevented", async () => {
    const { page } = await openPage({ text: "one" });
    await select(page, 3);
    // One insertion is one undo step; typed keys could fall into two groups on a slow machine.
    await page.keyboard.insertText(" two");
    await page.evaluate(() => {
      globalThis.__prevented = [];
      // Registered after the page's router on the same node: sees the key after it.
      document.addEventListener("keydown", (e) => __prevented.push([e.code, e.defaultPrevented]), true);
      import("/app.js").then(({ testing: app }) => {
        globalThis.__answer = app.modal({ title: "Вопрос", buttons: [{ id: "ok", label: "Да", kind: "primary" }] });
      });
    });
    await page.waitForFunction(() => !document.getElementById("app-modal").hidden);
    const before = await count(page);
    await press(page, "KeyS", "s", { ctrl: true });
    await press(page, "Digit1", "1", { ctrl: true });
    await page.evaluate(() => __scpt.run("bold"));
    assert.equal(await count(page), before, "nothing else ran");
    await press(page, "KeyZ", "z", { ctrl: true });
    assert.equal(await editorText(page), "one");
    await press(page, "KeyZ", "Z", { ctrl: true, shift: true });
    assert.equal(await editorText(page), "one two");
    await page.evaluate(() => __scpt.run("select-all"));
    const seen = await page.evaluate(() => ({
      saves: __fake.callsOf("save_file").length,
      mode: document.body.classList.contains("mode-split"),
      prevented: __prevented.filter(([code]) => code === "KeyS"),
      selected: __scpt.editor().cursorInfo().selected,
    }));
    assert.deepEqual(seen, { saves: 0, mode: true, prevented: [["KeyS", true]], selected: 7 });
    assert.equal(await count(page), before + 3);
  });
});

describe("chord labels", () => {
  test("titles, mode buttons and key hints show the chords of this platform", async () => {
    const { page } = await openPage();
    const seen = await page.evaluate(() => {
      const title = (sel) => document.querySelector(sel).title;
      return {
        bold: title("[data-cmd=bold]"),
        save: title("[data-cmd=save]"),
        sidebar: title("[data-cmd=sidebar]"),
        quote: title("[data-cmd=quote]"),
        hr: title("[data-cmd=hr]"),
        image: title("[data-cmd=image]"),
        sync: title("[data-cmd=sync-scroll]"),
        modes: [...document.querySelectorAll("#app-modes button")].map((b) => b.title),
        kbd: [...document.querySelectorAll("kbd[data-kbd]")].map((k) => k.textContent),
        theme: title("#app-btn-theme"),
      };
    });
    assert.deepEqual(seen, {
      bold: "Жирный (Ctrl+B)",
      save: "Сохранить (Ctrl+S)",
      sidebar: "Боковая панель (Ctrl+\\)",
      quote: "Цитата (Ctrl+Shift+.)",
      hr: "Разделитель",
      image: "Картинка",
      sync: "Синхронная прокрутка редактора и просмотра",
      modes: ["Ctrl+1", "Ctrl+2", "Ctrl+3"],
      kbd: ["Ctrl+N", "Ctrl+O"],
      theme: "Тема: как в системе (Ctrl+Shift+L)",
    });
  });

  test("on macOS the labels are the menu's symbols", async () => {
    const { page } = await openPage({ platform: "macos" });
    const seen = await page.evaluate(() => [
      document.querySelector("[data-cmd=find]").title,
      document.querySelector("kbd[data-kbd=new]").textContent,
      document.querySelector("#app-modes button").title,
    ]);
    assert.deepEqual(seen, ["Найти и заменить (⌘F)", "⌘N", "⌘1"]);
  });
});

describe("runner", () => {
  test("a failing command shows its text for 4000 ms and is still counted", async () => {
    const { page, problems } = await openPage({ fake: { fail: { close_window: "окно занято" } } });
    // Past the 2600 ms of an ordinary toast it is still shown: told by a 3000 ms timer of the page
    // set as the toast appears, so a busy machine delays it no less than the toast's own.
    const { toast, later } = await page.evaluate(async () => {
      await __scpt.run("close");
      const toast = [...document.querySelectorAll("#app-toasts .toast.error")].map((t) => t.textContent);
      const later = await new Promise((resolve) => setTimeout(() => resolve(document.querySelectorAll("#app-toasts .toast.error:not(.out)").length), 3000));
      return { toast, later };
    });
    assert.deepEqual(toast, ["окно занято"]);
    assert.equal(await count(page), 1);
    assert.equal(later, 1, "still shown before 4000 ms");
    await page.waitForFunction(() => document.querySelector("#app-toasts .toast.error.out") !== null);
    assert.equal(problems.length, 1, "the failure went to the console");
    assert.match(problems[0], /command close окно занято/);
    problems.length = 0;
  });

  test("without a document, editing and mode commands do nothing and show nothing", async () => {
    const { page } = await openPage();
    const seen = await page.evaluate(async () => {
      for (const id of ["bold", "h1", "table", "find", "mode-edit", "mode-preview", "save", "undo", "select-all"]) await __scpt.run(id);
      return {
        count: globalThis.__scptCommands,
        welcome: document.body.classList.contains("no-doc"),
        mode: document.body.classList.contains("mode-split"),
        toasts: document.querySelectorAll("#app-toasts .toast").length,
        calls: __fake.calls.map((c) => c.cmd).filter((cmd) => cmd !== "save_settings"),
      };
    });
    assert.deepEqual(seen, { count: 9, welcome: true, mode: true, toasts: 0, calls: ["startup", "take_pending"] });
  });

  test("a formatting command in the preview-only mode shows the editor first", async () => {
    const { page } = await openPage({ text: "title", fake: { settings: { mode: "preview" } } });
    await page.evaluate(() => __scpt.run("h2"));
    const seen = await page.evaluate(() => ({
      split: document.body.classList.contains("mode-split"),
      saved: __scpt.ui.settings.mode,
      text: __scpt.editor().text(),
      focused: __scpt.editor().view.hasFocus,
    }));
    assert.deepEqual(seen, { split: true, saved: "split", text: "## title", focused: true });
  });

  test("the theme command goes auto, light, dark and back to auto", async () => {
    const { page } = await openPage({ fake: { settings: { theme: "dark" } } });
    const themes = await page.evaluate(async () => {
      const seen = [];
      for (let i = 0; i < 3; i++) {
        await __scpt.run("theme");
        seen.push(__scpt.ui.settings.theme);
      }
      return seen;
    });
    assert.deepEqual(themes, ["auto", "light", "dark"]);
  });
});

describe("select-all", () => {
  test("selects the focused field, the preview's document, or the editor's text", async () => {
    const { page } = await openPage({ text: "# Title\n\nSome text" });
    await page.waitForSelector("#app-preview h1");
    await press(page, "KeyF", "f", { ctrl: true });
    await page.keyboard.type("text");
    const field = await page.evaluate(async () => {
      await __scpt.run("select-all");
      const f = document.activeElement;
      return [f.selectionStart, f.selectionEnd, f.value.length];
    });
    assert.deepEqual(field, [0, 4, 4]);
    await page.evaluate(() => __scpt.run("mode-preview"));
    await page.click("#app-preview h1");
    const article = await page.evaluate(async () => {
      await __scpt.run("select-all");
      return document.getSelection().toString().replace(/\s+/g, " ").trim();
    });
    assert.equal(article, "Title Some text");
    await page.evaluate(() => __scpt.run("mode-split"));
    // Beside the editor: the preview's document when the page selection lies in it.
    await page.evaluate(() => document.getSelection().removeAllRanges());
    await page.click("#app-preview p");
    const beside = await page.evaluate(async () => {
      await __scpt.run("select-all");
      return [document.getSelection().toString().replace(/\s+/g, " ").trim(), __scpt.editor().cursorInfo().selected];
    });
    assert.deepEqual(beside, ["Title Some text", 0]);
    const editor = await page.evaluate(async () => {
      __scpt.editor().focus();
      await __scpt.run("select-all");
      return [__scpt.editor().cursorInfo().selected, __scpt.editor().view.hasFocus];
    });
    assert.deepEqual(editor, [18, true]);
  });
});

describe("formatting commands", () => {
  // Each from the text "ab cd" with "cd" selected: the text after it.
  const FORMATS = [
    ["bold", "ab **cd**"],
    ["italic", "ab *cd*"],
    ["strike", "ab ~~cd~~"],
    ["code", "ab `cd`"],
    ["link", "ab [cd](url)"],
    ["h1", "# ab cd"],
    ["h2", "## ab cd"],
    ["h3", "### ab cd"],
    ["paragraph", "ab cd"],
    ["ul", "- ab cd"],
    ["ol", "1. ab cd"],
    ["task", "- [ ] ab cd"],
    ["quote", "> ab cd"],
    ["codeblock", "```\nab cd\n```"],
    ["table", "ab cd\n\n| Столбец 1 | Столбец 2 | Столбец 3 |\n| --- | --- | --- |\n|  |  |  |\n|  |  |  |\n"],
    ["hr", "ab cd\n\n---\n"],
  ];

  test("each is one undo step with the user event input.format", async () => {
    const { page } = await openPage({ text: "ab cd" });
    const results = await page.evaluate(async (ids) => {
      const cm = await import("/vendor/cm/codemirror.js");
      const editor = __scpt.editor();
      const events = [];
      editor.view.dispatch({
        effects: cm.StateEffect.appendConfig.of(
          cm.EditorView.updateListener.of((u) => {
            for (const tr of u.transactions) if (tr.docChanged) events.push(tr.annotation(cm.Transaction.userEvent) ?? null);
          }),
        ),
      });
      const out = [];
      for (const id of ids) {
        editor.view.dispatch({ selection: { anchor: 3, head: 5 } });
        events.length = 0;
        await __scpt.run(id);
        const text = editor.text();
        const seen = events.slice();
        editor.undo();
        out.push([id, text, seen, editor.text()]);
      }
      return out;
    }, FORMATS.map(([id]) => id));
    for (const [id, text, events, undone] of results) {
      const expected = FORMATS.find(([f]) => f === id)[1];
      assert.deepEqual([id, text, events, undone], [id, expected, ["input.format"], "ab cd"]);
    }
  });
});
