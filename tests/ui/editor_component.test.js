// The source editor in the real browser: loading and reloading text, Tab, Markdown-aware Enter
// and Backspace, the keys it leaves to the page, the search panel, the caret report, the
// program's own edits with their user-event names and undo steps, and its look.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { startBrowser } from "./support/browser.js";
import { frames, openComponents } from "./support/editor-page.js";

let browser;
before(async () => {
  browser = await startBrowser();
});
after(() => browser.close());

const LONG = Array.from({ length: 300 }, (_, i) => `Line ${i + 1}`).join("\n");

/** Runs `fn(editor, arg)` in the page; answers its result. */
function inPage(page, fn, arg) {
  return page.evaluate(`(async () => (${fn.toString()})(__t.editor, ${JSON.stringify(arg ?? null)}))()`);
}

/** Sets the selection to the ranges [[anchor, head], ...] and focuses the editor. */
function select(page, ranges) {
  return inPage(page, (editor, ranges) => {
    const Sel = editor.view.state.selection.constructor;
    editor.view.dispatch({ selection: Sel.create(ranges.map(([a, h]) => Sel.range(a, h))) });
    editor.focus();
  }, ranges);
}

describe("loading and reloading", () => {
  test("load gives a fresh history at the top and reports nothing", async () => {
    const { page, problems } = await openComponents(browser, { text: "first", preview: false });
    const seen = await inPage(page, (editor, long) => {
      editor.insertAt("x", 0);
      editor.view.scrollDOM.scrollTop = 400;
      __t.reports.length = 0;
      editor.load(long);
      return {
        undo: editor.undo(),
        top: editor.view.scrollDOM.scrollTop,
        head: editor.view.state.selection.main.head,
        text: editor.text().slice(0, 6),
        reports: __t.reports.filter((r) => r.kind !== "scroll"),
      };
    }, LONG);
    assert.deepEqual(seen, { undo: false, top: 0, head: 0, text: "Line 1", reports: [] });
    assert.deepEqual(problems, []);
  });

  test("replaceAll is one undoable reload that clamps the caret and keeps the scroll", async () => {
    const { page } = await openComponents(browser, { text: LONG, preview: false });
    await select(page, [[2500, 2500], [10, 12]]);
    const seen = await inPage(page, async (editor) => {
      editor.view.scrollDOM.scrollTop = 900;
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      const top = editor.view.scrollDOM.scrollTop;
      const before = editor.doc;
      __t.reports.length = 0;
      editor.replaceAll("short\ntext");
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      const after = {
        ranges: editor.view.state.selection.ranges.map((r) => [r.anchor, r.head]),
        sameTop: editor.view.scrollDOM.scrollTop === Math.min(top, editor.view.scrollDOM.scrollHeight - editor.view.scrollDOM.clientHeight),
        changed: editor.doc !== before,
        reports: __t.reports.filter((r) => r.kind !== "scroll"),
      };
      const undone = editor.undo();
      return { ...after, undone, restored: editor.doc.eq(before) };
    });
    assert.deepEqual(seen.ranges, [[10, 10]], "one cursor at the old main head, clamped to the new length");
    assert.equal(seen.changed, true);
    assert.deepEqual(seen.reports, [{ kind: "change", events: ["reload"] }]);
    assert.equal(seen.undone, true);
    assert.equal(seen.restored, true, "one undo step brings the old text back");
  });

  test("replaceAll keeps the scroll position when the text keeps its length", async () => {
    const { page } = await openComponents(browser, { text: LONG, preview: false });
    const seen = await inPage(page, async (editor, long) => {
      editor.view.scrollDOM.scrollTop = 1200;
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      const top = editor.view.scrollDOM.scrollTop;
      editor.replaceAll(long.replace("Line 2\n", "Lime 2\n"));
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      return { top, after: editor.view.scrollDOM.scrollTop };
    }, LONG);
    assert.ok(seen.top > 1000);
    assert.equal(seen.after, seen.top);
  });
});

