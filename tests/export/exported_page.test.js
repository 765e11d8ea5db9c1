// An exported page as a reader meets it: written by the real export command from a document
// with every construct, then opened from disk in Debian's chromium in light and dark colour
// schemes and in print. Screenshots go to test-artifacts/ to be looked at; the assertions read
// the computed colours and a few layout facts against the document palette.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { chromium } from "playwright-core";

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const BUILD = process.env.SCRIPTORY_BUILD ?? join(ROOT, "build");
const FIXTURES = join(ROOT, "tests/export/fixtures");
const ARTIFACTS = join(ROOT, "test-artifacts");

// The palette as the stylesheet defines it, in the form computed styles report.
const LIGHT = {
  bg: "rgb(255, 255, 255)", text: "rgb(31, 35, 41)", heading: "rgb(17, 20, 26)",
  link: "rgb(59, 91, 219)", code: "rgb(194, 65, 12)", tip: "rgb(47, 158, 68)",
  caution: "rgb(224, 49, 49)", accent: "rgb(76, 110, 245)", comment: "rgb(140, 149, 163)",
};
const DARK = {
  bg: "rgb(23, 24, 28)", text: "rgb(213, 217, 224)", heading: "rgb(241, 243, 246)",
  link: "rgb(142, 168, 255)", code: "rgb(255, 163, 107)", tip: "rgb(76, 194, 107)",
  caution: "rgb(255, 107, 107)", accent: "rgb(123, 147, 255)", comment: "rgb(111, 122, 136)",
};
// Print is always light, with black text and its own link colour.
const PRINT = { ...LIGHT, text: "rgb(0, 0, 0)", link: "rgb(26, 63, 179)" };

let work;
let pageUrl;
let browser;

function exportFixture(target) {
  exportText(target, readFileSync(join(FIXTURES, "every-construct.md"), "utf8"), "Все конструкции <&>");
}

function exportText(target, text, title) {
  const args = JSON.stringify({ path: target, text, title, dir: FIXTURES });
  const answer = execFileSync(join(BUILD, "tools/scriptory-cmd"), ["export_html", "-"], {
    input: args,
    encoding: "utf8",
  });
  assert.equal(answer.trim(), "null");
}

before(async () => {
  work = mkdtempSync(join(tmpdir(), "scpt-export-"));
  const target = join(work, "every construct.html");
  exportFixture(target);
  pageUrl = pathToFileURL(target).href;
  const executablePath = execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
  browser = await chromium.launch({
    executablePath,
    args: process.getuid?.() === 0 ? ["--no-sandbox"] : [],
  });
  mkdirSync(ARTIFACTS, { recursive: true });
});

