// The sidebar in the real browser: the outline follows the rendered headings, marks the section
// at the top of the visible pane and jumps to a heading in the panes shown; the folder's files
// come from list_folder while their tab shows; the welcome screen lists recent files and forgets
// one on request.
import { after, afterEach, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { keepScreenshot, startBrowser, withApp } from "./support/browser.js";
import { frames, openEditing, syncResumed } from "./support/editor-page.js";
import { startPage } from "./support/started-page.js";

let browser;
before(async () => {
  browser = await startBrowser();
});
afterEach(() => browser.checkClean());
after(() => browser.close());

/** The editing page with the view applied and wired as the start-up does. */
async function openSidebar(options = {}) {
  const settings = { mode: options.mode ?? "split", ...options.settings };
  const opened = await openEditing(browser, { ...options, settings });
  await withApp(opened.page, (app) => {
    app.wireView();
    app.applyView();
  });
  // The mode switch keeps its place in the next frame and pauses synchronisation briefly.
  await frames(opened.page, 2);
  await syncResumed(opened.page);
  return opened;
}

async function render(page) {
  await withApp(page, (app) => app.renderNow());
  await frames(page);
}

const outlineList = (page) =>
  page.evaluate(() =>
    [...document.getElementById("app-outline").children].map((node) => ({
      cls: node.className,
      i: node.dataset.i ?? null,
      title: node.title,
      text: node.textContent,
    })),
  );

const markedIndex = (page) =>
  page.evaluate(() => {
    const on = [...document.getElementById("app-outline").children].filter((n) => n.classList.contains("on"));
    return on.length === 1 ? Number(on[0].dataset.i) : on.length === 0 ? null : "several";
  });

/**
 * The index of the marked outline entry once it is `expected` (the mark follows a scroll after a
 * short quiet time), or whatever is marked when a generous bound has passed.
 */
async function markedAs(page, expected) {
  for (const end = Date.now() + 20000; Date.now() < end; ) {
    if ((await markedIndex(page)) === expected) return expected;
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  return markedIndex(page);
}

/** Waits until the scroll positions of both panes have stayed put for a few frames. */
async function settled(page) {
  await page.evaluate(
    () =>
      new Promise((resolve) => {
        const read = () => `${document.querySelector(".cm-scroller").scrollTop}/${document.getElementById("app-preview-scroll").scrollTop}`;
        let last = read();
        let still = 0;
        const step = () => {
          const now = read();
          still = now === last ? still + 1 : 0;
          last = now;
          if (still >= 10) resolve();
          else requestAnimationFrame(step);
        };
        requestAnimationFrame(step);
      }),
  );
}

describe("outline", () => {
  test("one entry per heading, levels counted from the smallest; raw and details headings are left out", async () => {
    // The renderer's own heading shape: content attribute on the anchor link, which is empty.
    const html = [
      '<h2 data-sourcepos="1:1-1:10" id="u-intro">Intro <em>text</em><a href="#u-intro" aria-label="x" data-heading-content="Intro text" class="anchor"></a></h2>',
      '<p data-sourcepos="3:1-3:5">Words</p>',
      '<h3 data-sourcepos="5:1-5:9" id="u-part">  Part one  </h3>',
      '<h2 id="raw">Raw HTML heading</h2>',
      '<details data-sourcepos="9:1-13:10"><summary>More</summary><h2 data-sourcepos="11:1-11:8" id="u-hidden">Hidden</h2></details>',
      '<h2 data-sourcepos="15:1-15:8" id="u-own" data-heading-content="Own text">Shown text</h2>',
      '<h2 data-sourcepos="17:1-17:3" id="u-empty"><a class="anchor" href="#u-empty" data-heading-content="  "></a>Fallback</h2>',
    ].join("\n");
    const { page } = await openSidebar({ text: "x\n" });
    await page.evaluate((html) => (__fake.handlers.render = () => html), html);
    await render(page);
    assert.deepEqual(await outlineList(page), [
      // The top of the editor is line 1, the first heading's line.
      { cls: "side-item lvl-1 on", i: "0", title: "Intro text", text: "Intro text" },
      { cls: "side-item lvl-2", i: "1", title: "Part one", text: "Part one" },
      { cls: "side-item lvl-1", i: "2", title: "Own text", text: "Own text" },
      { cls: "side-item lvl-1", i: "3", title: "Fallback", text: "Fallback" },
    ]);
    const entries = await withApp(page, (app) => app.ui.outline.map((e) => ({ level: e.level, line: e.line, id: e.id, el: e.el?.id })));
    assert.deepEqual(entries, [
      { level: 2, line: 1, id: "u-intro", el: "u-intro" },
      { level: 3, line: 5, id: "u-part", el: "u-part" },
      { level: 2, line: 15, id: "u-own", el: "u-own" },
      { level: 2, line: 17, id: "u-empty", el: "u-empty" },
    ]);
  });

  test("the outline is rebuilt after each render; without headings it shows the hint", async () => {
    const { page } = await openSidebar({ text: "# One\n\ntext\n" });
    await render(page);
    assert.deepEqual((await outlineList(page)).map((e) => e.text), ["One"]);
    await withApp(page, (app) => app.editor.replaceAll("# One\n\n## Two\n\n###### Six\n"));
    await render(page);
    assert.deepEqual((await outlineList(page)).map((e) => [e.cls, e.text]), [
      ["side-item lvl-1 on", "One"],
      ["side-item lvl-2", "Two"],
      ["side-item lvl-6", "Six"],
    ]);
    await withApp(page, (app) => app.editor.replaceAll("no headings here\n"));
    await render(page);
    assert.deepEqual(await outlineList(page), [
      { cls: "side-empty", i: null, title: "", text: "Заголовков пока нет. Строка, начинающаяся с «# », станет первым." },
    ]);
    assert.deepEqual(await withApp(page, (app) => app.ui.outline), []);
  });

  test("after edits that move, change, add and remove headings the outline is what the new render shows", async () => {
    const h = (level, line, id, text) => `<h${level} data-sourcepos="${line}:1-${line}:9" id="${id}">${text}</h${level}>`;
    const p = (line, text) => `<p data-sourcepos="${line}:1-${line}:5">${text}</p>`;
    // Each render, and the outline it must give as [level, line, id, text].
    const steps = [
      [[h(1, 1, "a", "Alpha"), p(3, "one"), h(2, 5, "b", "Beta"), p(7, "two"), h(2, 9, "c", "Gamma")], [[1, 1, "a", "Alpha"], [2, 5, "b", "Beta"], [2, 9, "c", "Gamma"]]],
      // Two lines typed at the top: every block is kept, only the lines move.
      [[p(1, "new"), h(1, 3, "a", "Alpha"), p(5, "one"), h(2, 7, "b", "Beta"), p(9, "two"), h(2, 11, "c", "Gamma")], [[1, 3, "a", "Alpha"], [2, 7, "b", "Beta"], [2, 11, "c", "Gamma"]]],
      // A heading's text and level change, one is added after it.
      [[p(1, "new"), h(1, 3, "a", "Alpha"), p(5, "one"), h(3, 7, "b2", "Beta two"), h(2, 9, "d", "Delta"), p(11, "two"), h(2, 13, "c", "Gamma")], [[1, 3, "a", "Alpha"], [3, 7, "b2", "Beta two"], [2, 9, "d", "Delta"], [2, 13, "c", "Gamma"]]],
      // The first heading goes; the kept ones move up.
      [[p(1, "new"), p(3, "one"), h(3, 5, "b2", "Beta two"), h(2, 7, "d", "Delta"), p(9, "two"), h(2, 11, "c", "Gamma")], [[3, 5, "b2", "Beta two"], [2, 7, "d", "Delta"], [2, 11, "c", "Gamma"]]],
      // A heading goes into a details block, which the outline leaves out; then comes out again.
      [[p(1, "new"), p(3, "one"), `<details data-sourcepos="5:1-6:9"><summary>s</summary>${h(3, 6, "b2", "Beta two")}</details>`, h(2, 8, "d", "Delta"), p(10, "two"), h(2, 12, "c", "Gamma")], [[2, 8, "d", "Delta"], [2, 12, "c", "Gamma"]]],
      [[p(1, "new"), p(3, "one"), h(3, 5, "b2", "Beta two"), h(2, 7, "d", "Delta"), p(9, "two"), h(2, 11, "c", "Gamma")], [[3, 5, "b2", "Beta two"], [2, 7, "d", "Delta"], [2, 11, "c", "Gamma"]]],
    ];
    const { page } = await openSidebar({ text: "x\n" });
    for (const [i, [blocks, want]] of steps.entries()) {
      await page.evaluate((html) => (__fake.handlers.render = () => html), blocks.join("\n"));
      await render(page);
      const entries = await withApp(page, (app) => app.ui.outline.map((e) => [e.level, e.line, e.id, e.text, e.el.isConnected]));
      assert.deepEqual(entries, want.map((entry) => [...entry, true]), `render ${i}`);
      assert.deepEqual((await outlineList(page)).map((e) => e.text), want.map((entry) => entry[3]), `list after render ${i}`);
    }
  });

  test("a render that only moves the headings keeps the buttons, and a click goes to the new line", async () => {
    const { page } = await openSidebar({ text: "# One\n\n## Two\n", mode: "edit" });
    await render(page);
    await page.evaluate(() => (globalThis.__button = document.querySelector('#app-outline [data-i="1"]')));
    await withApp(page, (app) => app.editor.replaceAll("intro\n\nmore\n\n# One\n\n## Two\n"));
    await render(page);
    assert.equal(await page.evaluate(() => document.querySelector('#app-outline [data-i="1"]') === __button), true);
    await page.locator('#app-outline [data-i="1"]').click();
    assert.equal((await withApp(page, (app) => app.editor.cursorInfo())).line, 7);
  });

  test("the heading at the top of the editor is marked: within half a line above it, not above the first", async () => {
    // Headings on lines 3 and 11, then enough text to scroll.
    const lines = ["intro", "", "## Early", ...Array.from({ length: 7 }, (_, i) => `line ${i + 4}`), "## Late", ...Array.from({ length: 200 }, (_, i) => `more ${i}`)];
    const { page } = await openSidebar({ text: lines.join("\n") + "\n" });
    await render(page);
    // Each place marks another entry than the one before, so a stale mark is never taken.
    const at = async (line, mark) => {
      await withApp(page, (app, line) => app.editor.scrollToLine(line), line);
      await frames(page, 3);
      const marked = await markedAs(page, mark);
      return { top: Math.round((await withApp(page, (app) => app.editor.topLine())) * 10) / 10, marked };
    };
    assert.deepEqual(await at(10.6, 1), { top: 10.6, marked: 1 });
    assert.deepEqual(await at(10.4, 0), { top: 10.4, marked: 0 });
    assert.deepEqual(await at(1, null), { top: 1, marked: null });
    assert.deepEqual(await at(2.6, 0), { top: 2.6, marked: 0 });
  });

  test("the marked entry is scrolled into view within the list only", async () => {
    const text = Array.from({ length: 120 }, (_, i) => `## Heading ${i}\n\ntext ${i}\n`).join("\n");
    const { page } = await openSidebar({ text, viewport: { width: 1280, height: 600 } });
    await render(page);
    await withApp(page, (app) => app.editor.scrollToLine(app.ui.outline[100].line + 0.2));
    await frames(page, 3);
    await page.waitForFunction(() => Number(document.querySelector("#app-outline .on")?.dataset.i) > 90);
    const seen = await withApp(page, (app) => {
      const list = document.getElementById("app-outline");
      const on = list.querySelector(".on");
      const view = list.getBoundingClientRect();
      const box = on.getBoundingClientRect();
      const top = app.editor.topLine();
      return {
        // The heading at the top of the editor, wherever the editor's measuring left it.
        marked: Number(on.dataset.i) === app.ui.outline.findLastIndex((e) => e.line <= top + 0.5) && Number(on.dataset.i) > 90,
        inside: box.top >= view.top - 0.5 && box.bottom <= view.bottom + 0.5,
        listScrolled: list.scrollTop > 0,
        pageScroll: [document.documentElement.scrollTop, document.body.scrollTop, document.getElementById("app-workspace").scrollTop],
      };
    });
    assert.deepEqual(seen, { marked: true, inside: true, listScrolled: true, pageScroll: [0, 0, 0] });
  });

  test("a long outline holds only the entries near its view as elements, and marks, reveals and jumps as a short one", async () => {
    const count = 1500;
    const text = Array.from({ length: count }, (_, i) => `## Heading ${i}\n\ntext ${i}\n`).join("\n");
    const { page } = await openSidebar({ text, viewport: { width: 1280, height: 600 } });
    await render(page);
    const rows = () =>
      page.evaluate(() => {
        const list = document.getElementById("app-outline");
        const view = list.getBoundingClientRect();
        const items = [...list.querySelectorAll(".side-item")];
        const inView = items.filter((n) => {
          const box = n.getBoundingClientRect();
          return box.bottom > view.top && box.top < view.bottom;
        });
        return {
          elements: items.length,
          // Every element stands where its row is and says what its entry says.
          placed: items.every((n) => n.textContent === `Heading ${n.dataset.i}` && Math.abs(n.offsetTop - items[0].offsetTop - (n.dataset.i - items[0].dataset.i) * 28) < 0.5),
          inView: inView.map((n) => Number(n.dataset.i)),
          height: list.scrollHeight,
        };
      });
    const first = await rows();
    assert.ok(first.elements > 0 && first.elements < 100, `${first.elements} elements`);
    assert.ok(first.placed);
    assert.equal(first.inView[0], 0);
    assert.ok(first.height >= count * 28, `list ${first.height} px high`);

    // Scrolling the list shows the entries of that place.
    await page.evaluate(() => (document.getElementById("app-outline").scrollTop = 28 * 700));
    await frames(page, 3);
    const scrolled = await rows();
    assert.ok(scrolled.placed);
    assert.ok(scrolled.inView.length > 5 && scrolled.inView.includes(700), scrolled.inView.join());

    // The section at the top of the editor is marked and revealed, far from the rows shown.
    await withApp(page, (app) => app.editor.scrollToLine(app.ui.outline[1200].line + 0.2));
    await frames(page, 3);
    assert.equal(await markedAs(page, 1200), 1200);
    const revealed = await rows();
    assert.ok(revealed.inView.includes(1200), revealed.inView.join());

    // A shown entry jumps to its heading.
    const target = revealed.inView.find((i) => i < 1195);
    await page.locator(`#app-outline [data-i="${target}"]`).click();
    await settled(page);
    const line = await withApp(page, (app, i) => ({ want: app.ui.outline[i].line, top: app.editor.topLine() }), target);
    assert.ok(Math.abs(line.top - line.want) < 1, `top ${line.top}, heading at ${line.want}`);
  });

  const LONG = Array.from({ length: 60 }, (_, i) => (i % 10 === 0 ? `## Section ${i}` : `Paragraph ${i} ` + "word ".repeat(30))).join("\n\n") + "\n";

  const panes = (page) =>
    withApp(page, (app) => ({
      editorTop: app.editor.view.scrollDOM.scrollTop,
      previewTop: app.preview.scroller.scrollTop,
      caret: app.editor.cursorInfo(),
      editorLine: app.editor.topLine(),
    }));

  test("in preview mode a click scrolls only the preview, to 16 px above the heading, then marks it", async () => {
    const { page } = await openSidebar({ text: LONG, mode: "preview" });
    await render(page);
    const before = await panes(page);
    await page.locator('#app-outline [data-i="4"]').click();
    await settled(page);
    const seen = await panes(page);
    const headingTop = await page.evaluate(() => {
      const scroller = document.getElementById("app-preview-scroll");
      const heading = document.getElementById("u-section-40");
      return heading.getBoundingClientRect().top - scroller.getBoundingClientRect().top + scroller.scrollTop;
    });
    assert.ok(Math.abs(seen.previewTop - (headingTop - 16)) <= 1, `preview at ${seen.previewTop}, heading at ${headingTop}`);
    assert.deepEqual([seen.editorTop, seen.caret], [before.editorTop, before.caret]);
    assert.equal(await markedAs(page, 4), 4);
  });

  test("in edit mode a click moves the caret to the heading and scrolls only the editor", async () => {
    const { page } = await openSidebar({ text: LONG, mode: "edit" });
    await render(page);
    await page.locator('#app-outline [data-i="3"]').click();
    await settled(page);
    const seen = await panes(page);
    assert.deepEqual([seen.caret.line, seen.caret.col, seen.caret.selected], [61, 1, 0]);
    assert.ok(Math.abs(seen.editorLine - 61) < 0.05, `editor at line ${seen.editorLine}`);
    assert.equal(seen.previewTop, 0);
    assert.equal(await markedAs(page, 3), 3);
  });

  test("in split mode a click brings the heading to the top of both panes", async () => {
    const { page } = await openSidebar({ text: LONG, mode: "split" });
    await render(page);
    await page.locator('#app-outline [data-i="2"]').click();
    await settled(page);
    const seen = await panes(page);
    assert.ok(Math.abs(seen.editorLine - 41) < 0.05, `editor at line ${seen.editorLine}`);
    const previewLine = await withApp(page, (app) => app.preview.topLine());
    assert.ok(previewLine > 40 && previewLine <= 41.05, `preview at line ${previewLine}`);
  });
});

describe("folder files", () => {
  const FILES = {
    "/docs/b.md": { text: "# B\n" },
    "/docs/a.md": { text: "# A\n" },
    "/docs/pic.png": { text: "" },
    "/docs/sub/c.md": { text: "" },
    "/bare/pic.png": { text: "" },
  };

  async function openFiles({ path = "/docs/b.md", dir = "/docs", tab = "files", fail } = {}) {
    const opened = await openSidebar({ fake: { files: FILES, fail }, settings: { sidebarTab: tab } });
    // The start-up's tab was shown before the document; loading one refreshes the list.
    await withApp(opened.page, (app, file) => {
      app.ui.file = { ...app.UNTITLED, ...file };
      return app.refreshFiles();
    }, { path, dir, name: path?.split("/").pop() });
    return opened;
  }

  const fileList = (page) =>
    page.evaluate(() =>
      [...document.getElementById("app-files").children].map((node) =>
        node.tagName === "BUTTON"
          ? { cls: node.className, title: node.title, text: node.textContent, icon: node.querySelector("use")?.getAttribute("href") }
          : { cls: node.className, text: node.textContent },
      ),
    );

  test("the folder's Markdown files in the answer's order, the open one marked", async () => {
    const { page } = await openFiles();
    assert.deepEqual(await fileList(page), [
      { cls: "recent-title", text: "docs" },
      { cls: "side-item", title: "/docs/a.md", text: "a.md", icon: "#i-doc" },
      { cls: "side-item on", title: "/docs/b.md", text: "b.md", icon: "#i-doc" },
    ]);
    // The tab was shown before the document had a folder, so this is the only listing.
    assert.deepEqual(await page.evaluate(() => __fake.callsOf("list_folder")), [{ dir: "/docs" }]);
  });

  test("an untitled document shows the save hint and asks nothing", async () => {
    const { page } = await openFiles({ path: null, dir: "" });
    assert.deepEqual(await fileList(page), [{ cls: "side-empty", text: "Сохраните документ — здесь появятся Markdown-файлы его папки." }]);
    assert.deepEqual(await page.evaluate(() => __fake.callsOf("list_folder")), []);
  });

  test("a folder without Markdown files shows its name and the hint", async () => {
    const { page } = await openFiles({ path: "/bare/new.md", dir: "/bare" });
    assert.deepEqual(await fileList(page), [
      { cls: "recent-title", text: "bare" },
      { cls: "side-empty", text: "В папке нет Markdown-файлов" },
    ]);
  });

  test("a failed listing shows the error text", async () => {
    const { page } = await openFiles({ fail: { list_folder: "нет доступа (os error 13)" } });
    assert.deepEqual(await fileList(page), [{ cls: "side-empty", text: "Папка недоступна: нет доступа (os error 13)" }]);
  });

  test("nothing is listed while the outline tab shows; choosing the files tab lists them", async () => {
    const { page } = await openFiles({ tab: "outline" });
    assert.deepEqual(await page.evaluate(() => __fake.callsOf("list_folder")), []);
    assert.deepEqual(await fileList(page), []);
    await page.locator('.side-tabs button[data-tab="files"]').click();
    await page.waitForFunction(() => document.getElementById("app-files").children.length === 3);
    assert.deepEqual(await page.evaluate(() => __fake.callsOf("list_folder")), [{ dir: "/docs" }]);
  });

  test("an older listing that answers after a newer one is not shown", async () => {
    const { page } = await openFiles();
    await page.evaluate(() => {
      globalThis.__gate = {};
      const slow = new Promise((resolve) => (__gate.open = resolve));
      const list = __fake.handlers.list_folder ?? null;
      __fake.handlers.list_folder = ({ dir }) =>
        dir === "/docs" ? slow.then(() => [{ name: "stale.md", path: "/docs/stale.md" }]) : [{ name: "c.md", path: "/docs/sub/c.md" }];
      return list;
    });
    const done = withApp(page, async (app) => {
      const older = app.refreshFiles();
      app.ui.file = { ...app.ui.file, path: "/docs/sub/c.md", dir: "/docs/sub", name: "c.md" };
      await app.refreshFiles();
      __gate.open();
      await older;
    });
    await done;
    assert.deepEqual(await fileList(page), [
      { cls: "recent-title", text: "sub" },
      { cls: "side-item on", title: "/docs/sub/c.md", text: "c.md", icon: "#i-doc" },
    ]);
  });
});

describe("opening from the lists", () => {
  const FILES = { "/docs/a.md": { text: "# A\n" }, "/docs/b.md": { text: "# B\n\ntext\n" } };

  test("a click on a folder file opens it and marks it in the list", async () => {
    const { page } = await startPage(browser, { files: FILES, settings: { sidebarTab: "files" } });
    await withApp(page, (app) => app.openPath("/docs/a.md"));
    await page.waitForFunction(() => document.querySelector("#app-files .side-item.on")?.title === "/docs/a.md");
    await page.locator('#app-files .side-item[title="/docs/b.md"]').click();
    await page.waitForFunction(() => document.querySelector("#app-files .side-item.on")?.title === "/docs/b.md");
    const seen = await withApp(page, (app) => ({ path: app.ui.file.path, text: app.editor.text() }));
    assert.deepEqual(seen, { path: "/docs/b.md", text: "# B\n\ntext\n" });
    assert.deepEqual(await page.evaluate(() => __fake.callsOf("open_file")), [{ path: "/docs/a.md" }, { path: "/docs/b.md" }]);
  });

  test("a click on a recent entry opens it; a missing one leaves the list", async () => {
    const { page } = await startPage(browser, { files: FILES, settings: { recent: ["/gone/old.md", "/docs/b.md"] } });
    await page.locator('#app-recent li[title="/gone/old.md"]').click();
    await page.waitForFunction(() => __fake.callsOf("forget_recent").length === 1);
    assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll("#app-recent li")].map((li) => li.title)), ["/docs/b.md"]);
    await page.locator('#app-recent li[title="/docs/b.md"]').click();
    await page.waitForFunction(() => !document.body.classList.contains("no-doc"));
    assert.equal(await withApp(page, (app) => app.ui.file.path), "/docs/b.md");
  });
});