describe("keys", () => {
  test("Tab indents list items and line spans, and otherwise types two spaces", async () => {
    const cases = [
      { name: "caret on an indented bullet item", text: "  - item", ranges: [[5, 5]], expected: "    - item" },
      { name: "caret on a numbered item", text: "1) one", ranges: [[0, 0]], expected: "  1) one" },
      { name: "letters selected inside a plain line", text: "abcdef", ranges: [[2, 4]], expected: "ab  ef" },
      { name: "caret in a plain line", text: "ab", ranges: [[1, 1]], expected: "a  b" },
      { name: "a selection over two lines", text: "one\ntwo", ranges: [[1, 5]], expected: "  one\n  two" },
    ];
    const { page } = await openComponents(browser, { preview: false });
    for (const { name, text, ranges, expected } of cases) {
      await inPage(page, (editor, text) => editor.load(text), text);
      await select(page, ranges);
      await page.keyboard.press("Tab");
      assert.equal(await inPage(page, (editor) => editor.text()), expected, name);
    }
    await inPage(page, (editor) => editor.load("    - item"));
    await select(page, [[8, 8]]);
    await page.keyboard.press("Shift+Tab");
    assert.equal(await inPage(page, (editor) => editor.text()), "  - item", "Shift+Tab removes one unit");
  });

  test("Enter continues list and quote markup and Backspace removes it", async () => {
    const { page } = await openComponents(browser, { preview: false });
    const cases = [
      { text: "- a", keys: ["Enter"], expected: "- a\n- " },
      { text: "1. a", keys: ["Enter"], expected: "1. a\n2. " },
      { text: "- [x] done", keys: ["Enter"], expected: "- [x] done\n- [ ] " },
      { text: "> quoted", keys: ["Enter"], expected: "> quoted\n> " },
      { text: "- a", keys: ["Enter", "Backspace"], expected: "- a\n  " },
      { text: "- a", keys: ["Enter", "Backspace", "Backspace"], expected: "- a\n" },
      { text: "plain", keys: ["Enter"], expected: "plain\n" },
    ];
    for (const { text, keys, expected } of cases) {
      await inPage(page, (editor, text) => editor.load(text), text);
      await select(page, [[text.length, text.length]]);
      for (const key of keys) await page.keyboard.press(key);
      assert.equal(await inPage(page, (editor) => editor.text()), expected, `${text} + ${keys}`);
    }
  });

  test("the page's chords are not handled inside the editor; Ctrl+D and Escape are", async () => {
    const { page } = await openComponents(browser, { text: "word one word two word", preview: false });
    await page.evaluate(() => {
      globalThis.__keys = [];
      // Bubble phase on the document: sees whether the editor took the key.
      document.addEventListener("keydown", (e) => __keys.push({ code: e.code, handled: e.defaultPrevented }));
    });
    await select(page, [[0, 4]]);
    for (const chord of ["Control+KeyF", "Control+KeyG", "F3", "Shift+F3", "Control+Shift+KeyG", "Control+Shift+KeyL", "Control+Alt+KeyG", "Control+KeyA"]) {
      await page.keyboard.press(chord);
    }
    const seen = await inPage(page, (editor) => ({
      keys: __keys.filter((k) => !/^(Control|Shift|Alt)/.test(k.code)),
      panels: editor.view.dom.querySelectorAll(".cm-panel").length,
      ranges: editor.view.state.selection.ranges.map((r) => [r.from, r.to]),
    }));
    assert.ok(seen.keys.length >= 8);
    assert.deepEqual(seen.keys.filter((k) => k.handled), [], "no owned chord was taken by the editor");
    assert.equal(seen.panels, 0, "neither the search nor the go-to-line panel opened");

    // The web view's own select-all reaches the editor through a later selection change.
    await frames(page, 3);
    await select(page, [[0, 4]]);
    await page.keyboard.press("Control+KeyD");
    const ranges = await inPage(page, (editor) => editor.view.state.selection.ranges.map((r) => [r.from, r.to]));
    assert.deepEqual(ranges, [[0, 4], [9, 13]], "Ctrl+D selects the next occurrence");

    await inPage(page, (editor) => editor.find(false));
    assert.equal(await inPage(page, (editor) => editor.view.dom.querySelectorAll(".cm-search").length), 1);
    await page.keyboard.press("Escape");
    assert.equal(await inPage(page, (editor) => editor.view.dom.querySelectorAll(".cm-search").length), 0, "Escape closes the panel");
  });
});