after(async () => {
  await browser?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

async function openExport({ colorScheme, media = "screen", screenshot }) {
  const context = await browser.newContext({ colorScheme, viewport: { width: 1000, height: 800 } });
  const page = await context.newPage();
  const problems = [];
  page.on("pageerror", (error) => problems.push(error.message));
  page.on("console", (message) => message.type() === "error" && problems.push(message.text()));
  await page.goto(pageUrl);
  await page.emulateMedia({ media, colorScheme });
  await page.screenshot({ path: join(ARTIFACTS, screenshot), fullPage: true, animations: "disabled" });
  return { page, problems, close: () => context.close() };
}

// The computed colours of one element of each kind the palette paints, once the colour
// transitions a theme change starts have ended.
function paletteColours(page) {
  return page.evaluate(async () => {
    await Promise.all(document.getAnimations().map((animation) => animation.finished));
    const style = (selector, pseudo) => getComputedStyle(document.querySelector(selector), pseudo);
    return {
      bg: style("body").backgroundColor,
      text: style(".markdown-body > p").color,
      heading: style("h1").color,
      link: style("p a[href^='https:']").color,
      code: style("p code").color,
      tip: style(".markdown-alert-tip").borderLeftColor,
      caution: style(".markdown-alert-caution .markdown-alert-title").color,
      accent: style(".task-list-item-checkbox[checked]").backgroundColor,
      comment: style("pre .hl-comment").color,
    };
  });
}

test("the light scheme paints the light palette", async () => {
  const { page, problems, close } = await openExport({ colorScheme: "light", screenshot: "export-light.png" });
  assert.deepEqual(await paletteColours(page), LIGHT);
  assert.deepEqual(problems, []);
  await close();
});

test("a dark system shows the dark palette on screen", async () => {
  const { page, close } = await openExport({ colorScheme: "dark", screenshot: "export-dark.png" });
  assert.deepEqual(await paletteColours(page), DARK);
  await close();
});

test("a theme set on the root wins over the system on screen", async () => {
  const { page, close } = await openExport({ colorScheme: "dark", screenshot: "export-theme.png" });
  await page.evaluate(() => (document.documentElement.dataset.theme = "light"));
  assert.deepEqual(await paletteColours(page), LIGHT);
  await page.emulateMedia({ colorScheme: "light" });
  await page.evaluate(() => (document.documentElement.dataset.theme = "dark"));
  assert.deepEqual(await paletteColours(page), DARK);
  await close();
});

test("print is light even under a dark system, without anchors and with wrapped code", async () => {
  const { page, close } = await openExport({ colorScheme: "dark", media: "print", screenshot: "export-print.png" });
  assert.deepEqual(await paletteColours(page), PRINT);
  const facts = await page.evaluate(() => ({
    anchor: getComputedStyle(document.querySelector("h2 .anchor")).display,
    code: getComputedStyle(document.querySelector("pre > code")).whiteSpace,
    size: parseFloat(getComputedStyle(document.querySelector(".markdown-body")).fontSize),
  }));
  // 11.5 pt is 15.33 CSS pixels.
  assert.deepEqual({ ...facts, size: Math.round(facts.size * 100) / 100 }, { anchor: "none", code: "pre-wrap", size: 15.33 });
  await close();
});

test("the page stands alone: title, embedded image, labels and layout", async () => {
  const { page, close } = await openExport({ colorScheme: "light", screenshot: "export-layout.png" });
  const facts = await page.evaluate(() => {
    const article = document.querySelector("article.markdown-body");
    const image = article.querySelector("img");
    const [pythonBlock, plainBlock] = article.querySelectorAll("pre");
    const tables = article.querySelectorAll("table");
    const plainCode = plainBlock.querySelector("code");
    return {
      title: document.title,
      articleWidth: article.getBoundingClientRect().width,
      firstMarginTop: getComputedStyle(article.firstElementChild).marginTop,
      imageIsData: image.src.startsWith("data:image/png;base64,"),
      imageWidth: image.naturalWidth,
      pythonLabel: getComputedStyle(pythonBlock, "::before").content,
      plainLabel: getComputedStyle(plainBlock, "::before").content,
      plainScrolls: plainCode.scrollWidth > plainCode.clientWidth,
      narrowTable: tables[1].getBoundingClientRect().width < article.clientWidth / 2,
      wideTableScrolls: tables[2].scrollWidth > tables[2].clientWidth,
      kindlessAlert: getComputedStyle(article.querySelector("[class='markdown-alert']")).borderLeftColor,
      doneTask: getComputedStyle(article.querySelector(".task-list-item:has(> .task-list-item-checkbox[checked])")).color,
      nestedTaskIndent: getComputedStyle(article.querySelector(".contains-task-list .contains-task-list")).paddingLeft,
      pageScrolls: document.documentElement.scrollWidth > document.documentElement.clientWidth,
    };
  });
  assert.deepEqual(facts, {
    title: "Все конструкции <&>",
    articleWidth: 820,
    firstMarginTop: "0px",
    imageIsData: true,
    imageWidth: 240,
    pythonLabel: '"python"',
    plainLabel: "none",
    plainScrolls: true,
    narrowTable: true,
    wideTableScrolls: true,
    kindlessAlert: "rgb(76, 110, 245)",
    doneTask: "rgb(100, 106, 115)",
    nestedTaskIndent: "25.6px",
    pageScrolls: false,
  });
  await close();
});

test("a code block's language label gives way while the pointer is over the block", async () => {
  const { page, close } = await openExport({ colorScheme: "light", screenshot: "export-hover.png" });
  const labelOpacity = () =>
    page.evaluate(async () => {
      await Promise.all(document.getAnimations().map((animation) => animation.finished));
      return getComputedStyle(document.querySelector("pre[lang]"), "::before").opacity;
    });
  assert.equal(await labelOpacity(), "1");
  await page.hover("pre[lang]");
  assert.equal(await labelOpacity(), "0");
  await close();
});

test("a task box is 1.05 em of the document's text, on screen and in print", async () => {
  for (const media of ["screen", "print"]) {
    const { page, close } = await openExport({ colorScheme: "light", media, screenshot: `export-task-${media}.png` });
    const seen = await page.evaluate(() =>
      [...document.querySelectorAll(".task-list-item-checkbox")].map((box) => {
        const rect = box.getBoundingClientRect();
        const text = parseFloat(getComputedStyle(box.parentElement).fontSize);
        return [rect.width, rect.height, text * 1.05];
      }),
    );
    assert.equal(seen.length, 4, media);
    // Layout rounds to a 64th of a pixel.
    for (const [width, height, wanted] of seen)
      assert.ok(Math.abs(width - wanted) < 0.05 && Math.abs(height - wanted) < 0.05, `${media}: ${JSON.stringify(seen)}`);
    await close();
  }
});

test("printed with the browser's default of no backgrounds, alert tints and icons and the table head stay", async () => {
  const context = await browser.newContext({ colorScheme: "light" });
  const page = await context.newPage();
  await page.goto(pageUrl);
  const pdf = join(work, "printed.pdf");
  await page.pdf({ path: pdf, printBackground: false, format: "A4", pageRanges: "1-3" });
  // What the stylesheet paints there, from the same page in print.
  await page.emulateMedia({ media: "print" });
  const wanted = await page.evaluate(() => {
    const probe = document.createElement("canvas").getContext("2d");
    const rgb = (colour) => {
      probe.fillStyle = "#fff";
      probe.fillRect(0, 0, 1, 1);
      probe.fillStyle = colour;
      probe.fillRect(0, 0, 1, 1);
      return [...probe.getImageData(0, 0, 1, 1).data.slice(0, 3)];
    };
    const style = (node, pseudo) => getComputedStyle(node, pseudo);
    const alerts = [...document.querySelectorAll(".markdown-alert:has(> .markdown-alert-title)")].map((alert) => ({
      kind: alert.className,
      tint: rgb(style(alert).backgroundColor),
      icon: rgb(style(alert.querySelector(".markdown-alert-title"), "::before").backgroundColor),
    }));
    return { alerts, head: rgb(style(document.querySelector("th")).backgroundColor) };
  });
  await context.close();
  const pages = [1, 2, 3].map((n) => {
    const ppm = execFileSync("pdftoppm", ["-r", "40", "-f", String(n), "-l", String(n), pdf]);
    const header = ppm.subarray(0, 20).toString("latin1").match(/^P6\s+(\d+)\s+(\d+)\s+255\s/);
    return ppm.subarray(header[0].length);
  });
  // Pixels within a small distance of a colour, over the first pages.
  const count = ([r, g, b]) => {
    let n = 0;
    for (const data of pages)
      for (let i = 0; i < data.length; i += 3)
        if (Math.abs(data[i] - r) <= 2 && Math.abs(data[i + 1] - g) <= 2 && Math.abs(data[i + 2] - b) <= 2) n += 1;
    return n;
  };
  assert.equal(wanted.alerts.length, 5);
  for (const { kind, tint, icon } of wanted.alerts) {
    assert.ok(count(tint) > 200, `${kind}: tint ${tint} printed on ${count(tint)} pixels`);
    assert.ok(count(icon) > 8, `${kind}: icon ${icon} printed on ${count(icon)} pixels`);
  }
  assert.ok(count(wanted.head) > 50, `table head ${wanted.head} printed on ${count(wanted.head)} pixels`);
});

test("in print, the room a heading keeps for the lines after it moves nothing on the page", async () => {
  const { page, close } = await openExport({ colorScheme: "light", media: "print", screenshot: "export-print-headings.png" });
  // Where each h1 to h3 and the block after it sit, relative to the heading's top.
  const layout = () =>
    page.evaluate(() =>
      [...document.querySelectorAll(".markdown-body > :is(h1, h2, h3)")].map((h) => {
        const top = h.getBoundingClientRect().top;
        const next = h.nextElementSibling;
        return [h.tagName, h.textContent, Math.round((next ? next.getBoundingClientRect().top : top) - top)];
      }),
    );
  const kept = await layout();
  await page.addStyleTag({
    content: `.markdown-body :is(h1, h2, h3)::after { content: none !important; }
      .markdown-body h2 { padding-bottom: 0.32em !important; border-bottom: 1px solid var(--md-border) !important; }`,
  });
  const plain = await layout();
  assert.ok(kept.length >= 3, JSON.stringify(kept));
  assert.deepEqual(kept, plain);
  await close();
});

test("a heading that opens a quote, an alert, a list item, a details body or a table cell has no gap above it", async () => {
  const target = join(work, "boxed headings.html");
  exportText(target, readFileSync(join(FIXTURES, "boxed-headings.md"), "utf8"), "Заголовки в рамках");
  const context = await browser.newContext({ colorScheme: "light", viewport: { width: 1000, height: 800 } });
  const page = await context.newPage();
  await page.goto(pathToFileURL(target).href);
  const gaps = await page.evaluate(`(${readFileSync(join(FIXTURES, "heading-gaps.js"), "utf8")})(document.querySelector("article"))`);
  await page.screenshot({ path: join(ARTIFACTS, "export-boxed-headings.png"), fullPage: true });
  assert.deepEqual(gaps, [
    ["В цитате", 0],
    ["В заметке", 0],
    ["В пункте", 0],
    ["В раскрытом", 0],
    ["В ячейке", 0],
  ]);
  await context.close();
});