describe("recent files", () => {
  const RECENT = Array.from({ length: 12 }, (_, i) => `/home/user/Документы/папка ${i}/заметка ${i}.md`);

  // The welcome screen as the page's own start-up shows it.
  const openWelcome = (recent = RECENT) => startPage(browser, { settings: { recent } });

  const recentList = (page) =>
    page.evaluate(() => ({
      hidden: document.getElementById("app-recent-wrap").hidden,
      items: [...document.getElementById("app-recent").children].map((li) => ({
        tag: li.tagName,
        title: li.title,
        icon: li.querySelector(":scope > svg use")?.getAttribute("href"),
        name: li.querySelector(".r-name").textContent,
        dir: li.querySelector(".r-dir").textContent,
        remove: [li.querySelector("button").className, li.querySelector("button").title, li.querySelector("button use").getAttribute("href")],
      })),
    }));

  test("the first 8 of 12 paths, each with its name, its folder between left-to-right marks and a remove button", async () => {
    const { page } = await openWelcome();
    const seen = await recentList(page);
    assert.equal(seen.hidden, false);
    assert.deepEqual(seen.items.map((i) => i.title), RECENT.slice(0, 8));
    assert.deepEqual(seen.items[2], {
      tag: "LI",
      title: RECENT[2],
      icon: "#i-doc",
      name: "заметка 2.md",
      dir: "\u200e/home/user/Документы/папка 2\u200e",
      remove: ["icon-btn r-x", "Убрать из списка", "#i-x"],
    });
  });

  test("removing an entry forgets it, opens nothing and shows the next path in its place", async () => {
    const { page } = await openWelcome();
    await page.locator("#app-recent li").nth(1).hover();
    await page.locator("#app-recent li").nth(1).locator(".r-x").click();
    const seen = await recentList(page);
    assert.deepEqual(seen.items.map((i) => i.title), [RECENT[0], ...RECENT.slice(2, 9)]);
    assert.deepEqual(await withApp(page, (app) => app.ui.settings.recent), [RECENT[0], ...RECENT.slice(2)]);
    await page.waitForFunction(() => __fake.callsOf("forget_recent").length === 1);
    assert.deepEqual(await page.evaluate(() => __fake.callsOf("forget_recent")), [{ path: RECENT[1] }]);
    assert.deepEqual(await page.evaluate(() => __fake.callsOf("open_file")), []);
  });

  test("a failed forget still leaves the path out of the page's list", async () => {
    const { page } = await openWelcome(RECENT.slice(0, 2));
    await page.evaluate(() => (__fake.fail.forget_recent = "нет прав на запись (файл или папка только для чтения)"));
    await withApp(page, (app, path) => app.forgetRecent(path), RECENT[0]);
    await page.waitForFunction(() => __fake.callsOf("forget_recent").length === 1);
    assert.deepEqual((await recentList(page)).items.map((i) => i.title), [RECENT[1]]);
  });

  test("an empty list hides the recent block; forgetting the last entry hides it too", async () => {
    let { page } = await openWelcome([]);
    assert.deepEqual(await recentList(page), { hidden: true, items: [] });
    ({ page } = await openWelcome(RECENT.slice(0, 1)));
    await withApp(page, (app, path) => app.forgetRecent(path), RECENT[0]);
    assert.deepEqual(await recentList(page), { hidden: true, items: [] });
    assert.equal(await page.locator("#app-recent-wrap").isVisible(), false);
  });

  test("before the settings are loaded the list is empty and hidden", async () => {
    const { page } = await browser.open();
    await withApp(page, (app) => app.renderRecent());
    assert.deepEqual(await recentList(page), { hidden: true, items: [] });
  });
});