describe("search panel", () => {
  test("find focuses and selects the search or the replace field, in Russian", async () => {
    const { page } = await openComponents(browser, { text: "alpha beta alpha", preview: false });
    await select(page, [[0, 5]]);
    const seen = await inPage(page, (editor) => {
      editor.find(false);
      const search = document.activeElement;
      const onSearch = { name: search.name, value: search.value, selected: search.selectionEnd - search.selectionStart };
      editor.find(true);
      const replace = document.activeElement;
      const labels = [...editor.view.dom.querySelectorAll(".cm-search button, .cm-search label")].map((n) => n.textContent.trim());
      return { onSearch, onReplace: replace.name, placeholder: search.placeholder, labels };
    });
    assert.deepEqual(seen.onSearch, { name: "search", value: "alpha", selected: 5 });
    assert.equal(seen.onReplace, "replace");
    assert.equal(seen.placeholder, "Найти");
    for (const label of ["далее", "назад", "все", "регистр", "слово целиком", "рег. выражение", "заменить", "заменить все"]) {
      assert.ok(seen.labels.includes(label), `${label} in ${seen.labels}`);
    }
    await inPage(page, (editor) => editor.find(false));
    await page.keyboard.press("Enter");
    const found = await inPage(page, (editor) => [editor.view.state.selection.main.from, editor.view.state.selection.main.to]);
    assert.deepEqual(found, [11, 16], "Enter in the search field selects the next match");
    await page.keyboard.press("Escape");
    await inPage(page, (editor) => editor.findNext());
    const main = await inPage(page, (editor) => [editor.view.state.selection.main.from, editor.view.state.selection.main.to]);
    assert.deepEqual(main, [0, 5], "find next wraps round to the first match after the last");
  });
});

describe("caret and edits", () => {
  test("cursorInfo counts UTF-16 units and reports backward selections as positive", async () => {
    const { page } = await openComponents(browser, { text: "a😀b\nsecond line", preview: false });
    await select(page, [[3, 3]]);
    assert.deepEqual(await inPage(page, (editor) => editor.cursorInfo()), { line: 1, col: 4, selected: 0, ranges: 1 });
    await select(page, [[15, 7], [1, 1]]);
    assert.deepEqual(await inPage(page, (editor) => editor.cursorInfo()), { line: 2, col: 3, selected: 8, ranges: 2 });
  });

  test("the program's edits carry their user events and are undo steps of their own", async () => {
    const { page } = await openComponents(browser, { text: "- [ ] task\n", preview: false });
    await select(page, [[11, 11]]);
    await page.keyboard.type("ab");
    const seen = await inPage(page, (editor) => {
      __t.reports.length = 0;
      editor.insertAt("![](x.png)", null);
      editor.replaceLine(1, "- [x] task");
      editor.insertAt("Z", 0);
      return {
        text: editor.text(),
        head: editor.view.state.selection.main.head,
        reports: __t.reports.filter((r) => r.kind !== "scroll"),
        focused: editor.view.hasFocus,
      };
    });
    assert.equal(seen.text, "Z- [x] task\nab![](x.png)");
    assert.equal(seen.head, 1, "the caret stands just after the inserted text");
    assert.deepEqual(seen.reports, [
      { kind: "change", events: ["input"] },
      { kind: "change", events: ["input.task"] },
      { kind: "change", events: ["input"] },
    ]);
    assert.equal(seen.focused, true);
    await page.keyboard.type("c");
    await page.keyboard.press("Tab");
    const undone = await inPage(page, (editor) => {
      const steps = [];
      while (editor.undo()) steps.push(editor.text());
      return steps;
    });
    assert.deepEqual(undone, [
      "Zc- [x] task\nab![](x.png)",
      "Z- [x] task\nab![](x.png)",
      "- [x] task\nab![](x.png)",
      "- [ ] task\nab![](x.png)",
      "- [ ] task\nab",
      "- [ ] task\n",
    ]);
  });

  test("a caret move alone reports a selection; an edit reports only the change", async () => {
    const { page } = await openComponents(browser, { text: "abc", preview: false });
    await select(page, [[1, 1]]);
    await inPage(page, () => (__t.reports.length = 0));
    await page.keyboard.press("ArrowRight");
    await page.keyboard.type("x");
    const reports = await inPage(page, () => __t.reports.filter((r) => r.kind !== "scroll"));
    assert.deepEqual(reports, [
      { kind: "selection", events: ["select"] },
      { kind: "change", events: ["input.type"] },
    ]);
  });
});

