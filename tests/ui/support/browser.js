// Browser tests: Debian's chromium driven by playwright-core, the page served from ui/ under its
// policy, the fake back end installed before the page's scripts run. Every console error, page
// error and policy violation is collected so a test can fail on any of them.
import { chromium } from "playwright-core";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { fakeBackendScript } from "./fake-backend.js";
import { startPageServer } from "./server.js";

export const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), "../../..");
export const UI_DIR = resolve(ROOT, "ui");
export const ARTIFACTS = resolve(ROOT, "test-artifacts");
const SHELL_BRIDGE = resolve(ROOT, "src/platform/gtk/bridge.js");
/** How long a page test waits for a condition before it fails. */
export const PAGE_WAIT_MS = 120_000;

// Records the shell bridge's posts to the command scheme instead of sending them; each answers
// null, except startup, which never answers: the page's start-up waits and leaves the frame alone.
const IPC_RECORDER = `(() => {
  const pass = window.fetch.bind(window);
  window.__ipc = [];
  window.fetch = (url, init) => {
    if (!String(url).startsWith("ipc://")) return pass(url, init);
    const path = String(url).slice("ipc://localhost/".length);
    window.__ipc.push(path);
    if (path === "startup") return new Promise(() => {});
    return Promise.resolve(new Response("null"));
  };
})();`;

function chromiumPath() {
  return execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
}

/**
 * Starts the page server and the browser once for a test file. Answers {open, close}; `open`
 * gives a fresh page (own context) on the served frame.
 */
export async function startBrowser() {
  const server = await startPageServer(ROOT, UI_DIR);
  const root = process.getuid?.() === 0;
  const browser = await chromium.launch({
    executablePath: chromiumPath(),
    args: root ? ["--no-sandbox"] : [],
  });

  /**
   * Options: `fake` seeds the fake back end, `start` lets the page's own start-up run (without
   * it the fake holds startup, so the start-up waits and a test drives the parts alone),
   * `colorScheme` "light" or "dark", `viewport`,
   * `path` (default "/"). `shellBridge` puts the shell's own bridge script in the page instead
   * of the fake, its posts recorded in `__ipc`. Answers {page, problems, response, url}: problems lists console errors, page
   * errors and policy violations in the order they happened.
   */
  const opened = [];

  async function open({ fake = {}, start = false, shellBridge = false, colorScheme = "light", viewport = { width: 1280, height: 820 }, path = "/" } = {}) {
    const context = await browser.newContext({ viewport, colorScheme });
    // Navigations, clicks and waits on conditions get a generous bound: the machine may be busy
    // (other builds, every test file's own browser), and a wait on a condition costs nothing
    // when the condition comes at once.
    context.setDefaultTimeout(PAGE_WAIT_MS);
    const page = await context.newPage();
    const problems = [];
    page.on("console", (message) => {
      if (message.type() === "error") problems.push(`console: ${message.text()}`);
    });
    page.on("pageerror", (error) => problems.push(`page error: ${error.message}`));
    await page.exposeFunction("__reportViolation", (text) => problems.push(`policy: ${text}`));
    await page.addInitScript(() => {
      document.addEventListener("securitypolicyviolation", (e) => {
        globalThis.__reportViolation(`${e.violatedDirective} blocked ${e.blockedURI || "inline"}`);
      });
    });
    if (shellBridge) {
      await page.addInitScript({ content: IPC_RECORDER });
      await page.addInitScript({ content: readFileSync(SHELL_BRIDGE, "utf8") });
    } else {
      const hold = start ? fake.hold ?? [] : [...(fake.hold ?? []), "startup"];
      await page.addInitScript({ content: fakeBackendScript({ ...fake, hold }) });
    }
    const response = await page.goto(server.url + path.replace(/^\//, ""));
    opened.push({ context, problems });
    return { page, problems, context, response, url: server.url };
  }

  /**
   * Fails when any page opened since the last check logged a problem or asked for an asset that
   * does not exist (a test that provokes problems on purpose empties its list); closes those pages.
   */
  async function checkClean() {
    const pages = opened.splice(0);
    // Chromium asks for a favicon by itself; the page names none.
    const misses = server.misses.splice(0).filter((path) => path !== "/favicon.ico");
    await Promise.all(pages.map(({ context }) => context.close()));
    assert.deepEqual([...pages.flatMap((p) => p.problems), ...misses.map((m) => `missing asset: ${m}`)], []);
  }

  async function close() {
    await browser.close();
    await server.close();
  }

  return { open, checkClean, close, server };
}

/** Runs `fn(app, arg)` in the page with the controller's test namespace; answers its result. */
export function withApp(page, fn, arg) {
  // Evaluated by the driver, which the page's policy does not restrict; the import is an
  // ordinary same-origin module load, the same module instance the page runs.
  return page.evaluate(`(async () => {
    const app = (await import("/app.js")).testing;
    return (${fn.toString()})(app, ${JSON.stringify(arg ?? null)});
  })()`);
}

/** A screenshot kept as a test artifact (not committed). */
export async function keepScreenshot(page, name) {
  mkdirSync(ARTIFACTS, { recursive: true });
  const path = resolve(ARTIFACTS, name);
  await page.screenshot({ path, animations: "disabled" });
  return path;
}
