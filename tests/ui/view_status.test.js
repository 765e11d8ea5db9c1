// View settings and the status bar in the real browser: each setting is shown where it belongs,
// a burst of changes is saved once, 300 ms after the last, as the whole record; the divider
// follows the pointer within its bounds; the status bar shows the caret at once and the counts
// after the text has been still.
import { after, afterEach, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { keepScreenshot, startBrowser, withApp } from "./support/browser.js";
import { frames, openEditing, syncResumed } from "./support/editor-page.js";

let browser;
before(async () => {
  browser = await startBrowser();
});
afterEach(() => browser.checkClean());
after(() => browser.close());

/** The editing page with the stored view applied and wired, as the start-up leaves it. */
async function openView({ settings = {}, ...options } = {}) {
  const opened = await openEditing(browser, { ...options, settings: { mode: options.mode ?? "split", ...settings } });
  await withApp(opened.page, (app) => {
    app.wireView();
    app.applyView();
    app.updateStatus();
  });
  // The mode switch keeps its place in the next frame and pauses synchronisation briefly.
  await frames(opened.page, 2);
  await syncResumed(opened.page);
  return opened;
}

const saves = (page) => page.evaluate(() => __fake.callsOf("save_settings"));

const view = (page) =>
  page.evaluate(() => {
    const root = document.documentElement;
    const on = (selector) => [...document.querySelectorAll(selector)].filter((n) => n.classList.contains("on")).map((n) => n.dataset.mode ?? n.dataset.tab ?? n.id);
    return {
      theme: root.dataset.theme ?? null,
      body: document.body.className.split(" ").filter((c) => c !== "").sort(),
      modes: on("#app-modes button"),
      tabs: on(".side-tabs button"),
      outlineHidden: document.getElementById("app-outline").hidden,
      filesHidden: document.getElementById("app-files").hidden,
      sidebarButton: document.getElementById("app-btn-sidebar").classList.contains("on"),
      sync: document.getElementById("app-st-sync").classList.contains("on"),
      split: root.style.getPropertyValue("--split"),
      editorFont: root.style.getPropertyValue("--editor-font"),
      previewFont: root.style.getPropertyValue("--preview-font"),
    };
  });

describe("applying the stored view", () => {
  test("every setting shows where it belongs, and nothing is saved", async () => {
    const settings = { theme: "dark", mode: "preview", sidebar: false, sidebarTab: "files", split: 0.35, fontSize: 18, syncScroll: false };
    const { page } = await openView({ settings });
    assert.deepEqual(await view(page), {
      theme: "dark",
      body: ["mode-preview", "sidebar-hidden"],
      modes: ["preview"],
      tabs: ["files"],
      outlineHidden: true,
      filesHidden: false,
      sidebarButton: false,
      sync: false,
      split: "35%",
      editorFont: "18px",
      previewFont: "19px",
    });
    await page.waitForTimeout(400);
    assert.deepEqual(await saves(page), []);
    assert.equal(await page.evaluate(() => __fake.state.theme), "dark");
  });

  test("the font sizes reach the editor's text and, one pixel larger, the rendered document", async () => {
    const { page } = await openView({ text: "# Title\n\nText\n", settings: { fontSize: 20 } });
    await withApp(page, (app) => app.renderNow());
    const sizes = await page.evaluate(() => [
      getComputedStyle(document.querySelector(".cm-content")).fontSize,
      getComputedStyle(document.getElementById("app-preview")).fontSize,
    ]);
    assert.deepEqual(sizes, ["20px", "21px"]);
  });
});

describe("changing the view", () => {
  test("a burst of changes is saved once, 300 ms after the last, with the whole record", async () => {
    const recent = ["/notes/a.md", "/notes/b.md"];
    const { page } = await openView({ settings: { recent } });
    const waited = await withApp(page, async (app) => {
      app.zoom(1);
      app.zoom(1);
      app.setMode("edit");
      app.setSidebar(false);
      app.setSideTab("files");
      app.stepTheme();
      app.setSync(false);
      await new Promise((resolve) => setTimeout(resolve, 150));
      app.zoom(-1);
      const last = performance.now();
      // A timer of 600 ms set now: a busy machine delays it as much as the page's own, and
      // timers run in the order they are due, so it tells "too late" without a clock.
      let lateBy = null;
      setTimeout(() => (lateBy = __fake.callsOf("save_settings").length ? null : performance.now() - last), 600);
      await new Promise((resolve) => {
        const poll = () => (__fake.callsOf("save_settings").length ? resolve() : setTimeout(poll, 2));
        poll();
      });
      return { ms: performance.now() - last, lateBy };
    });
    assert.ok(waited.ms >= 295, `saved ${waited.ms} ms after the last change`);
    assert.equal(waited.lateBy, null, "saved before a 600 ms timer set at the last change ran");
    await page.waitForTimeout(500);
    assert.deepEqual(await saves(page), [
      {
        settings: {
          theme: "light",
          mode: "edit",
          sidebar: false,
          sidebarTab: "files",
          split: 0.5,
          fontSize: 16,
          remoteImages: true,
          syncScroll: false,
          recent,
        },
      },
    ]);
  });

  test("a failed save is ignored and the page keeps its values", async () => {
    const { page } = await openView({ fake: { fail: { save_settings: "нет прав на запись (файл или папка только для чтения)" } } });
    await withApp(page, (app) => app.zoom(1));
    await page.waitForFunction(() => __fake.callsOf("save_settings").length === 1);
    await page.waitForTimeout(50);
    assert.equal((await view(page)).editorFont, "16px");
  });

  test("zoom stays within 11 and 26 px; reset gives 15 px and 16 px for the document", async () => {
    const sizes = async (start, steps) => {
      const { page } = await openView({ settings: { fontSize: start } });
      return withApp(
        page,
        (app, steps) => {
          for (const step of steps) app.zoom(step);
          const root = document.documentElement.style;
          return [app.ui.settings.fontSize, root.getPropertyValue("--editor-font"), root.getPropertyValue("--preview-font")];
        },
        steps,
      );
    };
    assert.deepEqual(await sizes(26, [1]), [26, "26px", "27px"]);
    assert.deepEqual(await sizes(11, [-1]), [11, "11px", "12px"]);
    assert.deepEqual(await sizes(22, [1, 0]), [15, "15px", "16px"]);
    assert.deepEqual(await sizes(15, [1, 1, -1]), [16, "16px", "17px"]);
  });

  test("the theme steps through light, dark and back to auto; button, window and palette follow", async () => {
    const { page } = await openView();
    const chord = await page.evaluate(async () => (await import("/logic.js")).chordLabel?.("theme", false) ?? "");
    const seen = [];
    for (let i = 0; i < 3; i++) {
      seen.push(
        await withApp(page, (app) => {
          app.stepTheme();
          const button = document.getElementById("app-btn-theme");
          return {
            setting: app.ui.settings.theme,
            attribute: document.documentElement.dataset.theme ?? null,
            title: button.title,
            icon: button.querySelector("use").getAttribute("href"),
            bg: getComputedStyle(document.body).backgroundColor,
            window: __fake.state.theme,
          };
        }),
      );
    }
    const label = chord ? ` (${chord})` : "";
    assert.deepEqual(seen, [
      { setting: "light", attribute: "light", title: "Тема: светлая" + label, icon: "#i-sun", bg: "rgb(244, 245, 247)", window: "light" },
      { setting: "dark", attribute: "dark", title: "Тема: тёмная" + label, icon: "#i-moon", bg: "rgb(16, 17, 20)", window: "dark" },
      // The page opens under a light system, so auto shows the light palette.
      { setting: "auto", attribute: null, title: "Тема: как в системе" + label, icon: "#i-auto", bg: "rgb(244, 245, 247)", window: null },
    ]);
    if (chord) assert.equal(seen[2].title.split(chord).length, 2, "the chord label stands in the title once");
  });

  test("a mode switch sets the classes, the buttons and the setting, and keeps the place shown", async () => {
    const text = Array.from({ length: 300 }, (_, i) => `Paragraph ${i} ` + "word ".repeat((i * 7) % 40)).join("\n\n") + "\n";
    const { page } = await openView({ text });
    await withApp(page, (app) => app.renderNow());
    await page.waitForTimeout(200);
    await withApp(page, (app) => app.editor.scrollToLine(201));
    await frames(page, 3);
    await withApp(page, (app) => app.setMode("preview"));
    await frames(page, 3);
    const seen = await withApp(page, (app) => ({ mode: app.ui.settings.mode, line: app.preview.topLine() }));
    assert.equal(seen.mode, "preview");
    assert.ok(Math.abs(seen.line - 201) < 1, `the preview shows line ${seen.line}`);
    const shown = await view(page);
    assert.deepEqual([shown.body, shown.modes], [["mode-preview"], ["preview"]]);
  });

  test("a mode switch without a document changes the classes and the setting and scrolls nothing", async () => {
    const { page } = await openView({ text: "a\n".repeat(500) });
    const seen = await withApp(page, async (app) => {
      app.ui.open = false;
      app.editor.view.scrollDOM.scrollTop = 300;
      const before = app.editor.view.scrollDOM.scrollTop;
      app.setMode("edit");
      await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
      return { before, after: app.editor.view.scrollDOM.scrollTop, mode: app.ui.settings.mode, body: document.body.className };
    });
    assert.deepEqual(seen, { before: seen.before, after: seen.before, mode: "edit", body: "mode-edit" });
    assert.ok(seen.before > 0);
  });

  test("the sidebar hides and shows; its button and the setting follow", async () => {
    const { page } = await openView();
    await withApp(page, (app) => app.toggleSidebar());
    let shown = await view(page);
    assert.deepEqual([shown.body.includes("sidebar-hidden"), shown.sidebarButton], [true, false]);
    await withApp(page, (app) => app.toggleSidebar());
    shown = await view(page);
    assert.deepEqual([shown.body.includes("sidebar-hidden"), shown.sidebarButton], [false, true]);
    assert.equal(await withApp(page, (app) => app.ui.settings.sidebar), true);
  });

  test("a click on a side tab shows its list and saves the choice", async () => {
    const { page } = await openView();
    await page.locator('.side-tabs button[data-tab="files"]').click();
    let shown = await view(page);
    assert.deepEqual([shown.tabs, shown.outlineHidden, shown.filesHidden], [["files"], true, false]);
    await page.locator('.side-tabs button[data-tab="outline"]').click();
    shown = await view(page);
    assert.deepEqual([shown.tabs, shown.outlineHidden, shown.filesHidden], [["outline"], false, true]);
    // Two clicks far apart on a busy machine may each be saved: the last save holds the choice.
    await page.waitForFunction(() => __fake.callsOf("save_settings").at(-1)?.settings.sidebarTab === "outline");
    const tabs = (await saves(page)).map((call) => call.settings.sidebarTab);
    assert.ok(["outline", "files,outline"].includes(tabs.join()), `saved ${tabs}`);
  });

  test("switching synchronisation on brings the preview to the editor's place at once", async () => {
    const text = Array.from({ length: 300 }, (_, i) => `Paragraph ${i} ` + "word ".repeat((i * 7) % 40)).join("\n\n") + "\n";
    const { page } = await openView({ text, settings: { syncScroll: false } });
    await withApp(page, (app) => app.renderNow());
    await page.waitForTimeout(200);
    await withApp(page, (app) => app.editor.scrollToLine(301));
    await frames(page, 3);
    assert.equal(await withApp(page, (app) => app.preview.scroller.scrollTop), 0, "without synchronisation the preview stays");
    await withApp(page, (app) => app.toggleSync());
    await frames(page, 3);
    const seen = await withApp(page, (app) => ({ on: app.ui.settings.syncScroll, editor: app.editor.topLine(), preview: app.preview.topLine() }));
    assert.equal(seen.on, true);
    assert.ok(Math.abs(seen.preview - seen.editor) < 0.5, `editor ${seen.editor}, preview ${seen.preview}`);
    assert.equal((await view(page)).sync, true);
  });
});

describe("divider", () => {
  const geometry = (page) =>
    page.evaluate(() => {
      const box = (id) => document.getElementById(id).getBoundingClientRect();
      return { workspace: box("app-workspace"), editor: box("app-editor-pane"), divider: box("app-divider") };
    });

  async function drag(page, xs, { release = true } = {}) {
    const divider = await page.locator("#app-divider").boundingBox();
    await page.mouse.move(divider.x + divider.width / 2, divider.y + divider.height / 2);
    await page.mouse.down();
    for (const x of xs) await page.mouse.move(x, divider.y + divider.height / 2);
    if (release) await page.mouse.up();
  }

  for (const sidebar of [true, false]) {
    test(`the divider follows the pointer over the room beside the sidebar (sidebar ${sidebar ? "shown" : "hidden"})`, async () => {
      const { page } = await openView({ settings: { sidebar } });
      // The sidebar slides in or out: wait for the workspace to stop moving.
      await page.waitForFunction(() => !document.getAnimations().some((a) => a instanceof CSSTransition && a.playState === "running"));
      const side = sidebar ? 248 : 0;
      const x = side + 0.3 * (1280 - side);
      await drag(page, [600, x]);
      const { editor } = await geometry(page);
      assert.ok(Math.abs(editor.right - x) <= 1.5, `editor ends at ${editor.right}, pointer at ${x}`);
      const split = await withApp(page, (app) => app.ui.settings.split);
      assert.ok(Math.abs(split - 0.3) < 0.002, `split ${split}`);
    });
  }

  test("dragging marks the divider and the body, stops at 0.2 and 0.8, and saves on release", async () => {
    const { page } = await openView();
    await drag(page, [700, 5], { release: false });
    const during = await page.evaluate(() => ({
      divider: document.getElementById("app-divider").classList.contains("drag"),
      resizing: document.body.classList.contains("resizing"),
      cursor: getComputedStyle(document.getElementById("app-status")).cursor,
    }));
    assert.deepEqual(during, { divider: true, resizing: true, cursor: "col-resize" });
    assert.equal(await withApp(page, (app) => app.ui.settings.split), 0.2);
    await page.mouse.move(1275, 400);
    assert.equal(await withApp(page, (app) => app.ui.settings.split), 0.8);
    assert.deepEqual(await saves(page), []);
    await page.mouse.up();
    const afterwards = await page.evaluate(() => [document.getElementById("app-divider").classList.contains("drag"), document.body.classList.contains("resizing")]);
    assert.deepEqual(afterwards, [false, false]);
    await page.waitForFunction(() => __fake.callsOf("save_settings").length === 1);
    assert.equal((await saves(page))[0].settings.split, 0.8);
    assert.equal((await view(page)).split, "80%");
  });

  test("a double click sets the split back to one half", async () => {
    const { page } = await openView({ settings: { split: 0.7 } });
    await page.locator("#app-divider").dblclick();
    assert.equal((await view(page)).split, "50%");
    await page.waitForFunction(() => __fake.callsOf("save_settings").length >= 1);
    const all = await saves(page);
    assert.equal(all[all.length - 1].settings.split, 0.5);
  });
});

describe("status bar", () => {
  const status = (page) =>
    page.evaluate(() => {
      const text = (name) => document.getElementById("app-st-" + name).textContent;
      return { pos: text("pos"), words: text("words"), eol: text("eol"), eolTitle: document.getElementById("app-st-eol").title, enc: text("enc") };
    });

  test("the caret's line and column at once, with the selection and the cursors when there are any", async () => {
    const { page } = await openView({ text: "first\nsecond\nthe third line\n" });
    await withApp(page, (app) => {
      const { EditorSelection } = { EditorSelection: app.editor.view.state.selection.constructor };
      app.editor.view.dispatch({ selection: EditorSelection.cursor(13 + 6) });
    });
    assert.equal((await status(page)).pos, "Стр 3, стлб 7");
    await withApp(page, (app) => {
      const EditorSelection = app.editor.view.state.selection.constructor;
      app.editor.view.dispatch({ selection: EditorSelection.create([EditorSelection.range(0, 2), EditorSelection.range(13, 18)], 1) });
    });
    assert.equal((await status(page)).pos, "Стр 3, стлб 6 · выделено 5 · курсоров 2");
  });

  test("the counts follow typing once the text has been still for a moment", async () => {
    const { page } = await openView({ text: "" });
    await page.waitForFunction(() => document.getElementById("app-st-words").textContent !== "");
    assert.equal((await status(page)).words, "0 слов · 0 символов · 1 мин чтения");
    await page.locator(".cm-content").click();
    await page.keyboard.type("Привет, мир");
    // A slow machine may pause between keys long enough for a count, so the keystroke that must
    // not be counted yet is made and read in one step.
    const [before, right] = await withApp(page, (app) => {
      const words = () => document.getElementById("app-st-words").textContent;
      const shown = words();
      const view = app.editor.view;
      view.dispatch({ changes: { from: view.state.doc.length, insert: "!" }, selection: { anchor: view.state.doc.length + 1 }, userEvent: "input.type" });
      return [shown, words()];
    });
    assert.equal(right, before, "not yet counted right after the keystroke");
    assert.equal((await status(page)).pos, "Стр 1, стлб 13", "the position follows at once");
    await page.waitForFunction((shown) => document.getElementById("app-st-words").textContent !== shown, before);
    assert.equal((await status(page)).words, "2 слова · 12 символов · 1 мин чтения");
  });

  test("line endings and encoding of the document, with the mixed line-endings title", async () => {
    const { page } = await openView({ text: "x\n" });
    const cases = [
      [{ eol: "lf", mixed: false, bom: false }, { eol: "LF", eolTitle: "Концы строк при сохранении", enc: "UTF-8" }],
      [{ eol: "crlf", mixed: true, bom: true }, { eol: "CRLF", eolTitle: "В файле были разные концы строк — при сохранении станут CRLF", enc: "UTF-8 с BOM" }],
      [{ eol: "crlf", mixed: false, bom: false }, { eol: "CRLF", eolTitle: "Концы строк при сохранении", enc: "UTF-8" }],
    ];
    for (const [file, expected] of cases) {
      await withApp(page, (app, file) => {
        Object.assign(app.ui.file, file);
        app.updateStatus();
      }, file);
      const seen = await status(page);
      assert.deepEqual({ eol: seen.eol, eolTitle: seen.eolTitle, enc: seen.enc }, expected, JSON.stringify(file));
    }
  });

  test("without an open document the status bar is left alone", async () => {
    const { page } = await openView({ text: "x\n" });
    // The count asked for while the document was open comes first.
    await page.waitForFunction(() => document.getElementById("app-st-words").textContent !== "");
    await withApp(page, (app) => {
      for (const name of ["pos", "words", "eol", "enc"]) document.getElementById("app-st-" + name).textContent = "";
      app.ui.open = false;
      app.updateStatus();
    });
    await page.waitForTimeout(200);
    assert.deepEqual(await status(page), { pos: "", words: "", eol: "", eolTitle: "Концы строк при сохранении", enc: "" });
  });

  for (const scheme of ["light", "dark"]) {
    test(`screenshot of the status bar and the view (${scheme})`, async () => {
      const text = "# Заметки\n\nПервый абзац с несколькими словами.\n\n## Раздел\n\nЕщё текст.\n";
      const { page } = await openView({ text, settings: { fontSize: 16 }, colorScheme: scheme });
      await page.emulateMedia({ colorScheme: scheme });
      await withApp(page, (app) => {
        app.renderNow();
        app.editor.view.dispatch({ selection: app.editor.view.state.selection.constructor.range(2, 9) });
      });
      await page.waitForFunction(() => document.querySelector("#app-preview h2")?.textContent.includes("Раздел") && document.getElementById("app-st-words").textContent !== "");
      assert.deepEqual(await status(page), { pos: "Стр 1, стлб 10 · выделено 7", words: "9 слов · 70 символов · 1 мин чтения", eol: "LF", eolTitle: "Концы строк при сохранении", enc: "UTF-8" });
      await keepScreenshot(page, `view-status-${scheme}.png`);
    });
  }
});