describe("very long lines", () => {
  // A base64 image of about 1 MB on one line, between ordinary lines.
  const DATA = "![рисунок](data:image/png;base64," + "iVBORw0KGgoAAAANSUhEUgAAAAEAAAAB".repeat(32_000) + "=)";
  const TEXT = "# Заголовок\n\nтекст до\n" + DATA + "\nтекст после\n";

  test("a long run is drawn as a placeholder the caret steps over, and the text stays exact through edits", async () => {
    const { page, problems } = await openComponents(browser, { text: "", preview: false });
    const start = TEXT.indexOf(DATA);
    const seen = await inPage(page, async (editor, [text, start, length]) => {
      editor.load(text);
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      const content = editor.view.contentDOM;
      const hidden = content.querySelector(".cm-hidden-run");
      const drawn = content.textContent.length;
      // The caret steps from the shown head of the run over the placeholder in one move.
      editor.view.dispatch({ selection: { anchor: start + 48 } });
      editor.focus();
      return { drawn, label: hidden?.textContent, head: editor.view.state.selection.main.head, line: editor.view.state.doc.lineAt(start).length, length };
    }, [TEXT, start, DATA.length]);
    assert.ok(seen.drawn < 2000, `the editor draws ${seen.drawn} characters`);
    assert.match(seen.label, /^… ещё [\d\u00a0]+ символ(а|ов)? …$/);
    assert.equal(seen.line, seen.length);
    await page.keyboard.press("ArrowRight");
    const stepped = await inPage(page, (editor) => editor.view.state.selection.main.head);
    assert.equal(stepped, start + DATA.length - 16, "one step goes over the hidden part");
    // Typing beside the run, before it, after it and at the end of the document.
    await page.keyboard.type("Z");
    const edited = await inPage(page, async (editor, [start]) => {
      editor.view.dispatch({ selection: { anchor: start } });
      editor.focus();
      return true;
    }, [start]);
    assert.equal(edited, true);
    await page.keyboard.type("A");
    await page.keyboard.press("ControlOrMeta+End");
    await page.keyboard.type("конец");
    const text = await inPage(page, (editor) => editor.text());
    const expected = TEXT.slice(0, start) + "A" + DATA.slice(0, DATA.length - 16) + "Z" + DATA.slice(DATA.length - 16) + "\nтекст после\nконец";
    assert.equal(text.length, expected.length);
    assert.ok(text === expected, "the text is exact");
    // A line that becomes long by an edit gets its placeholder; one made short again loses it.
    const counts = await inPage(page, async (editor) => {
      const count = () => editor.view.contentDOM.querySelectorAll(".cm-hidden-run").length;
      const line = editor.view.state.doc.line(1);
      editor.view.dispatch({ changes: { from: line.to, insert: "x".repeat(5000) } });
      await new Promise((r) => requestAnimationFrame(r));
      const grown = count();
      editor.view.dispatch({ changes: { from: line.to + 10, to: line.to + 5000 } });
      await new Promise((r) => requestAnimationFrame(r));
      return { grown, shrunk: count() };
    });
    assert.deepEqual(counts, { grown: 2, shrunk: 1 });
    assert.deepEqual(problems, []);
  });
});