describe("screenshots", () => {
  for (const scheme of ["light", "dark"]) {
    test(`the sidebar and the welcome screen's recent files (${scheme})`, async () => {
      const text = "# Заметки о проекте\n\nВступление.\n\n## Цели\n\nТекст.\n\n### Первая\n\nЕщё.\n\n### Вторая\n\n## План\n\n#### Детали\n" + "\nабзац\n".repeat(80);
      const opened = await openEditing(browser, { text });
      const { page } = opened;
      await page.emulateMedia({ colorScheme: scheme });
      await withApp(page, (app) => {
        app.wireView();
        app.applyView();
      });
      await render(page);
      // Past the mode switch's pause of synchronisation, so the preview follows.
      await syncResumed(page);
      await withApp(page, (app) => {
        app.editor.scrollToLine(app.ui.outline[2].line);
        app.updateStatus();
      });
      await frames(page, 3);
      assert.equal(await markedAs(page, 2), 2, "the heading at the top of the editor is marked");
      assert.ok(await withApp(page, (app) => app.preview.scroller.scrollTop > 0), "the preview followed the editor");
      await keepScreenshot(page, `sidebar-outline-${scheme}.png`);
      await withApp(page, (app) => {
        for (const name of ["план.md", "заметки о проекте.md", "очень длинное название файла с заметками за весь год.md", "readme.md"]) {
          __fake.files["/home/user/Документы/" + name] = { text: "" };
        }
        app.ui.file = { ...app.UNTITLED, path: "/home/user/Документы/заметки о проекте.md", name: "заметки о проекте.md", dir: "/home/user/Документы" };
        app.setSideTab("files");
      });
      await page.waitForFunction(() => document.querySelectorAll("#app-files .side-item").length === 4);
      assert.equal(await page.evaluate(() => document.querySelector("#app-files .side-item.on")?.title), "/home/user/Документы/заметки о проекте.md");
      await keepScreenshot(page, `sidebar-files-${scheme}.png`);

      const welcome = await startPage(
        browser,
        { settings: { recent: ["/home/user/Документы/проекты/очень/длинный/путь/к/папке/заметок/2026/план.md", "/home/user/readme.md", "/tmp/черновик.md"] } },
        { colorScheme: scheme },
      );
      await welcome.page.locator("#app-recent li").first().hover();
      assert.deepEqual(await welcome.page.evaluate(() => [...document.querySelectorAll("#app-recent li .r-name")].map((n) => n.textContent)), ["план.md", "readme.md", "черновик.md"]);
      await keepScreenshot(welcome.page, `welcome-recent-${scheme}.png`);
    });
  }
});
