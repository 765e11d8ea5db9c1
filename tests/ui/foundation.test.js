// The controller's foundation in the real browser against the fake back end: the bridge,
// element helpers, toasts, the modal queue and banners.
import { after, afterEach, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { startBrowser, withApp } from "./support/browser.js";

let browser;
before(async () => {
  browser = await startBrowser();
});
afterEach(() => browser.checkClean());
after(() => browser.close());

describe("bridge", () => {
  test("call hands name and arguments over unchanged and resolves with the answer", async () => {
    const { page } = await browser.open({ fake: { files: { "/docs/a.md": { text: "# A\n", eol: "crlf" } } } });
    const seen = await withApp(page, async (app) => {
      // The page's own start-up call waits in the fake; only the test's calls count here.
      const before = __fake.calls.length;
      const file = await app.call("open_file", { path: "/docs/a.md" });
      const pending = await app.call("take_pending");
      return { file, pending, calls: __fake.calls.slice(before) };
    });
    assert.deepEqual(seen.file, { path: "/docs/a.md", name: "a.md", dir: "/docs", text: "# A\n", eol: "crlf", mixed: false, bom: false, hash: "d978317c9108276d" });
    assert.deepEqual(seen.pending, []);
    assert.deepEqual(seen.calls, [
      { cmd: "open_file", args: { path: "/docs/a.md" } },
      { cmd: "take_pending" },
    ]);
  });

  test("call rejects with the back end's own text, and errText shows it unchanged", async () => {
    const { page } = await browser.open({ fake: { fail: { save_file: "нет прав на запись (файл или папка только для чтения)" } } });
    const seen = await withApp(page, async (app) => {
      const texts = [];
      for (const [cmd, args] of [
        ["open_file", { path: "/nowhere.md" }],
        ["save_file", { path: "/a.md", text: "x", eol: "lf", bom: false }],
        ["discard_draft", { id: "../x" }],
      ]) {
        try {
          await app.call(cmd, args);
          texts.push("resolved");
        } catch (e) {
          texts.push([typeof e, app.errText(e)]);
        }
      }
      return texts;
    });
    assert.deepEqual(seen, [
      ["string", "файл не найден"],
      ["string", "нет прав на запись (файл или папка только для чтения)"],
      ["string", "неверный черновик"],
    ]);
  });

  test("errText for the shapes it meets", async () => {
    const { page } = await browser.open();
    const texts = await withApp(page, (app) => [
      app.errText("файл не найден"),
      app.errText(new Error("сломалось")),
      app.errText({ message: 42 }),
      app.errText({ message: null, toString: () => "запись" }),
      app.errText(null),
      app.errText(undefined),
      app.errText(7),
      app.errText(""),
    ]);
    assert.deepEqual(texts, ["файл не найден", "сломалось", "42", "запись", "null", "undefined", "7", ""]);
  });

  test("listen delivers each of the five events with its payload, in order, until unlistened", async () => {
    const { page } = await browser.open();
    const seen = await withApp(page, async (app) => {
      const got = [];
      const stops = [];
      for (const name of ["open-pending", "confirm-quit", "drag", "file-changed", "menu"]) {
        stops.push(await app.listen(name, (e) => got.push([name, e.payload])));
      }
      __fake.emit("open-pending");
      __fake.emit("drag", { state: "over", x: 10, y: 20 });
      __fake.emit("file-changed", "/docs/a.md");
      __fake.emit("confirm-quit");
      __fake.emit("menu", "save");
      __fake.emit("drag", { state: "drop", paths: ["/a.md"], x: 1, y: 2 });
      for (const stop of stops) stop();
      __fake.emit("file-changed", "/docs/b.md");
      return got;
    });
    assert.deepEqual(seen, [
      ["open-pending", null],
      ["drag", { state: "over", x: 10, y: 20 }],
      ["file-changed", "/docs/a.md"],
      ["confirm-quit", null],
      ["menu", "save"],
      ["drag", { state: "drop", paths: ["/a.md"], x: 1, y: 2 }],
    ]);
  });
});

test("appWindow is the shell's window: title, theme, full-screen query and resize notices", async () => {
  const { page } = await browser.open();
  const seen = await withApp(page, async (app) => {
    await app.appWindow.setTitle("заметки.md — Scriptory");
    await app.appWindow.setTheme("dark");
    const sizes = [];
    await app.appWindow.onResized((e) => sizes.push(e.payload));
    __fake.resize(true, 1600, 1000);
    return { title: __fake.state.title, theme: __fake.state.theme, fullscreen: await app.appWindow.isFullscreen(), sizes };
  });
  assert.deepEqual(seen, { title: "заметки.md — Scriptory", theme: "dark", fullscreen: true, sizes: [{ width: 1600, height: 1000 }] });
});

describe("elements", () => {
  test("$ finds the frame's elements by their short names", async () => {
    const { page } = await browser.open();
    const ids = await withApp(page, (app) => ["modal", "st-pos", "preview-scroll", "nothing"].map((n) => app.$(n)?.id ?? null));
    assert.deepEqual(ids, ["app-modal", "app-st-pos", "app-preview-scroll", null]);
  });

  test("el sets class, text, listeners and attributes in order and leaves out falsy children", async () => {
    const { page } = await browser.open();
    const seen = await withApp(page, (app) => {
      let clicks = 0;
      const node = app.el(
        "button",
        { class: "btn primary", text: "Сохранить", "data-id": "save", title: "Подсказка", onclick: () => clicks++ },
        null,
        app.el("span", { text: " и " }),
        false,
        "ещё",
        undefined,
        "",
      );
      node.click();
      node.click();
      return { html: node.outerHTML, clicks, listenerAttribute: node.hasAttribute("onclick") };
    });
    assert.deepEqual(seen, {
      html: '<button class="btn primary" data-id="save" title="Подсказка">Сохранить<span> и </span>ещё</button>',
      clicks: 2,
      listenerAttribute: false,
    });
  });

  test("icon builds an SVG of class i that uses the sprite's symbol", async () => {
    const { page } = await browser.open();
    const seen = await withApp(page, (app) => {
      const node = app.icon("doc");
      document.body.append(node);
      const box = node.getBoundingClientRect();
      return { ns: node.namespaceURI, useNs: node.firstChild.namespaceURI, html: node.outerHTML, size: [box.width, box.height], stroke: getComputedStyle(node).strokeWidth };
    });
    assert.deepEqual(seen, {
      ns: "http://www.w3.org/2000/svg",
      useNs: "http://www.w3.org/2000/svg",
      html: '<svg class="i"><use href="#i-doc"></use></svg>',
      size: [18, 18],
      stroke: "1.5px",
    });
  });
});

describe("toasts", () => {
  test("a toast shows its icon and text, fades after its time and goes 300 ms later", async () => {
    const { page } = await browser.open();
    // A frozen clock, moved only by the test.
    await page.clock.install({ time: 0 });
    await page.clock.pauseAt(1000);
    await withApp(page, (app) => {
      app.toast("Сохранено");
      app.toast("файл не найден", "error", 4500);
    });
    const stack = () => page.evaluate(() => [...document.querySelectorAll("#app-toasts .toast")].map((t) => `${t.className}|${t.querySelector("use").getAttribute("href")}|${t.querySelector("span").textContent}`));
    assert.deepEqual(await stack(), ["toast |#i-check|Сохранено", "toast error|#i-x|файл не найден"]);
    await page.clock.runFor(2599);
    assert.deepEqual(await stack(), ["toast |#i-check|Сохранено", "toast error|#i-x|файл не найден"]);
    await page.clock.runFor(1);
    assert.deepEqual(await stack(), ["toast out|#i-check|Сохранено", "toast error|#i-x|файл не найден"]);
    await page.clock.runFor(299);
    assert.equal((await stack()).length, 2);
    await page.clock.runFor(1);
    assert.deepEqual(await stack(), ["toast error|#i-x|файл не найден"]);
    await page.clock.runFor(4500 - 2900);
    assert.deepEqual(await stack(), ["toast error out|#i-x|файл не найден"]);
    await page.clock.runFor(300);
    assert.deepEqual(await stack(), []);
  });

  test("any kind but error shows the check icon", async () => {
    const { page } = await browser.open();
    const icons = await withApp(page, (app) => {
      for (const kind of ["", "info", "warning", "error"]) app.toast("текст", kind);
      return [...document.querySelectorAll("#app-toasts use")].map((u) => u.getAttribute("href"));
    });
    assert.deepEqual(icons, ["#i-check", "#i-check", "#i-check", "#i-x"]);
  });
});

describe("modal", () => {
  const SAVE_QUESTION = {
    title: "Сохранить изменения?",
    text: "Документ «а.md» изменён.",
    buttons: [
      { id: "discard", label: "Не сохранять", kind: "danger" },
      { spacer: true },
      { id: "cancel", label: "Отмена" },
      { id: "save", label: "Сохранить", kind: "primary" },
    ],
  };

  const shown = (page) =>
    page.evaluate(() => ({
      open: !document.getElementById("app-modal").hidden,
      title: document.getElementById("app-modal-title").textContent,
      text: document.getElementById("app-modal-text").textContent,
      buttons: [...document.getElementById("app-modal-actions").children].map((b) => (b.tagName === "SPAN" ? `span.${b.className}` : `${b.className}|${b.dataset.id}|${b.textContent}`)),
      focused: document.activeElement?.dataset?.id ?? document.activeElement?.tagName,
    }));

  test("a dialog shows its title, text and buttons and focuses the primary one; a click answers", async () => {
    const { page } = await browser.open();
    await page.evaluate((q) => import("/app.js").then(({ testing: app }) => {
      window.__answer = app.modal(q);
    }), SAVE_QUESTION);
    assert.deepEqual(await shown(page), {
      open: true,
      title: "Сохранить изменения?",
      text: "Документ «а.md» изменён.",
      buttons: ["btn danger|discard|Не сохранять", "span.spacer", "btn |cancel|Отмена", "btn primary|save|Сохранить"],
      focused: "save",
    });
    assert.equal(await withApp(page, (app) => app.modalOpen()), true);
    await page.click("#app-modal-actions [data-id=discard]");
    assert.equal(await page.evaluate(() => window.__answer), "discard");
    assert.equal(await withApp(page, (app) => app.modalOpen()), false);
  });

  test("dialogs queue: the second shows only after the first is answered, each promise with its own choice", async () => {
    const { page } = await browser.open();
    await withApp(page, (app) => {
      window.__answers = [];
      app.modal({ title: "Первый", buttons: [{ id: "one", label: "Раз", kind: "primary" }] }).then((id) => __answers.push(["first", id]));
      app.modal({ title: "Второй", buttons: [{ id: "two", label: "Два", kind: "primary" }] }).then((id) => __answers.push(["second", id]));
    });
    assert.equal((await shown(page)).title, "Первый");
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => document.getElementById("app-modal-title").textContent === "Второй");
    assert.deepEqual(await page.evaluate(() => __answers), [["first", "one"]]);
    assert.equal((await shown(page)).open, true);
    await page.keyboard.press("Escape");
    await page.waitForFunction(() => __answers.length === 2);
    assert.deepEqual(await page.evaluate(() => __answers), [["first", "one"], ["second", "cancel"]]);
  });

  test("keys: Escape, Enter on the focused button, Enter elsewhere, no primary, a composition", async () => {
    const { page } = await browser.open();
    const ask = (question) => page.evaluate((q) => import("/app.js").then(({ testing: app }) => {
      window.__answer = app.modal(q);
    }), question);
    const answer = () => page.evaluate(() => window.__answer);

    // Escape answers the cancel id, even when no button carries it.
    await ask({ title: "Ошибка", buttons: [{ id: "ok", label: "OK", kind: "primary" }], cancel: "dismissed" });
    await page.keyboard.press("Escape");
    assert.equal(await answer(), "dismissed");

    // Enter answers the focused button's id.
    await ask(SAVE_QUESTION);
    await page.focus("#app-modal-actions [data-id=cancel]");
    await page.keyboard.press("Enter");
    assert.equal(await answer(), "cancel");

    // Enter with the focus outside the buttons answers the primary button.
    await ask(SAVE_QUESTION);
    await page.evaluate(() => document.activeElement.blur());
    await page.keyboard.press("Enter");
    assert.equal(await answer(), "save");

    // Without a primary button: the first button takes the focus; Enter away from it answers cancel.
    await ask({ title: "Выбор", buttons: [{ id: "a", label: "А" }, { id: "b", label: "Б" }], cancel: "none" });
    assert.equal((await shown(page)).focused, "a");
    await page.evaluate(() => document.activeElement.blur());
    await page.keyboard.press("Enter");
    assert.equal(await answer(), "none");

    // Enter during an input-method composition does nothing.
    await ask(SAVE_QUESTION);
    const composing = await page.evaluate(() => {
      const event = new KeyboardEvent("keydown", { key: "Enter", isComposing: true, bubbles: true, cancelable: true });
      document.activeElement.dispatchEvent(event);
      return { prevented: event.defaultPrevented, open: !document.getElementById("app-modal").hidden };
    });
    assert.deepEqual(composing, { prevented: false, open: true });
    await page.keyboard.press("Escape");
    assert.equal(await answer(), "cancel");
  });

  test("an empty text is not shown; other keys pass; a backdrop click does nothing; the focus goes back", async () => {
    const { page } = await browser.open();
    await page.evaluate(() => {
      const field = document.createElement("textarea");
      field.id = "outside";
      document.body.append(field);
      field.focus();
    });
    await page.evaluate(() => import("/app.js").then(({ testing: app }) => {
      window.__answer = app.modal({ title: "Только заголовок", buttons: [{ id: "ok", label: "OK", kind: "primary" }] });
    }));
    const textDisplay = await page.evaluate(() => getComputedStyle(document.getElementById("app-modal-text")).display);
    assert.equal(textDisplay, "none");
    const passed = await page.evaluate(() => {
      const event = new KeyboardEvent("keydown", { key: "a", bubbles: true, cancelable: true });
      document.activeElement.dispatchEvent(event);
      return event.defaultPrevented;
    });
    assert.equal(passed, false);
    await page.mouse.click(20, 700);
    assert.equal((await shown(page)).open, true);
    await page.keyboard.press("Enter");
    assert.equal(await page.evaluate(() => window.__answer), "ok");
    assert.equal(await page.evaluate(() => document.activeElement.id), "outside");
  });

  test("Tab and Shift+Tab keep the focus on the dialog's buttons; Escape gives it back to the editor", async () => {
    const { page } = await browser.open();
    await page.evaluate(async () => {
      const { Editor } = await import("/editor.js");
      document.body.classList.remove("no-doc");
      const editor = new Editor(document.getElementById("app-editor"));
      editor.load("текст");
      editor.focus();
    });
    await page.evaluate((q) => import("/app.js").then(({ testing: app }) => {
      window.__answer = app.modal(q);
    }), SAVE_QUESTION);
    const visited = [];
    for (const key of ["Tab", "Tab", "Tab", "Tab", "Shift+Tab", "Shift+Tab", "Shift+Tab", "Shift+Tab"]) {
      await page.keyboard.press(key);
      visited.push(await page.evaluate(() => (document.activeElement.closest("#app-modal") ? document.activeElement.dataset.id : document.activeElement.outerHTML.slice(0, 80))));
    }
    assert.deepEqual(visited, ["discard", "cancel", "save", "discard", "save", "cancel", "discard", "save"]);
    await page.keyboard.press("Escape");
    assert.equal(await page.evaluate(() => window.__answer), "cancel");
    assert.equal(await page.evaluate(() => document.activeElement.classList.contains("cm-content")), true, "the editor has the focus again");
  });

  test("a dialog whose showing fails lets the queue go on", async () => {
    const { page } = await browser.open();
    const seen = await withApp(page, async (app) => {
      const broken = app.modal({ title: "Сломанный", buttons: null });
      const next = app.modal({ title: "Следующий", buttons: [{ id: "ok", label: "OK", kind: "primary" }] });
      const failure = await broken.then(() => "answered", (e) => e.constructor.name);
      await new Promise((r) => setTimeout(r, 0));
      const title = document.getElementById("app-modal-title").textContent;
      document.querySelector("#app-modal-actions [data-id=ok]").click();
      return { failure, title, next: await next };
    });
    assert.deepEqual(seen, { failure: "TypeError", title: "Следующий", next: "ok" });
  });
});

