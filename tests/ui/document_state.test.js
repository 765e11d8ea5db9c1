// Every view of the document follows each change of its state: the title bar, the unsaved dot,
// the window title, the status bar's labels, the preview and the folder's file list. In the
// real browser against the fake back end.
import { after, afterEach, before, test } from "node:test";
import assert from "node:assert/strict";
import { startBrowser, withApp } from "./support/browser.js";
import { bannerAction, pause, startPage, until } from "./support/started-page.js";

let browser;
before(async () => {
  browser = await startBrowser();
});
afterEach(() => browser.checkClean());
after(() => browser.close());

const A = "/docs/a.md";
const A_TEXT = "# A\n\nпервый\n";
const FILES = { [A]: { text: A_TEXT }, "/docs/b.md": { text: "# B\n" } };

const open = (page, path) => withApp(page, (app, p) => app.openPath(p), path);

// Changes the file in the fake (null deletes it) and tells the page.
function changeOnDisk(page, path, file) {
  return page.evaluate(
    ([p, f]) => {
      if (f === null) delete __fake.files[p];
      else __fake.files[p] = f;
      __fake.emit("file-changed", p);
    },
    [path, file],
  );
}

// What the page shows once the preview holds the editor's text and the listings have answered.
async function views(page) {
  await until(page, () => __scpt.ui.renderedDoc === __scpt.editor().doc);
  await pause(page, 60);
  return page.evaluate(() => {
    const node = (id) => document.getElementById("app-" + id);
    return {
      name: node("doc-name").textContent,
      dot: !node("dirty").hidden,
      windowTitle: __fake.state.title,
      eol: node("st-eol").textContent,
      eolTitle: node("st-eol").title,
      enc: node("st-enc").textContent,
      preview: [...node("preview").children].map((block) => block.textContent),
      renderDir: __fake.callsOf("render").at(-1)?.req.dir ?? null,
      files: [...node("files").children].map((item) => (item.classList.contains("on") ? "* " : "") + item.textContent),
    };
  });
}

const SAVED_EOL = "Концы строк при сохранении";

const CASES = [
  {
    name: "opening a file with CRLF line ends and a mark",
    files: { ...FILES, [A]: { text: A_TEXT, eol: "crlf", bom: true } },
    act: (page) => open(page, A),
    expected: { name: "a.md", dot: false, windowTitle: "a.md", eol: "CRLF", enc: "UTF-8 с BOM", preview: ["A", "первый"], files: ["docs", "* a.md", "b.md"] },
  },
  {
    name: "a clean document reloaded from disk with other line ends and a mark",
    act: async (page) => {
      await open(page, A);
      await views(page);
      await changeOnDisk(page, A, { text: "# A\n\nвторой\n", eol: "crlf", bom: true });
      await until(page, () => __scpt.editor().text().includes("второй"));
    },
    expected: { name: "a.md", dot: false, windowTitle: "a.md", eol: "CRLF", enc: "UTF-8 с BOM", preview: ["A", "второй"] },
  },
  {
    name: "unsaved edits replaced by the disk's text from the banner",
    act: async (page) => {
      await open(page, A);
      await withApp(page, (app) => app.editor.view.dispatch({ changes: { from: app.editor.doc.length, insert: "моё\n" } }));
      await changeOnDisk(page, A, { text: "# A\n\nснаружи\n", eol: "crlf" });
      await until(page, () => document.querySelector('#app-banners [data-banner="disk"]'));
      await bannerAction(page, "disk", "Загрузить с диска");
    },
    expected: { dot: false, windowTitle: "a.md", eol: "CRLF", preview: ["A", "снаружи"] },
  },
  {
    name: "saving a file that had mixed line ends",
    files: { "/docs/m.md": { text: "# M\n", eol: "crlf", mixed: true } },
    act: async (page) => {
      await open(page, "/docs/m.md");
      await withApp(page, (app) => app.editor.view.dispatch({ changes: { from: app.editor.doc.length, insert: "ещё\n" } }));
      await withApp(page, (app) => app.save());
    },
    expected: { name: "m.md", dot: false, windowTitle: "m.md", eol: "CRLF", eolTitle: SAVED_EOL, preview: ["M", "ещё"] },
  },
  {
    name: "saving under a new name in another folder",
    files: { ...FILES, "/other/x.md": { text: "# X\n" } },
    dialogs: { save_dialog: ["/other/c.md"] },
    act: async (page) => {
      await open(page, A);
      await views(page);
      await withApp(page, (app) => app.saveAs());
    },
    expected: { name: "c.md", dot: false, windowTitle: "c.md", preview: ["A", "первый"], renderDir: "/other", files: ["other", "* c.md", "x.md"] },
  },
  {
    name: "restoring a draft over its file",
    recovery: [{ id: "300-1", draft: { path: A, text: "# A\n\nиз черновика\n", eol: "crlf", bom: true, diskHash: null, savedAt: 300 }, diskChanged: false }],
    act: async (page) => {
      await bannerAction(page, "recovery-300-1", "Восстановить");
      await until(page, () => __fake.callsOf("discard_draft").length === 1);
    },
    expected: { name: "a.md", dot: true, windowTitle: "a.md — изменён", eol: "CRLF", enc: "UTF-8 с BOM", preview: ["A", "из черновика"], files: ["docs", "* a.md", "b.md"] },
  },
  {
    name: "the file deleted on disk",
    act: async (page) => {
      await open(page, A);
      await views(page);
      await changeOnDisk(page, A, null);
      await until(page, () => __scpt.ui.diskGone);
    },
    expected: { name: "a.md", dot: true, windowTitle: "a.md — изменён", preview: ["A", "первый"] },
  },
  {
    name: "a new document after a file",
    act: async (page) => {
      await open(page, A);
      await views(page);
      await withApp(page, (app) => app.newDocument());
    },
    expected: {
      name: "Без названия",
      dot: false,
      windowTitle: "Без названия",
      eol: "LF",
      eolTitle: SAVED_EOL,
      enc: "UTF-8",
      preview: [],
      renderDir: null,
      files: ["Сохраните документ — здесь появятся Markdown-файлы его папки."],
    },
  },
];

for (const { name, files = FILES, dialogs = {}, recovery = [], act, expected } of CASES) {
  test(`every view follows: ${name}`, async () => {
    const { page } = await startPage(browser, { files, dialogs, recovery, settings: { sidebarTab: "files" } });
    await act(page);
    const seen = await views(page);
    const compared = Object.fromEntries(Object.keys(expected).map((key) => [key, seen[key]]));
    assert.deepEqual(compared, expected);
    // The window title is a call to the shell each time: it is set only when it changes.
    const titles = await page.evaluate(() => __fake.state.titles);
    assert.ok(titles.every((title, i) => i === 0 || title !== titles[i - 1]), `titles set: ${JSON.stringify(titles)}`);
  });
}
