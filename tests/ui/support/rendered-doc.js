// The started page with a document whose preview comes from the program's own renderer
// (scriptory-cmd render), so the links, ids, task items and source lines the page works with are
// the real ones. The fake back end answers every other command.
import { spawnSync } from "node:child_process";
import { existsSync } from "node:fs";
import { resolve } from "node:path";
import { ROOT, withApp } from "./browser.js";
import { startPage, until } from "./started-page.js";

const RUNNER = resolve(process.env.SCRIPTORY_BUILD ?? resolve(ROOT, "build"), "tools/scriptory-cmd");

/** The reason to skip tests of the real renderer, or false when it is built. */
export const noRenderer = !existsSync(RUNNER) && "no build of scriptory-cmd";

/** The HTML the program's own renderer makes of a RenderRequest. */
export function realRender(req) {
  const run = spawnSync(RUNNER, ["render", "-"], { input: JSON.stringify({ req }), encoding: "utf8", maxBuffer: 256 * 1024 * 1024 });
  if (run.status !== 0) throw new Error(run.stderr || run.stdout);
  return JSON.parse(run.stdout);
}

export const DIR = "/home/u/docs";
export const NOTES = DIR + "/notes.md";
const FILLER = Array.from({ length: 60 }, (_, i) => `Абзац ${i + 1}.`).join("\n\n");
export const TEXT = [
  "# Top",
  "",
  "[far](#far-away) [web](https://example.org/x?q=1) [mail](mailto:a@example.org) [pdf](files/a%20b.pdf) [other](other.md#setup) [phone](tel:123)",
  "",
  "- [ ] one",
  "- [x] two",
  "",
  "1. [ ] numbered",
  "",
  FILLER,
  "",
  "## Far away",
  "",
  "[back](#)",
  "",
  FILLER,
  "",
].join("\n");
export const LINES = TEXT.split("\n");
export const FILES = {
  [NOTES]: { text: TEXT },
  [DIR + "/other.md"]: { text: "# Other\n\n## Setup\n" },
  [DIR + "/n.md"]: { text: "# N\n" },
  [DIR + "/quoted.md"]: { text: "# Quoted\n\n> - [ ] alpha\n> 1. [x] beta\n>\n> > * [ ] gamma\n" },
};

/**
 * The page started with `mode` and `fake`, the real renderer behind render, and `path` (if any)
 * opened. The controller's test namespace is `__app` in the page, for the synchronous predicates
 * of waits.
 */
export async function openDoc(browser, { mode = "split", path = NOTES, fake = {} } = {}) {
  const opened = await startPage(browser, { files: FILES, settings: { mode }, ...fake });
  const { page } = opened;
  await page.exposeFunction("__realRender", realRender);
  await page.evaluate(async () => {
    __fake.handlers.render = ({ req }) => __realRender(req);
    globalThis.__app = (await import("/app.js")).testing;
  });
  if (path) {
    await withApp(page, (app, p) => app.openPath(p), path);
    await until(page, () => document.querySelector("#app-preview h1"));
  }
  return opened;
}

/** Resolves once the preview shows the editor's current text. */
export const rendered = (page) => until(page, () => __app.ui.renderedDoc === __app.editor.doc);

// The test browser has no handler of the program's own image scheme (the shell serves it, and
// the end-to-end tests show such images): once the preview shows the inserted images, their
// failed loads are no fault of the page.
const IMAGE_SCHEME_MISS = "console: Failed to load resource: net::ERR_UNKNOWN_URL_SCHEME";

/** Waits for the preview of inserted images and forgets their failed loads. */
export async function settleImages({ page, problems }) {
  await rendered(page);
  await page.waitForTimeout(100);
  for (let i = problems.length - 1; i >= 0; i--) if (problems[i] === IMAGE_SCHEME_MISS) problems.splice(i, 1);
}

export const editorText = (page) => withApp(page, (app) => app.editor.text());
export const line = (page, n) => withApp(page, (app, k) => app.editor.doc.line(k).text, n);