describe("banners", () => {
  const stack = (page) =>
    page.evaluate(() =>
      [...document.getElementById("app-banners").children].map((b) => ({
        id: b.dataset.banner,
        cls: b.className,
        text: b.querySelector(".banner-text").textContent,
        buttons: [...b.querySelectorAll("button")].map((x) => `${x.className}|${x.textContent}`),
      })),
    );

  test("banners stack newest last; an id shown again replaces its banner and moves to the end", async () => {
    const { page } = await browser.open();
    await withApp(page, (app) => {
      window.__runs = [];
      app.banner("disk", { text: "Файл изменён на диске.", actions: [{ label: "Оставить мою версию", run: () => __runs.push("keep") }, { label: "Загрузить с диска", primary: true, run: () => __runs.push("load") }] });
      app.banner("recovery-1-0", { text: "Найдены несохранённые изменения.", kind: "info", actions: [{ label: "Восстановить", primary: true, run: () => __runs.push("restore") }] });
    });
    assert.deepEqual(await stack(page), [
      { id: "disk", cls: "banner ", text: "Файл изменён на диске.", buttons: ["btn |Оставить мою версию", "btn primary|Загрузить с диска"] },
      { id: "recovery-1-0", cls: "banner info", text: "Найдены несохранённые изменения.", buttons: ["btn primary|Восстановить"] },
    ]);
    await page.click("[data-banner=disk] button.primary");
    await page.click("[data-banner=recovery-1-0] button");
    assert.deepEqual(await page.evaluate(() => __runs), ["load", "restore"]);
    assert.equal((await stack(page)).length, 2, "actions do not remove their banner by themselves");

    await withApp(page, (app) => app.banner("disk", { text: "Файл удалён." }));
    assert.deepEqual(await stack(page), [
      { id: "recovery-1-0", cls: "banner info", text: "Найдены несохранённые изменения.", buttons: ["btn primary|Восстановить"] },
      { id: "disk", cls: "banner ", text: "Файл удалён.", buttons: [] },
    ]);
  });

  test("dropBanner removes only the banner of that id, and an unknown id changes nothing", async () => {
    const { page } = await browser.open();
    const ids = await withApp(page, (app) => {
      for (const id of ["recovery-1-0", "disk", "recovery-1-1", 'quote"id']) app.banner(id, { text: id });
      app.dropBanner("disk");
      app.dropBanner("absent");
      app.dropBanner('quote"id');
      return [...document.getElementById("app-banners").children].map((b) => b.dataset.banner);
    });
    assert.deepEqual(ids, ["recovery-1-0", "recovery-1-1"]);
  });
});
