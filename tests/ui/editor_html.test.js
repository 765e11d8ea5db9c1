// HTML inside Markdown comes to the editor on demand: skipped until its language arrives, then
// parsed and highlighted as HTML, and the page asks for it once it has started, so closing tags
// are typed for the user from the first one.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import * as cm from "../../ui/vendor/cm/codemirror.js";
import { startBrowser } from "./support/browser.js";
import { openComponents } from "./support/editor-page.js";
import { startPage, until } from "./support/started-page.js";

const TEXT = '# Заголовок\n\n<div class="x">блок</div>\n\nАбзац с <b>тегом</b>.\n';
const at = (needle) => TEXT.indexOf(needle);

/** The innermost node names at each position, nested languages included. */
function namesAt(state, positions) {
  const tree = cm.ensureSyntaxTree(state, state.doc.length, 1e9);
  return positions.map((pos) => tree.resolveInner(pos, 1).name);
}

test("HTML is skipped until its language arrives, then parsed as the HTML language parses it", async () => {
  const state = () => cm.EditorState.create({ doc: TEXT, extensions: [cm.markdown({ base: cm.markdownLanguage })] });
  const positions = [at("div"), at("class"), at("b>")];
  const before = cm.ensureSyntaxTree(state(), TEXT.length, 1e9);
  assert.deepEqual(positions.map((pos) => before.resolve(pos, 1).name), ["HTMLBlock", "HTMLBlock", "HTMLTag"]);
  assert.deepEqual(namesAt(state(), positions), ["", "", ""], "skipped: an empty tree in place of the HTML");

  await cm.loadHtml();
  assert.deepEqual(namesAt(state(), positions), ["TagName", "AttributeName", "TagName"]);
  // The same nodes as the HTML language of fenced code gives, in the Markdown's own dialect.
  const html = await cm.LanguageDescription.matchLanguageName(cm.languages, "html").load();
  const block = '<div class="x">блок</div>';
  const alone = html.language.parser.configure({ dialect: "noMatch" }).parse(block);
  const nested = cm.ensureSyntaxTree(state(), TEXT.length, 1e9).resolveInner(at("div"), 1);
  let element = nested;
  while (element.name !== "Element") element = element.parent;
  assert.equal(element.toTree().toString(), alone.topNode.firstChild.toTree().toString());
});

let browser;
before(async () => {
  browser = await startBrowser();
});
after(() => browser.close());

test("an editor that showed HTML before its language came highlights it once it is there", async () => {
  const { page, problems } = await openComponents(browser, { text: TEXT, preview: false });
  await until(page, () => document.querySelectorAll(".cm-content .tk-html").length >= 4);
  const tags = await page.evaluate(() => [...document.querySelectorAll(".cm-content .tk-html")].map((s) => s.textContent).join(""));
  assert.match(tags, /div/);
  assert.match(tags, /class/);
  assert.deepEqual(problems, []);
});

test("after start-up the first tag typed into a new document gets its closing tag", async () => {
  const { page, problems } = await startPage(browser);
  await page.evaluate(() => new Promise((resolve) => requestIdleCallback(() => setTimeout(resolve, 200), { timeout: 2000 })));
  await page.evaluate(() => __scpt.run("new"));
  await page.evaluate(() => __scpt.editor().focus());
  await page.keyboard.type("<div>");
  assert.equal(await page.evaluate(() => __scpt.editor().text()), "<div></div>");
  assert.deepEqual(problems, []);
});