describe("line geometry", () => {
  test("topLine and scrollToLine agree on fractional lines", async () => {
    const { page } = await openComponents(browser, { text: LONG, mode: "edit", preview: false });
    const seen = await inPage(page, async (editor) => {
      const frame = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      const at = async (line, smooth) => {
        editor.scrollToLine(line, smooth);
        await frame();
        return editor.topLine();
      };
      const top = editor.topLine();
      const results = { top, l40: await at(40), l120h: await at(120.5), first: await at(1.0005) };
      results.firstScroll = editor.view.scrollDOM.scrollTop;
      editor.scrollToLine(500);
      await frame();
      results.beyond = editor.atBottom() || editor.topLine() > 250;
      return results;
    });
    assert.equal(seen.top, 1);
    assert.ok(Math.abs(seen.l40 - 40) < 0.01, `line 40 gave ${seen.l40}`);
    assert.ok(Math.abs(seen.l120h - 120.5) < 0.05, `line 120.5 gave ${seen.l120h}`);
    assert.equal(seen.first, 1);
    assert.equal(seen.firstScroll, 0);
    assert.equal(seen.beyond, true, "a line beyond the end clamps to the last");
  });

  test("a smooth scroll goes to the top of the whole line only", async () => {
    const { page } = await openComponents(browser, { text: LONG, mode: "edit", preview: false });
    const seen = await inPage(page, async (editor) => {
      editor.scrollToLine(5.5, true);
      const s = editor.view.scrollDOM;
      // Under load the scroll's frames come far apart, so it is waited for by its end state:
      // at line 5 and still for several samples (a scroll that went on to 5.5 would move again),
      // within a generous bound. The lines passed on the way are kept for the failure message.
      const samples = [];
      let still = 0;
      for (const end = performance.now() + 30000; performance.now() < end && still < 8;) {
        const top = s.scrollTop;
        await new Promise((r) => setTimeout(r, 25));
        const line = editor.topLine();
        if (samples.at(-1) !== line) samples.push(line);
        still = s.scrollTop === top && Math.abs(line - 5) < 0.01 ? still + 1 : 0;
      }
      return { line: editor.topLine(), samples };
    });
    assert.ok(Math.abs(seen.line - 5) < 0.01, `gave ${seen.line}, passing ${seen.samples.join(", ")}`);
  });

  test("gotoLine clamps and puts the line near the top", async () => {
    const { page } = await openComponents(browser, { text: LONG, mode: "edit", preview: false });
    const seen = await inPage(page, async (editor) => {
      const frame = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      const info = [];
      for (const n of [0, 100, 1000]) {
        editor.gotoLine(n);
        await frame();
        info.push([editor.cursorInfo().line, Math.floor(editor.topLine())]);
      }
      editor.gotoLine(3, false);
      info.push([editor.cursorInfo().line, editor.view.hasFocus]);
      return info;
    });
    assert.deepEqual(seen[0], [1, 1]);
    assert.equal(seen[1][0], 100);
    assert.ok(seen[1][1] >= 98 && seen[1][1] <= 100, `line 100 shows ${seen[1][1]} at the top`);
    assert.equal(seen[2][0], 300);
    assert.deepEqual(seen[3], [3, false]);
  });

  test("posAt finds the text under a point and nothing off it", async () => {
    const { page } = await openComponents(browser, { text: "hello world", mode: "edit", preview: false });
    const seen = await inPage(page, (editor) => {
      const rect = editor.view.coordsAtPos(6);
      return { on: editor.posAt(rect.left + 1, (rect.top + rect.bottom) / 2), off: editor.posAt(5, 5) };
    });
    assert.deepEqual(seen, { on: 6, off: null });
  });
});

describe("look", () => {
  test("the empty document shows the placeholder; Markdown and fenced code get token classes", async () => {
    const { page, problems } = await openComponents(browser, { preview: false });
    assert.equal(await page.textContent(".cm-placeholder"), "Начните писать… Markdown оживает справа.");
    await inPage(page, (editor) => editor.load("---\ntitle: x\n---\n# Head\n\n**bold** `code`\n\n```js\nconst n = 1;\n```\n"));
    await page.waitForSelector(".cm-content .tk-keyword");
    const classes = await page.evaluate(() => [...new Set([...document.querySelectorAll(".cm-content span[class]")].flatMap((s) => [...s.classList]))]);
    for (const name of ["tk-h", "tk-h1", "tk-strong", "tk-code", "tk-mark", "tk-keyword", "tk-number"]) {
      assert.ok(classes.includes(name), `${name} in ${classes}`);
    }
    const attrs = await page.evaluate(() => {
      const c = document.querySelector(".cm-content");
      return [c.getAttribute("spellcheck"), c.getAttribute("autocorrect"), c.getAttribute("autocapitalize"), c.getAttribute("lang")];
    });
    assert.deepEqual(attrs, ["true", "off", "off", "ru"]);
    assert.deepEqual(problems, []);
  });
});

