// The editor component's surface for the page: everything ui/editor.js takes from CodeMirror.
// Whole packages are re-exported so the page can reach any of their parts without a rebuild of
// this list; the languages of fenced code blocks stay in chunks loaded on demand.
export * from "@codemirror/state";
export * from "@codemirror/view";
export * from "@codemirror/commands";
export * from "@codemirror/search";
export * from "@codemirror/language";
export * from "@codemirror/lang-markdown";
export * from "@codemirror/lang-yaml";
export * from "@codemirror/language-data";
export * from "@lezer/highlight";
export { loadHtml } from "./cm-html-on-demand.js";
