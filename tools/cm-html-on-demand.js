// The HTML language as the Markdown language sees it, loaded on demand. The Markdown language
// takes HTML from its own import of the HTML package, which brings JavaScript and CSS along:
// about a quarter of the editor component, parsed and run before the page could start, for
// documents that hold no HTML. Here the bundle gives the Markdown language this module in its
// place: HTML in a text is skipped until the real package has arrived and then parsed again, as
// fenced code of a language not loaded yet is; the page loads it when it is idle after start-up.
import { Language, LanguageSupport, ParseContext, defineLanguageFacet } from "@codemirror/language";
import { EditorState } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { Parser } from "@lezer/common";

let htmlPackage = null;
let loading = null;

/** Loads the HTML package once; answers a promise that resolves when it is there. */
export function loadHtml() {
  loading ??= import("@codemirror/lang-html").then((loaded) => {
    htmlPackage = loaded;
  });
  return loading;
}

/**
 * What the package's html(config) gives, once the package is there: its parser for the HTML
 * in a text and its input handlers (the closing tags typed for the user). Nothing else of its
 * support acts in an editor without completion.
 */
export function html(config = {}) {
  let real = null;
  let handlers = null;
  const current = () => {
    if (!real && htmlPackage) {
      real = htmlPackage.html(config);
      handlers = EditorState.create({ extensions: real.support }).facet(EditorView.inputHandler);
    }
    return real;
  };
  const parser = new (class extends Parser {
    createParse(input, fragments, ranges) {
      const loaded = current();
      if (loaded) return loaded.language.parser.createParse(input, fragments, ranges);
      return ParseContext.getSkippingParser(loadHtml()).createParse(input, fragments, ranges);
    }
  })();
  const inputHandler = EditorView.inputHandler.of((view, from, to, text, insert) => {
    if (!current()) {
      loadHtml();
      return false;
    }
    return handlers.some((handle) => handle(view, from, to, text, insert));
  });
  return new LanguageSupport(new Language(defineLanguageFacet(), parser, [], "html"), inputHandler);
}

/** The package's completion of HTML, or none until it is there. */
export function htmlCompletionSource(context) {
  if (htmlPackage) return htmlPackage.htmlCompletionSource(context);
  loadHtml();
  return null;
}