describe("parsing a large text", () => {
  // Far more than the editor parses around what it shows.
  const section = (i) => `## Раздел ${i}\n\nАбзац с **жирным** и \`кодом\` номер ${i}.\n\n\`\`\`js\nconst n${i} = ${i};\n\`\`\`\n\n`;
  const LARGE = Array.from({ length: 6000 }, (_, i) => section(i + 1)).join("");

  // Waits until the tree covers the whole text. Parsing ahead gets only the page's idle time, so
  // on a busy machine the whole parse may take long: this fails only when it stops moving on.
  async function parsedToEnd(page, stalledMs = 20_000) {
    let parsed = -1;
    let movedAt = Date.now();
    for (;;) {
      const now = await page.evaluate(() => ({
        done: __t.cm.syntaxTreeAvailable(__t.editor.view.state),
        length: __t.cm.syntaxTree(__t.editor.view.state).length,
      }));
      if (now.done) return;
      if (now.length > parsed) [parsed, movedAt] = [now.length, Date.now()];
      assert.ok(Date.now() - movedAt < stalledMs, `parsing ahead stopped at ${parsed} of the text`);
      await new Promise((r) => setTimeout(r, 100));
    }
  }

  test("once asked, the whole text is parsed while the page is idle, so a jump to its end is highlighted at once", async () => {
    const { page, problems } = await openComponents(browser, { text: LARGE, preview: false });
    await inPage(page, (editor) => editor.parseAhead());
    await page.evaluate(async () => (__t.cm = await import("/vendor/cm/codemirror.js")));
    await parsedToEnd(page);
    const lines = await inPage(page, (editor) => {
      editor.gotoLine(editor.view.state.doc.lines - 8);
      return editor.view.state.doc.lines;
    });
    await frames(page, 2);
    const shown = await page.evaluate(() => [...document.querySelectorAll(".cm-content .cm-line")].filter((line) => line.querySelector(".tk-h2")).map((line) => line.textContent));
    assert.ok(shown.includes("## Раздел 6000"), `highlighted headings near line ${lines}: ${shown}`);
    assert.deepEqual(problems, []);
  });

  test("after an edit the rest is parsed ahead again only once the text has been still for a while", async () => {
    const { page, problems } = await openComponents(browser, { text: LARGE, preview: false });
    await page.evaluate(async () => (__t.cm = await import("/vendor/cm/codemirror.js")));
    // Parsing ahead asks for idle time without a time-out; the editor's own parse gives one.
    const asked = await inPage(page, async (editor) => {
      const ask = window.requestIdleCallback;
      window.__idleAsks = 0;
      window.requestIdleCallback = (fn, options) => (options?.timeout === undefined && window.__idleAsks++, ask(fn, options));
      editor.parseAhead();
      await new Promise((r) => setTimeout(r, 300));
      const before = window.__idleAsks;
      editor.view.dispatch({ changes: { from: 0, insert: "x" }, userEvent: "input.type" });
      window.__idleAsks = 0;
      await new Promise((r) => setTimeout(r, 1000));
      return { before, after: window.__idleAsks, done: __t.cm.syntaxTreeAvailable(editor.view.state) };
    });
    assert.ok(asked.before > 0, "parsing ahead had begun");
    assert.deepEqual([asked.after, asked.done], [0, false]);
    await parsedToEnd(page);
    assert.equal(await inPage(page, (editor) => editor.text().startsWith("x## Раздел 1\n")), true);
    assert.deepEqual(problems, []);
  });
});
