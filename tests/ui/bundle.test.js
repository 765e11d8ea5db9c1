// The committed editor bundle, loaded as the page loads it: Markdown with YAML front matter
// parses, and a fenced block's language arrives from its chunk on demand.
import { test } from "node:test";
import assert from "node:assert/strict";
import * as cm from "../../ui/vendor/cm/codemirror.js";

function markdownState(doc) {
  const content = cm.markdown({ base: cm.markdownLanguage, codeLanguages: cm.languages });
  return cm.EditorState.create({ doc, extensions: [cm.yamlFrontmatter({ content })] });
}

test("front matter is YAML and the rest is Markdown with GitHub extensions", () => {
  const state = markdownState("---\ntitle: x\n---\n# Head\n\n- [ ] task\n\n| a |\n|---|\n| b |\n");
  const tree = cm.ensureSyntaxTree(state, state.doc.length, 5000).toString();
  assert.match(tree, /^Document\(Frontmatter\(DashLine,Stream\(Document\(BlockMapping/);
  assert.match(tree, /ATXHeading1/);
  assert.match(tree, /Task\(TaskMarker/);
  assert.match(tree, /Table\(/);
  assert.doesNotMatch(tree, /SetextHeading/, "the closing --- of the front matter is no heading underline");
});

test("a fenced block's language loads from its own chunk by name or alias", async () => {
  for (const name of ["js", "python", "rust", "yaml"]) {
    const description = cm.LanguageDescription.matchLanguageName(cm.languages, name);
    assert.ok(description, `no language for ${name}`);
    const support = await description.load();
    assert.ok(support instanceof cm.LanguageSupport, `${name} did not load`);
  }
});

test("the editor's extension pieces are all exported by the entry", () => {
  const needed = [
    "EditorState", "EditorView", "Prec", "keymap", "placeholder", "highlightSpecialChars",
    "drawSelection", "dropCursor", "rectangularSelection", "crosshairCursor", "highlightActiveLine",
    "history", "undo", "redo", "selectAll", "standardKeymap", "indentMore", "indentLess",
    "search", "searchKeymap", "openSearchPanel", "findNext", "findPrevious", "highlightSelectionMatches",
    "indentOnInput", "indentUnit", "bracketMatching", "syntaxHighlighting", "HighlightStyle",
    "markdown", "markdownLanguage", "yamlFrontmatter", "languages", "tags",
    "insertNewlineContinueMarkup", "deleteMarkupBackward",
  ];
  const missing = needed.filter((name) => cm[name] === undefined);
  assert.deepEqual(missing, []);
});

test("the page folder holds the page's assets and nothing else", async () => {
  const { pageAssets } = await import("./support/policy.js");
  const uiDir = new URL("../../ui/", import.meta.url).pathname;
  const NAMED = ["app.css", "app.js", "editor.js", "icon.png", "index.html", "logic.js", "markdown.css", "preview.js", "vendor/cm/codemirror.js"];
  const stray = pageAssets(uiDir).filter((path) => !NAMED.includes(path) && !/^vendor\/cm\/chunk-[A-Z0-9]{8}\.js$/.test(path));
  assert.deepEqual(stray, []);
});
