// The window's frame as the user meets it: structure and ids, the icon sprite, the title bar's
// drag regions, how the state classes lay it out, the palettes, and the page's policy.
import { after, afterEach, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { UI_DIR, keepScreenshot, startBrowser, withApp } from "./support/browser.js";
import { pageAssets } from "./support/policy.js";

let browser;
before(async () => {
  browser = await startBrowser();
});
afterEach(() => browser.checkClean());
after(() => browser.close());

const frame = (options) => browser.open(options);

describe("structure", () => {
  test("the body's children come in order with their ids, and the body starts as mode-split no-doc", async () => {
    const { page } = await frame();
    const shape = await page.evaluate(() => ({
      bodyClass: document.body.className,
      children: [...document.body.children].map((node) => `${node.tagName.toLowerCase()}.${node.getAttribute("class") ?? ""}#${node.id}`),
      ids: [...document.querySelectorAll("[id^=app-]")].map((node) => node.id),
      lang: document.documentElement.lang,
      title: document.title,
      head: [...document.head.children].map((node) => node.outerHTML.replace(/\s+/g, " ")),
    }));
    assert.equal(shape.bodyClass, "mode-split no-doc");
    assert.equal(shape.lang, "ru");
    assert.equal(shape.title, "Scriptory");
    assert.deepEqual(shape.head, [
      '<meta charset="utf-8">',
      '<meta name="viewport" content="width=device-width, initial-scale=1">',
      "<title>Scriptory</title>",
      '<link rel="stylesheet" href="app.css">',
      '<link rel="stylesheet" href="markdown.css">',
      '<script type="module" src="app.js"></script>',
    ]);
    assert.deepEqual(shape.children, [
      "svg.#",
      "header.titlebar#",
      "div.banners#app-banners",
      "div.workspace#app-workspace",
      "footer.statusbar#app-status",
      "main.welcome#app-welcome",
      "div.drop-overlay#app-drop",
      "div.toasts#app-toasts",
      "div.modal-back#app-modal",
    ]);
    assert.deepEqual(shape.ids, [
      "app-btn-sidebar", "app-doc-name", "app-dirty", "app-modes", "app-btn-save", "app-btn-theme",
      "app-banners", "app-workspace", "app-sidebar", "app-outline", "app-files", "app-editor-pane",
      "app-format-bar", "app-editor", "app-divider", "app-preview-pane", "app-preview-scroll", "app-preview",
      "app-status", "app-st-pos", "app-st-words", "app-st-sync", "app-st-eol", "app-st-enc",
      "app-welcome", "app-recent-wrap", "app-recent", "app-drop", "app-drop-text", "app-toasts",
      "app-modal", "app-modal-title", "app-modal-text", "app-modal-actions",
    ]);
  });

  test("no inline script or handler anywhere; the only inline style is the sprite's", async () => {
    const { page } = await frame();
    const found = await page.evaluate(() => ({
      inlineScripts: [...document.scripts].filter((s) => !s.src).length,
      handlers: [...document.querySelectorAll("*")].flatMap((node) => [...node.attributes].filter((a) => a.name.startsWith("on")).map((a) => a.name)),
      styled: [...document.querySelectorAll("[style]")].map((node) => `${node.tagName}:${node.getAttribute("style")}`),
      styleElements: document.querySelectorAll("style").length,
    }));
    assert.deepEqual(found, { inlineScripts: 0, handlers: [], styled: ["svg:position:absolute;width:0;height:0"], styleElements: 0 });
  });

  test("the hidden parts start hidden", async () => {
    const { page } = await frame();
    const hidden = await page.evaluate(() => [...document.querySelectorAll("[hidden]")].map((node) => node.id));
    assert.deepEqual(hidden, ["app-dirty", "app-files", "app-recent-wrap", "app-drop", "app-modal"]);
  });

  test("the format bar holds its commands in order with separators and the spacer before find", async () => {
    const { page } = await frame();
    const bar = await page.evaluate(() =>
      [...document.getElementById("app-format-bar").children].map((node) =>
        node.dataset.cmd ? `${node.dataset.cmd}:${node.title}:${node.querySelector("use")?.getAttribute("href") ?? node.textContent}` : node.className,
      ),
    );
    assert.deepEqual(bar, [
      "h1:Заголовок 1:H1", "h2:Заголовок 2:H2", "h3:Заголовок 3:H3", "fmt-sep",
      "bold:Жирный:#i-bold", "italic:Курсив:#i-italic", "strike:Зачёркнутый:#i-strike", "code:Код:#i-code", "link:Ссылка:#i-link", "fmt-sep",
      "ul:Маркированный список:#i-ul", "ol:Нумерованный список:#i-ol", "task:Список задач:#i-task", "quote:Цитата:#i-quote", "fmt-sep",
      "codeblock:Блок кода:#i-codeblock", "table:Таблица:#i-table", "image:Картинка:#i-image", "hr:Разделитель:#i-hr",
      "fmt-grow", "find:Найти и заменить:#i-search",
    ]);
  });

  test("every command element names its command, and every icon reference finds a symbol of the sprite", async () => {
    const { page } = await frame();
    const sprite = await page.evaluate(() => {
      const symbols = [...document.querySelectorAll("body > svg > symbol")];
      const ids = new Set(symbols.map((s) => s.id));
      return {
        count: symbols.length,
        viewBoxes: [...new Set(symbols.map((s) => s.getAttribute("viewBox")))],
        dangling: [...document.querySelectorAll("use")].map((u) => u.getAttribute("href")).filter((h) => !ids.has(h.slice(1))),
        iconClasses: [...document.querySelectorAll("use")].filter((u) => u.parentNode.getAttribute("class") !== "i").length,
        commands: [...document.querySelectorAll("[data-cmd]")].map((node) => node.dataset.cmd),
        ids: [...ids],
      };
    });
    assert.equal(sprite.count, 26);
    assert.deepEqual(sprite.viewBoxes, ["0 0 20 20"]);
    assert.deepEqual(sprite.dangling, []);
    assert.equal(sprite.iconClasses, 0);
    assert.deepEqual(sprite.ids.sort(), [
      "i-auto", "i-bold", "i-check", "i-code", "i-codeblock", "i-copy", "i-doc", "i-hr", "i-image", "i-italic",
      "i-link", "i-moon", "i-new", "i-ol", "i-open", "i-quote", "i-save", "i-search", "i-sidebar", "i-strike",
      "i-sun", "i-sync", "i-table", "i-task", "i-ul", "i-x",
    ]);
    assert.deepEqual(sprite.commands, [
      "sidebar", "mode-edit", "mode-split", "mode-preview", "open", "save", "theme",
      "h1", "h2", "h3", "bold", "italic", "strike", "code", "link", "ul", "ol", "task", "quote",
      "codeblock", "table", "image", "hr", "find", "sync-scroll", "new", "open",
    ]);
  });

  test("drag regions: the title bar's empty parts and the name, never a button or the mode switch", async () => {
    const { page } = await frame();
    const regions = await page.evaluate(() => ({
      marked: [...document.querySelectorAll("[data-drag-region]")].map((node) => node.id || node.className),
      values: [...new Set([...document.querySelectorAll("[data-drag-region]")].map((node) => node.getAttribute("data-drag-region")))],
      inside: [...document.querySelectorAll("[data-drag-region]")].every((node) => node.closest(".titlebar")),
    }));
    assert.deepEqual(regions.marked, ["titlebar", "tb-left", "doc-title", "app-doc-name", "tb-right"]);
    assert.deepEqual(regions.values, [""]);
    assert.equal(regions.inside, true);
  });
});

describe("layout", () => {
  const box = (page, selector) =>
    page.evaluate((s) => {
      const node = document.querySelector(s);
      const r = node.getBoundingClientRect();
      const style = getComputedStyle(node);
      return { x: r.x, y: r.y, width: r.width, height: r.height, display: style.display, visibility: style.visibility };
    }, selector);
  const setBody = (page, cls) => page.evaluate((c) => (document.body.className = c), cls);

  test("with no-doc the welcome screen takes the room; the mode switch and save button keep theirs unseen", async () => {
    const { page } = await frame();
    await page.evaluate(() => document.body.classList.add("platform-other"));
    const welcome = {
      workspace: await box(page, "#app-workspace"),
      status: await box(page, "#app-status"),
      welcome: await box(page, "#app-welcome"),
      modes: await box(page, "#app-modes"),
      save: await box(page, "#app-btn-save"),
      sidebarButton: await box(page, "#app-btn-sidebar"),
      name: await box(page, "#app-doc-name"),
    };
    assert.equal(welcome.workspace.display, "none");
    assert.equal(welcome.status.display, "none");
    assert.equal(welcome.welcome.display, "flex");
    assert.equal(welcome.welcome.y, 48);
    assert.equal(welcome.welcome.height, 820 - 48);
    assert.equal(welcome.modes.visibility, "hidden");
    assert.equal(welcome.save.visibility, "hidden");
    assert.ok(welcome.modes.width > 3 * 88);

    await setBody(page, "mode-split platform-other");
    const open = {
      workspace: await box(page, "#app-workspace"),
      status: await box(page, "#app-status"),
      welcome: await box(page, "#app-welcome"),
      modes: await box(page, "#app-modes"),
      sidebarButton: await box(page, "#app-btn-sidebar"),
      name: await box(page, "#app-doc-name"),
    };
    assert.equal(open.welcome.display, "none");
    assert.equal(open.workspace.y, 48);
    assert.equal(open.workspace.height, 820 - 48 - 28);
    assert.equal(open.status.height, 28);
    assert.equal(open.modes.visibility, "visible");
    assert.deepEqual([open.sidebarButton.x, open.name.x, open.modes.x], [welcome.sidebarButton.x, welcome.name.x, welcome.modes.x]);
    assert.equal(Math.round(open.modes.x + open.modes.width / 2), 640, "the mode switch is centred on the window");
  });

  test("the title bar keeps 84 px for window buttons, 12 px off that platform or in full screen", async () => {
    const { page } = await frame();
    const left = async (cls) => {
      await setBody(page, cls);
      return (await box(page, "#app-btn-sidebar")).x;
    };
    assert.deepEqual([await left("mode-split"), await left("mode-split platform-other"), await left("mode-split fullscreen")], [84, 12, 12]);
  });

  test("view modes size the panes and show the sync button only in split", async () => {
    const { page } = await frame();
    const cases = [
      { cls: "mode-split", editor: true, preview: true, divider: true, sync: true },
      { cls: "mode-edit", editor: true, preview: false, divider: false, sync: false },
      { cls: "mode-preview", editor: false, preview: true, divider: false, sync: false },
    ];
    for (const c of cases) {
      await setBody(page, c.cls);
      await page.evaluate(() => document.getElementById("app-st-sync").classList.add("on"));
      const seen = {
        cls: c.cls,
        editor: (await box(page, "#app-editor-pane")).display !== "none",
        preview: (await box(page, "#app-preview-pane")).display !== "none",
        divider: (await box(page, "#app-divider")).display !== "none",
        sync: (await box(page, "#app-st-sync")).display !== "none",
      };
      assert.deepEqual(seen, c);
    }
    await setBody(page, "mode-split");
    await page.evaluate(() => document.documentElement.style.setProperty("--split", "30%"));
    const [workspace, sidebar, editor] = [await box(page, "#app-workspace"), await box(page, "#app-sidebar"), await box(page, "#app-editor-pane")];
    assert.equal(sidebar.width, 248);
    assert.equal(editor.x, 248);
    // The share is of the room beside the sidebar (the divider's one pixel aside).
    const room = workspace.width - sidebar.width - 1;
    assert.ok(Math.abs(editor.width - 0.3 * room) < 1, `editor ${editor.width} of ${room}`);
  });

  test("a narrow format bar cuts its last buttons and never scrolls, even when Tab walks through it", async () => {
    const { page } = await frame({ viewport: { width: 1000, height: 700 } });
    await setBody(page, "mode-split platform-other");
    await page.focus("#app-btn-sidebar");
    const seen = [];
    for (let i = 0; i < 40; i++) {
      await page.keyboard.press("Tab");
      seen.push(await page.evaluate(() => {
        const bar = document.getElementById("app-format-bar");
        const first = bar.querySelector("button").getBoundingClientRect();
        return { cmd: document.activeElement.dataset.cmd ?? null, scroll: bar.scrollLeft, firstAt: first.x - bar.getBoundingClientRect().x };
      }));
      if (seen.at(-1).cmd === "find") break;
    }
    const inBar = seen.filter((s) => ["h1", "h2", "h3", "bold", "hr", "find"].includes(s.cmd)).map((s) => s.cmd);
    assert.deepEqual(inBar, ["h1", "h2", "h3", "bold", "hr", "find"], "Tab reaches every button of the bar");
    const bar = await box(page, "#app-format-bar");
    assert.ok((await page.evaluate(() => document.getElementById("app-format-bar").scrollWidth)) > bar.width, "the bar is too narrow for its buttons");
    for (const s of seen) assert.deepEqual([s.scroll, s.firstAt], [0, 10], JSON.stringify(s));
  });

  test("a task box in the preview is 1.05 em of the document's font, whatever its size", async () => {
    const { page } = await frame();
    await setBody(page, "mode-split platform-other");
    const seen = await page.evaluate(() => {
      document.getElementById("app-preview").innerHTML =
        '<ul class="contains-task-list"><li class="task-list-item"><input type="checkbox" class="task-list-item-checkbox" checked> сделано</li></ul>';
      const box = document.querySelector("#app-preview .task-list-item-checkbox");
      return ["16px", "26px"].map((size) => {
        document.documentElement.style.setProperty("--preview-font", size);
        return [box.getBoundingClientRect().width, box.getBoundingClientRect().height, 1.05 * parseFloat(getComputedStyle(box.parentElement).fontSize)];
      });
    });
    for (const [width, height, wanted] of seen) assert.ok(Math.abs(width - wanted) < 0.05 && Math.abs(height - wanted) < 0.05, JSON.stringify(seen));
  });

  test("sidebar-hidden slides the sidebar out and the panes take its room", async () => {
    const { page } = await frame();
    await setBody(page, "mode-split sidebar-hidden");
    await page.waitForFunction(() => document.getElementById("app-sidebar").getBoundingClientRect().right <= 0);
    const editor = await box(page, "#app-editor-pane");
    assert.equal(editor.x, 0);
  });

  test("a recent entry's folder is cut at its start, so its last folders stay visible", async () => {
    const { page } = await frame();
    const seen = await withApp(page, (app) => {
      const dir = "/home/user/Документы/проекты/очень/длинный/путь/к/папке/заметок/2026";
      const entry = app.el(
        "li",
        {},
        app.icon("doc"),
        app.el("span", { class: "r-name", text: "заметки.md" }),
        app.el("span", { class: "r-dir", text: "\u200e" + dir + "\u200e" }),
        app.el("button", { class: "icon-btn r-x" }, app.icon("x")),
      );
      document.getElementById("app-recent").append(entry);
      document.getElementById("app-recent-wrap").hidden = false;
      const span = entry.querySelector(".r-dir");
      const box = span.getBoundingClientRect();
      const charBox = (offset) => {
        const range = document.createRange();
        range.setStart(span.firstChild, offset);
        range.setEnd(span.firstChild, offset + 1);
        return range.getBoundingClientRect();
      };
      const text = span.firstChild.textContent;
      const first = charBox(1);
      const last = charBox(text.length - 2);
      return { overflowing: span.scrollWidth > span.clientWidth, lastInside: last.right <= box.right + 0.5 && last.left >= box.left, firstCut: first.left < box.left };
    });
    assert.deepEqual(seen, { overflowing: true, lastInside: true, firstCut: true });
  });

  test("the hidden attribute wins over every display rule", async () => {
    const { page } = await frame();
    await setBody(page, "mode-split");
    for (const id of ["app-drop", "app-recent-wrap", "app-modal", "app-st-sync", "app-files"]) {
      await page.evaluate((i) => (document.getElementById(i).hidden = true), id);
      assert.equal((await box(page, "#" + id)).display, "none", id);
    }
  });

  test("the preview uses narrow padding and headings up to 640 px wide and the normal ones from 641 px", async () => {
    const { page } = await frame();
    await setBody(page, "mode-preview sidebar-hidden");
    await page.evaluate(() => {
      document.getElementById("app-preview").innerHTML = "<h1>Заголовок</h1><h2>Раздел</h2><p>Текст</p>";
      document.getElementById("app-sidebar").style.transition = "none";
    });
    const measure = async (width) => {
      await page.evaluate((w) => (document.getElementById("app-preview-scroll").style.width = w + "px"), width);
      return page.evaluate(() => {
        const article = getComputedStyle(document.getElementById("app-preview"));
        const h1 = parseFloat(getComputedStyle(document.querySelector("#app-preview h1")).fontSize);
        const body = parseFloat(article.fontSize);
        return { padding: article.paddingLeft, h1: Math.round((h1 / body) * 100) / 100 };
      });
    };
    const narrow = await measure(640);
    const wide = await measure(641);
    assert.equal(narrow.padding, "28px");
    assert.equal(narrow.h1, 1.7);
    assert.equal(wide.padding, "44px");
  });

  test("printing shows the rendered document, even in edit mode, and none of the window", async () => {
    const { page } = await frame();
    await setBody(page, "mode-edit");
    await page.evaluate(() => (document.getElementById("app-preview").innerHTML = "<p>Напечатано</p>"));
    await page.emulateMedia({ media: "print" });
    const shown = await page.evaluate(() =>
      Object.fromEntries(["titlebar", "banners", "sidebar", "editor-pane", "divider", "statusbar", "welcome", "preview-pane", "preview-scroll"].map((c) => [c, getComputedStyle(document.querySelector("." + c)).display])),
    );
    assert.deepEqual(shown, {
      titlebar: "none", banners: "none", sidebar: "none", "editor-pane": "none", divider: "none", statusbar: "none", welcome: "none",
      "preview-pane": "block", "preview-scroll": "block",
    });
  });

  test("in print the preview grows to hold its whole document, however long", async () => {
    const { page } = await frame();
    await page.evaluate(() => (document.getElementById("app-preview").innerHTML = "<p>Строка документа</p>".repeat(300)));
    await page.emulateMedia({ media: "print" });
    const seen = await page.evaluate(() => ({
      scroller: document.querySelector(".preview-scroll").getBoundingClientRect().height,
      article: document.getElementById("app-preview").getBoundingClientRect().height,
    }));
    assert.ok(seen.article > 3000, `the document is ${seen.article} px tall`);
    assert.ok(seen.scroller >= seen.article, `the scroller is ${seen.scroller} px tall for ${seen.article} px of document`);
  });
});

describe("palettes", () => {
  const colours = (page) =>
    page.evaluate(() => {
      const body = getComputedStyle(document.body);
      return { bg: body.backgroundColor, text: body.color, scheme: getComputedStyle(document.documentElement).colorScheme };
    });
  const LIGHT = { bg: "rgb(244, 245, 247)", text: "rgb(31, 35, 41)" };
  const DARK = { bg: "rgb(16, 17, 20)", text: "rgb(213, 217, 224)" };

  const cases = [
    { system: "light", theme: null, want: LIGHT },
    { system: "dark", theme: null, want: DARK },
    { system: "dark", theme: "light", want: LIGHT },
    { system: "light", theme: "dark", want: DARK },
  ];
  for (const c of cases) {
    test(`system ${c.system}, data-theme ${c.theme ?? "absent"}`, async () => {
      const { page } = await frame({ colorScheme: c.system });
      if (c.theme) await page.evaluate((t) => document.documentElement.setAttribute("data-theme", t), c.theme);
      const seen = await colours(page);
      assert.deepEqual({ bg: seen.bg, text: seen.text }, c.want);
    });
  }

  test("screenshots of the frame in light and dark", async () => {
    for (const scheme of ["light", "dark"]) {
      const { page } = await frame({ colorScheme: scheme });
      await keepScreenshot(page, `frame-welcome-${scheme}.png`);
      await page.evaluate(() => {
        document.body.className = "mode-split platform-other";
        document.getElementById("app-doc-name").textContent = "заметки.md";
        document.getElementById("app-dirty").hidden = false;
        document.querySelector('#app-modes [data-mode="split"]').classList.add("on");
        document.querySelector('.side-tabs [data-tab="outline"]').classList.add("on");
        document.getElementById("app-btn-sidebar").classList.add("on");
        document.getElementById("app-st-sync").classList.add("on");
        document.getElementById("app-st-pos").textContent = "Стр 3, стб 7";
        document.getElementById("app-st-words").textContent = "42 слова";
        document.getElementById("app-st-eol").textContent = "LF";
        document.getElementById("app-st-enc").textContent = "UTF-8";
        document.getElementById("app-preview").innerHTML = "<h1>Заметки</h1><p>Первый абзац.</p>";
        const outline = document.getElementById("app-outline");
        [[1, "Заметки"], [2, "Планы на неделю"], [3, "Понедельник"], [3, "Вторник"], [4, "Утро"], [2, "Итоги"]].forEach(([level, text], i) => {
          const item = document.createElement("button");
          item.className = `side-item lvl-${level}${i === 3 ? " on" : ""}`;
          item.append(Object.assign(document.createElement("span"), { textContent: text }));
          outline.append(item);
        });
      });
      await keepScreenshot(page, `frame-document-${scheme}.png`);
      await page.evaluate(() =>
        import("/app.js").then(({ testing: app }) => {
          app.banner("disk", { text: "Файл «заметки.md» изменён на диске, а у вас есть несохранённые правки.", actions: [{ label: "Оставить мою версию", run() {} }, { label: "Загрузить с диска", primary: true, run() {} }] });
          app.banner("recovery-1-0", { text: "Найдены несохранённые изменения в безымянном документе.", kind: "info", actions: [{ label: "Отбросить", run() {} }, { label: "Восстановить", primary: true, run() {} }] });
          app.toast("Сохранено");
          app.toast("нет прав на запись (файл или папка только для чтения)", "error");
          app.modal({ title: "Сохранить изменения?", text: "В документе «заметки.md» есть несохранённые изменения.", buttons: [{ id: "discard", label: "Не сохранять", kind: "danger" }, { spacer: true }, { id: "cancel", label: "Отмена" }, { id: "save", label: "Сохранить", kind: "primary" }] });
        }),
      );
      await keepScreenshot(page, `frame-notices-${scheme}.png`);
      const { bg } = await colours(page);
      assert.equal(bg, scheme === "light" ? LIGHT.bg : DARK.bg);
    }
  });
});

describe("editor in the frame", () => {
  const SAMPLE = [
    "---",
    "title: Заметки",
    "---",
    "# Заметки",
    "",
    "Текст с **жирным**, *курсивом*, ~~зачёркнутым~~, `кодом` и [ссылкой](https://example.org).",
    "",
    "## Список",
    "",
    "- первый пункт",
    "- [ ] задача",
    "",
    "> цитата",
    "",
    "```js",
    "const answer = 42; // ответ",
    "function hello(name) { return `привет, ${name}`; }",
    "```",
    "",
  ].join("\n");

  for (const scheme of ["light", "dark"]) {
    test(`tokens take the window's colours and the search panel its look (${scheme})`, async () => {
      const { page } = await frame({ colorScheme: scheme });
      await page.evaluate(async (text) => {
        const { Editor } = await import("/editor.js");
        document.body.className = "mode-split platform-other";
        window.testEditor = new Editor(document.getElementById("app-editor"));
        window.testEditor.load(text);
      }, SAMPLE);
      // The fenced block's language arrives from its chunk a moment later, and the editor may
      // draw its highlighting over more than one frame. The search panel opens after: an editor
      // without focus stops parsing in the background once its time share is spent, which a
      // loaded machine can spend before the language arrives.
      for (const token of [".tk-keyword", ".tk-h1", ".tk-link"]) await page.waitForSelector(`.cm-content ${token}:not(.tk-mark)`);
      await page.evaluate(() => window.testEditor.find(false));
      const seen = await page.evaluate(() => {
        // Markup characters inside a token keep the markup colour; the token text takes its own.
        const colour = (selector) => getComputedStyle(document.querySelector(`${selector}:not(.tk-mark)`)).color;
        const root = getComputedStyle(document.documentElement);
        const probe = document.createElement("span");
        document.body.append(probe);
        const resolved = (name) => {
          probe.style.color = `var(${name})`;
          return getComputedStyle(probe).color;
        };
        const field = document.querySelector(".cm-search [name=search]").getBoundingClientRect();
        const replace = document.querySelector(".cm-search [name=replace]").getBoundingClientRect();
        return {
          heading: [colour(".tk-h1"), resolved("--tk-heading")],
          keyword: [colour(".tk-keyword"), resolved("--tk-keyword")],
          link: [colour(".tk-link"), resolved("--tk-link")],
          field: [field.width, field.height],
          replaceRow: replace.y > field.bottom && replace.x === field.x,
          focused: document.activeElement.name,
          editorFill: document.querySelector("#app-editor > .cm-editor").getBoundingClientRect().height === document.getElementById("app-editor").getBoundingClientRect().height,
          scheme: root.colorScheme,
        };
      });
      await keepScreenshot(page, `frame-editor-${scheme}.png`);
      assert.equal(seen.heading[0], seen.heading[1]);
      assert.equal(seen.keyword[0], seen.keyword[1]);
      assert.equal(seen.link[0], seen.link[1]);
      assert.deepEqual(seen.field, [220, 26]);
      assert.equal(seen.replaceRow, true, "the replace field starts the panel's second row");
      assert.equal(seen.focused, "search");
      assert.equal(seen.editorFill, true);
    });
  }
});

describe("editor list markers", () => {
  test("only a list's markers take the list colour and weight; the items' text keeps its own look", async () => {
    const { page } = await frame();
    await page.evaluate(async () => {
      const { Editor } = await import("/editor.js");
      document.body.className = "mode-split platform-other";
      new Editor(document.getElementById("app-editor")).load("- первый пункт\n1. второй **жирный**\n   - вложенный\n> - в цитате\n");
    });
    await page.waitForSelector(".cm-content .tk-list");
    const seen = await page.evaluate(() => {
      const probe = document.createElement("span");
      document.body.append(probe);
      const resolved = (name) => {
        probe.style.color = `var(${name})`;
        return getComputedStyle(probe).color;
      };
      const looks = [];
      const walker = document.createTreeWalker(document.querySelector(".cm-content"), NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const style = getComputedStyle(node.parentElement);
        if (node.textContent.trim()) looks.push([node.textContent.trim(), style.color, style.fontWeight]);
      }
      return { looks, list: resolved("--tk-list"), text: resolved("--text"), quote: resolved("--tk-quote") };
    });
    const look = (text) => seen.looks.filter(([t]) => t === text).map(([, colour, weight]) => [colour, weight]);
    const marker = [seen.list, "600"];
    assert.deepEqual(look("-"), [marker, marker, marker], JSON.stringify(seen));
    assert.deepEqual(look("1."), [marker]);
    assert.deepEqual(look("первый пункт"), [[seen.text, "400"]]);
    assert.deepEqual(look("второй"), [[seen.text, "400"]]);
    assert.deepEqual(look("вложенный"), [[seen.text, "400"]]);
    assert.deepEqual(look("жирный").map(([, weight]) => weight), ["700"]);
    assert.deepEqual(look("в цитате"), [[seen.quote, "400"]]);
  });
});

describe("policy", () => {
  test("the page comes with the program's policy, one hash per script asset added to script-src", async () => {
    const { response } = await frame();
    const directives = response.headers()["content-security-policy"].split("; ");
    assert.deepEqual(
      directives.map((d) => d.split(" ")[0]),
      ["default-src", "script-src", "style-src", "img-src", "font-src", "connect-src", "object-src", "base-uri", "form-action"],
    );
    const scripts = pageAssets(UI_DIR).filter((path) => path.endsWith(".js"));
    const sources = directives[1].split(" ").slice(1);
    assert.equal(sources[0], "'self'");
    assert.equal(sources.slice(1).filter((s) => /^'sha256-[A-Za-z0-9+/]{43}='$/.test(s)).length, scripts.length);
    assert.equal(directives[5], "connect-src ipc: ipc://localhost");
  });

  test("the page is served with the policy; an inline script does not run, fetching is refused, module loads work", async () => {
    const { page, problems } = await frame();
    const policy = await page.evaluate(async () => {
      const response = await new Promise((resolve) => {
        const xhr = new XMLHttpRequest();
        xhr.open("GET", location.href);
        xhr.onload = () => resolve("loaded");
        xhr.onerror = () => resolve("refused");
        xhr.send();
      });
      const inline = document.createElement("script");
      inline.textContent = "window.__inlineRan = true";
      document.body.append(inline);
      let fetched;
      try {
        await fetch("https://example.org/");
        fetched = "fetched";
      } catch {
        fetched = "refused";
      }
      const module = await import("/vendor/cm/codemirror.js");
      return { xhr: response, inline: window.__inlineRan === true, fetched, module: typeof module.EditorView };
    });
    assert.deepEqual(policy, { xhr: "refused", inline: false, fetched: "refused", module: "function" });
    const kinds = problems.filter((p) => p.startsWith("policy:")).map((p) => p.split(" ")[1]);
    assert.deepEqual(kinds.sort(), ["connect-src", "connect-src", "script-src-elem"]);
    problems.length = 0; // provoked on purpose

  });
});

describe("window dragging with the shell's drag rule", () => {
  // Presses at the middle of an element (or at a point of it) and answers what the shell was asked.
  async function press(page, selector, { double = false, at } = {}) {
    await page.evaluate(() => (window.__ipc.length = 0));
    const box = await page.locator(selector).first().boundingBox();
    const x = box.x + (at?.x ?? box.width / 2);
    const y = box.y + (at?.y ?? box.height / 2);
    if (double) await page.mouse.dblclick(x, y);
    else await page.mouse.click(x, y);
    await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 20)));
    return page.evaluate(() => [...new Set(window.__ipc)]);
  }

  test("the empty title bar and the name move the window; buttons, the mode switch and the dot do not", async () => {
    const { page } = await frame({ shellBridge: true });
    await page.evaluate(() => {
      document.body.className = "mode-split platform-other";
      document.getElementById("app-dirty").hidden = false;
    });
    const cases = [
      { selector: ".titlebar", at: { x: 400, y: 24 }, want: ["window/start_dragging"] },
      { selector: ".tb-right", at: { x: 10, y: 10 }, want: ["window/start_dragging"] },
      { selector: "#app-doc-name", want: ["window/start_dragging"] },
      { selector: "#app-btn-sidebar", want: [] },
      { selector: "#app-btn-save", want: [] },
      { selector: "#app-modes [data-mode=edit]", want: [] },
      { selector: "#app-modes", at: { x: 2, y: 2 }, want: [] },
      { selector: "#app-dirty", want: [] },
    ];
    for (const c of cases) {
      assert.deepEqual({ selector: c.selector, asked: await press(page, c.selector, c) }, { selector: c.selector, asked: c.want });
    }
    assert.ok((await press(page, ".titlebar", { double: true, at: { x: 400, y: 24 } })).includes("window/toggle_maximize"));
    assert.deepEqual(await press(page, "#app-btn-theme", { double: true }), []);
  });
});
