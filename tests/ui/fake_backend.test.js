// The fake back end answers bad calls as the program does: each case runs through the real
// dispatcher (scriptory-cmd) and through the fake in the page, and the texts must agree.
import { after, afterEach, before, test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync } from "node:fs";
import { resolve } from "node:path";
import { ROOT, startBrowser, withApp } from "./support/browser.js";

const RUNNER = resolve(process.env.SCRIPTORY_BUILD ?? resolve(ROOT, "build"), "tools/scriptory-cmd");

let browser;
before(async () => {
  browser = await startBrowser();
});
afterEach(() => browser.checkClean());
after(() => browser.close());

const CASES = [
  ["open_file", {}],
  ["open_file", { path: 5 }],
  ["open_file", { path: null }],
  ["save_file", { path: "/tmp/x.md", text: "x", eol: "lf" }],
  ["save_file", { path: "/tmp/x.md", text: "x", eol: "lf", bom: "нет" }],
  ["save_dialog", { name: "a.md" }],
  ["set_dirty", { dirty: [] }],
  ["open_dialog", { dir: 3 }],
  ["discard_draft", { id: "../x" }],
  ["no_such_command", {}],
];

function realAnswer(cmd, args) {
  const run = spawnSync(RUNNER, [cmd, JSON.stringify(args)], { encoding: "utf8" });
  return run.status === 0 ? ["ok", JSON.parse(run.stdout)] : ["error", run.stderr.trim()];
}

test("bad calls fail with the program's own texts", { skip: !existsSync(RUNNER) && "no build of scriptory-cmd" }, async () => {
  const { page } = await browser.open();
  const fake = await withApp(page, async (app, cases) => {
    const answers = [];
    for (const [cmd, args] of cases) {
      try {
        answers.push(["ok", await app.call(cmd, args)]);
      } catch (e) {
        answers.push(["error", app.errText(e)]);
      }
    }
    return answers;
  }, CASES);
  const real = CASES.map(([cmd, args]) => realAnswer(cmd, args));
  assert.deepEqual(fake, real);
});
