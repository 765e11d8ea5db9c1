// The page's source editor: one CodeMirror view configured for writing Markdown. It reports
// changes, caret moves and scrolls to the controller, applies the program's own edits under
// their user-event names, and gives the line geometry that scroll synchronisation relies on.
// It never talks to the back end.
import {
  Decoration,
  EditorSelection,
  EditorState,
  EditorView,
  HighlightStyle,
  Language,
  LanguageSupport,
  Prec,
  RangeSetBuilder,
  StateEffect,
  StateField,
  ViewPlugin,
  WidgetType,
  bracketMatching,
  crosshairCursor,
  drawSelection,
  dropCursor,
  findNext,
  findPrevious,
  forceParsing,
  highlightTree,
  highlightActiveLine,
  highlightSelectionMatches,
  highlightSpecialChars,
  history,
  indentLess,
  indentMore,
  indentOnInput,
  indentUnit,
  isolateHistory,
  keymap,
  languages,
  markdown,
  markdownLanguage,
  openSearchPanel,
  placeholder,
  rectangularSelection,
  redo,
  search,
  searchKeymap,
  selectAll,
  standardKeymap,
  styleTags,
  syntaxTree,
  syntaxTreeAvailable,
  tags as t,
  undo,
  yamlLanguage,
} from "./vendor/cm/codemirror.js";
import {
  FIRST_PIECE,
  LONG_RUN,
  TABLE_TEMPLATE,
  fractionalLine,
  hiddenRunLabel,
  isAtBottom,
  isListItem,
  longRuns,
  makeLink,
  placeBlock,
  reusePieces,
  splitLine,
  toggleLines,
  toggleWrap,
  withoutOwned,
} from "./logic.js";

// The HTML of Markdown texts is parsed once its language has arrived; the page asks for it when
// it is idle after start-up, so that it is there before the first tag is typed.
export { loadHtml as loadHtmlLanguage } from "./vendor/cm/codemirror.js";

const PHRASES = {
  Find: "Найти",
  Replace: "Заменить",
  next: "далее",
  previous: "назад",
  all: "все",
  "match case": "регистр",
  "by word": "слово целиком",
  regexp: "рег. выражение",
  replace: "заменить",
  "replace all": "заменить все",
  close: "закрыть",
  "current match": "текущее совпадение",
  "on line": "на строке",
  "replaced match on line $": "заменено на строке $",
  "replaced $ matches": "заменено совпадений: $",
  "Go to line": "Перейти к строке",
  go: "перейти",
  "Control character": "Управляющий символ",
};

// The Markdown language tags a whole list as a list; only its markers should look like one.
const LIST_MARKERS = { props: [styleTags({ "BulletList OrderedList": [], ListMark: t.list })] };

// YAML front matter: a block between "---" lines at the very start of the text is parsed as
// YAML, not as a Markdown rule or heading; without a closing line the rest of the text is front
// matter. It is a block of the Markdown parse itself rather than a language around Markdown:
// around Markdown, every other edit made the editor parse the whole text again.

const DASHES = "---";

// The block and its marks end with the closing line, before its line break, as every block does:
// a parse resumed after a block taken over from an older tree starts one character past its end.
function dashLine(cx, from) {
  return cx.elt("DashLine", from, from + DASHES.length);
}

function frontMatter(cx, line) {
  const contentFrom = DASHES.length + 1;
  if (cx.lineStart !== 0 || line.text !== DASHES || cx.input.length <= contentFrom) return false;
  const marks = [dashLine(cx, 0)];
  let contentTo = -1;
  while (cx.nextLine()) {
    if (line.text === DASHES) {
      contentTo = cx.lineStart;
      marks.push(dashLine(cx, cx.lineStart));
      cx.nextLine();
      break;
    }
  }
  if (contentTo < 0) contentTo = cx.prevLineEnd();
  if (contentTo > contentFrom) marks.splice(1, 0, cx.elt(yamlLanguage.parser.parse(cx.input.read(contentFrom, contentTo)), contentFrom));
  cx.addElement(cx.elt("Frontmatter", 0, Math.max(cx.prevLineEnd(), marks[marks.length - 1].to), marks));
  return true;
}

/** The Markdown parser extension: the Frontmatter block, its DashLine marks drawn as markup. */
const FRONT_MATTER = {
  defineNodes: [{ name: "Frontmatter", block: true }, { name: "DashLine" }],
  props: [styleTags({ DashLine: t.meta })],
  parseBlock: [{ name: "Frontmatter", before: "HorizontalRule", parse: frontMatter }],
};

// Quick re-parsing of a changed text. The Markdown parser takes the unchanged blocks over from the
// old tree, but a group of blocks only when it is at most a quarter of the text before it: from
// the start of a large text it takes its thousands of blocks one by one and builds the tree over
// them again at every key. Handed the unchanged parts cut into pieces that double (reusePieces),
// it takes ever larger groups, and a key costs about as much as in a small text. The tree is the
// one a fresh parse gives.

// Where the unchanged range of `fragment` is cut: near the ends of its pieces, each moved on to
// the start of the next top-level block that is not long, since the parser reads the block at a
// cut again.
function cutsOf(fragment) {
  const cuts = [];
  const cursor = fragment.tree.cursor();
  for (const [, end] of reusePieces(fragment.from, fragment.to).slice(0, -1)) {
    if (!cursor.childAfter(end + fragment.offset)) break;
    let next = cursor.from >= end + fragment.offset;
    while ((!next || cursor.to - cursor.from > FIRST_PIECE) && (next = cursor.nextSibling()));
    if (!next) break;
    const cut = cursor.from - fragment.offset;
    if (cut >= fragment.to) break;
    if (cut > (cuts.at(-1) ?? fragment.from)) cuts.push(cut);
    cursor.parent();
  }
  return cuts;
}

// The fragments cut into pieces. The text on both sides of a cut is unchanged, so the edge it
// makes is a closed one: the parser takes the blocks before it over up to the cut itself.
function cutFragments(fragments) {
  const out = [];
  for (const fragment of fragments) {
    // The fragment class is not exported by the editor bundle; every fragment carries it.
    const Fragment = fragment.constructor;
    let from = fragment.from;
    for (const cut of [...cutsOf(fragment), fragment.to]) {
      const first = from === fragment.from;
      const last = cut === fragment.to;
      out.push(new Fragment(from, cut, fragment.tree, fragment.offset, first ? fragment.openStart : true, last && fragment.openEnd));
      from = cut;
    }
  }
  return out;
}

/** `support` (a Markdown language support) with a parser that re-parses changed text quickly. */
function quickReparse(support) {
  const { language } = support;
  const inner = language.parser;
  const parser = Object.create(inner, {
    createParse: { value: (input, fragments, ranges) => inner.createParse(input, cutFragments(fragments), ranges) },
  });
  return new LanguageSupport(new Language(language.data, parser, [], language.name), support.support);
}

/**
 * The editor's Markdown: GitHub's extensions, YAML front matter, the languages of fenced code
 * loaded on demand by name, Markdown-aware Enter and Backspace.
 */
export function editorMarkdown() {
  return quickReparse(markdown({ base: markdownLanguage, codeLanguages: languages, addKeymap: true, extensions: [LIST_MARKERS, FRONT_MATTER] }));
}

// Syntax highlighting: the lines on screen get the classes of a highlight style from the syntax
// tree, as the component's own highlighter gives them. That one walks the top-level blocks one by
// one from the start of the text to the lines shown, at every key and every step of the parse: in
// a large text thousands of blocks, and most of a key's script. Here each range on screen is
// highlighted in the tree cut down to the blocks that reach into it, which the tree's balanced
// groups lead to directly. Blocks outside a range give it no classes, so the classes are the same.

/**
 * `tree` with only the top-level blocks that reach into from..to (every block when the top node
 * carries properties of its own). Groups the parser made for balance are looked into; a block or
 * a group with properties of its own is kept whole.
 */
export function treeWithin(tree, from, to) {
  if (tree.props || !tree.children) return tree;
  const children = [];
  const positions = [];
  const take = (node, offset) => {
    node.children.forEach((child, i) => {
      const start = offset + node.positions[i];
      if (start + child.length <= from || start >= to) return;
      if (child.children && child.type.isAnonymous && !child.props) take(child, start);
      else {
        children.push(child);
        positions.push(start);
      }
    });
  };
  take(tree, 0);
  // The tree class is not exported by the editor bundle; every tree carries it.
  return new tree.constructor(tree.type, children, positions, tree.length);
}

/** Highlighting by `style` (a HighlightStyle) of the lines on screen. */
export function viewportHighlighting(style) {
  const plugin = ViewPlugin.fromClass(
    class {
      // One mark per class list, shared by every range that has it.
      #marks = new Map();

      constructor(view) {
        this.tree = syntaxTree(view.state);
        this.decorations = this.#build(view);
        this.decoratedTo = view.viewport.to;
      }

      update(update) {
        const tree = syntaxTree(update.state);
        const { viewport } = update.view;
        const decoratedTo = update.changes.mapPos(this.decoratedTo, 1);
        // While the parse has not reached the screen's end, the marks drawn move with the text.
        if (tree.length < viewport.to && tree.type === this.tree.type && decoratedTo >= viewport.to) {
          this.decorations = this.decorations.map(update.changes);
          this.decoratedTo = decoratedTo;
        } else if (tree !== this.tree || update.viewportChanged) {
          this.tree = tree;
          this.decorations = this.#build(update.view);
          this.decoratedTo = viewport.to;
        }
      }

      #mark(classes) {
        let mark = this.#marks.get(classes);
        if (!mark) this.#marks.set(classes, (mark = Decoration.mark({ class: classes })));
        return mark;
      }

      #build(view) {
        if (!this.tree.length) return Decoration.none;
        const builder = new RangeSetBuilder();
        for (const { from, to } of view.visibleRanges) {
          highlightTree(treeWithin(this.tree, from, to), style, (a, b, classes) => builder.add(a, b, this.#mark(classes)), from, to);
        }
        return builder.finish();
      }
    },
    { decorations: (v) => v.decorations },
  );
  return [Prec.high(plugin), style.module ? EditorView.styleModule.of(style.module) : []];
}

// Classes only: their colours, sizes and weights belong to the window stylesheet.
export const mdHighlight = HighlightStyle.define([
  { tag: t.heading1, class: "tk-h tk-h1" },
  { tag: t.heading2, class: "tk-h tk-h2" },
  { tag: t.heading3, class: "tk-h tk-h3" },
  { tag: [t.heading4, t.heading5, t.heading6], class: "tk-h tk-h4" },
  { tag: t.strong, class: "tk-strong" },
  { tag: t.emphasis, class: "tk-em" },
  { tag: t.strikethrough, class: "tk-strike" },
  { tag: [t.link, t.url], class: "tk-link" },
  { tag: t.monospace, class: "tk-code" },
  { tag: t.quote, class: "tk-quote" },
  { tag: [t.processingInstruction, t.meta, t.contentSeparator], class: "tk-mark" },
  { tag: t.list, class: "tk-list" },
  { tag: [t.angleBracket, t.tagName, t.attributeName], class: "tk-html" },
  { tag: t.comment, class: "tk-comment" },
  // The rest serve the code inside fenced blocks.
  { tag: t.keyword, class: "tk-keyword" },
  { tag: [t.string, t.special(t.string), t.regexp], class: "tk-string" },
  { tag: [t.number, t.bool, t.null, t.atom], class: "tk-number" },
  { tag: [t.function(t.variableName), t.function(t.propertyName)], class: "tk-fn" },
  { tag: [t.typeName, t.className, t.namespace], class: "tk-type" },
  { tag: [t.propertyName, t.attributeValue], class: "tk-prop" },
  { tag: [t.operator, t.punctuation, t.bracket], class: "tk-punct" },
  { tag: t.invalid, class: "tk-invalid" },
]);

const baseTheme = EditorView.theme({
  "&": { height: "100%", fontSize: "var(--editor-font)", background: "transparent", color: "var(--text)" },
  "&.cm-focused": { outline: "none" },
  ".cm-scroller": { fontFamily: "var(--mono)", lineHeight: "1.72", overflow: "auto", paddingBottom: "40vh" },
  ".cm-content": {
    maxWidth: "var(--editor-width)",
    margin: "0 auto",
    padding: "28px 36px 0",
    caretColor: "var(--accent)",
  },
  ".cm-line": { padding: "0" },
  ".cm-cursor, .cm-dropCursor": { borderLeftColor: "var(--accent)", borderLeftWidth: "2px" },
  "&.cm-focused > .cm-scroller > .cm-selectionLayer .cm-selectionBackground, .cm-selectionBackground, ::selection": {
    background: "var(--selection) !important",
  },
  ".cm-activeLine": { background: "var(--active-line)" },
  ".cm-selectionMatch": { background: "var(--match)" },
  ".cm-searchMatch": {
    background: "var(--search-match)",
    borderRadius: "3px",
    outline: "1px solid var(--search-outline)",
  },
  ".cm-searchMatch.cm-searchMatch-selected": { background: "var(--search-current)" },
  ".cm-matchingBracket": { background: "var(--match)", outline: "1px solid var(--border-strong)" },
  ".cm-placeholder": { color: "var(--faint)", fontStyle: "normal" },
  ".cm-panels": { background: "var(--panel)", color: "var(--text)", borderColor: "var(--border)" },
  ".cm-panels.cm-panels-top": { borderBottom: "1px solid var(--border)" },
  ".cm-hidden-run": { color: "var(--faint)", background: "var(--sunken)", borderRadius: "4px", padding: "0 4px" },
});

// Long runs without white space (a data URL, minified code) are drawn as placeholders: laying
// out a wrapped line of hundreds of thousands of characters freezes the page. The text itself
// stays as it is; the caret steps over a placeholder, and copying or saving takes the real text.
class HiddenRun extends WidgetType {
  constructor(length) {
    super();
    this.length = length;
  }

  eq(other) {
    return other.length === this.length;
  }

  toDOM() {
    const span = document.createElement("span");
    span.className = "cm-hidden-run";
    span.textContent = hiddenRunLabel(this.length);
    return span;
  }
}

// The placeholders of the lines of `doc` from the line at `from` to the line at `to`.
function hiddenRunsIn(doc, from, to) {
  const ranges = [];
  let pos = doc.lineAt(from).from;
  for (const text of doc.iterLines(doc.lineAt(from).number, doc.lineAt(to).number + 1)) {
    if (text.length >= LONG_RUN) {
      for (const [a, b] of longRuns(text)) ranges.push(Decoration.replace({ widget: new HiddenRun(b - a) }).range(pos + a, pos + b));
    }
    pos += text.length + 1;
  }
  return ranges;
}

const hiddenRuns = StateField.define({
  create: (state) => Decoration.set(hiddenRunsIn(state.doc, 0, state.doc.length)),
  update(runs, tr) {
    if (!tr.docChanged) return runs;
    runs = runs.map(tr.changes);
    const { doc } = tr.state;
    // Only the lines an edit touched can have gained or lost a long run.
    tr.changes.iterChangedRanges((fromA, toA, fromB, toB) => {
      const from = doc.lineAt(fromB).from;
      const to = doc.lineAt(toB).to;
      runs = runs.update({ filter: (a, b) => b < from || a > to, filterFrom: from, filterTo: to, add: hiddenRunsIn(doc, from, to) });
    });
    return runs;
  },
  provide: (field) => [EditorView.decorations.from(field), EditorView.atomicRanges.of((view) => view.state.field(field))],
});

// Parsing ahead. The editor parses only the text it shows and a margin after it, and parses on
// when the view goes further, in slices of 25 ms and more, each a frame the window misses: after
// a jump into a large text, keys and frames wait for it for seconds. The rest of the text is
// parsed ahead instead, in short slices in the page's idle time, a part at a time so that each
// part is kept as it is done. Above a size the editor keeps parsing only what it shows: the tree
// of a whole text that large would cost more memory and time than the jumps it saves. A new text
// is parsed ahead only once the page asks for it (`parseAhead`), so that opening a document is
// not slowed by it. An edit makes the rest of the text parse again (its tree is reused, but each
// slice allocates and the collector then stops the page), so parsing ahead waits until the text
// has been still long enough for the preview of a large one to come in first.
const AHEAD_SLICE_MS = 8;
const AHEAD_AFTER_EDIT_MS = 2500;
const AHEAD_PART = 250_000;
const AHEAD_MAX = 3_000_000;

// Runs `fn(ms)` when the page is idle, with the milliseconds it may take; answers a cancel.
function whenIdle(fn) {
  if (typeof requestIdleCallback === "function") {
    const id = requestIdleCallback((deadline) => fn(Math.min(AHEAD_SLICE_MS, deadline.timeRemaining())));
    return () => cancelIdleCallback(id);
  }
  // Without idle callbacks a slice waits for a frame to go by.
  const id = setTimeout(() => fn(AHEAD_SLICE_MS), 2 * AHEAD_SLICE_MS);
  return () => clearTimeout(id);
}

const startParsingAhead = StateEffect.define();

const parseAhead = ViewPlugin.fromClass(
  class {
    #view;
    #cancel = null;
    #on = false;
    // The pending wait for the text to be still after an edit.
    #still = 0;

    constructor(view) {
      this.#view = view;
    }

    update(update) {
      if (!this.#on) this.#on = update.transactions.some((tr) => tr.effects.some((effect) => effect.is(startParsingAhead)));
      if (!this.#on) return;
      if (update.docChanged) {
        this.#cancel?.();
        this.#cancel = null;
        clearTimeout(this.#still);
        this.#still = setTimeout(() => {
          this.#still = 0;
          this.#schedule();
        }, AHEAD_AFTER_EDIT_MS);
      }
      this.#schedule();
    }

    destroy() {
      this.#cancel?.();
      clearTimeout(this.#still);
    }

    #schedule() {
      const { state } = this.#view;
      if (this.#cancel || this.#still || state.doc.length > AHEAD_MAX || syntaxTreeAvailable(state)) return;
      this.#cancel = whenIdle((ms) => {
        this.#cancel = null;
        this.#step(ms);
      });
    }

    #step(ms) {
      const { state } = this.#view;
      if (ms >= 1) forceParsing(this.#view, Math.min(state.doc.length, syntaxTree(state).length + AHEAD_PART), ms);
      this.#schedule();
    }
  },
);

const PLACEHOLDER = "Начните писать… Markdown оживает справа.";

/**
 * Tab: indents whole lines when a selection spans lines or every range starts on a list item;
 * otherwise puts two spaces in place of every range.
 */
function tab(view) {
  const { state } = view;
  const ranges = state.selection.ranges;
  const lineOf = (pos) => state.doc.lineAt(pos);
  const multi = ranges.some((r) => lineOf(r.from).number !== lineOf(r.to).number);
  const inList = ranges.every((r) => isListItem(lineOf(r.from).text));
  if (multi || inList) return indentMore(view);
  view.dispatch(state.update(state.replaceSelection("  "), { scrollIntoView: true, userEvent: "input" }));
  return true;
}

// The program's own edits are undo steps of their own, never joined with the user's typing.
const ownStep = isolateHistory.of("full");

export class Editor {
  /** The CodeMirror view; public for measuring, scrolling and focus checks. */
  view;
  onChange;
  onSelection;
  #fractionFrame = 0;

  /** Mounts the editor in `parent`; callbacks: onChange(update), onSelection(update), onScroll(). */
  constructor(parent, { onChange, onSelection, onScroll } = {}) {
    this.onChange = onChange;
    this.onSelection = onSelection;
    this.view = new EditorView({ parent, state: this.#state("", onChange, onSelection) });
    if (onScroll) this.view.scrollDOM.addEventListener("scroll", () => onScroll(), { passive: true });
  }

  #state(text, onChange, onSelection) {
    return EditorState.create({
      doc: text,
      extensions: [
        EditorState.phrases.of(PHRASES),
        highlightSpecialChars(),
        history(),
        drawSelection(),
        dropCursor(),
        EditorState.allowMultipleSelections.of(true),
        indentOnInput(),
        indentUnit.of("  "),
        bracketMatching(),
        rectangularSelection(),
        crosshairCursor(),
        highlightActiveLine(),
        highlightSelectionMatches(),
        search({ top: true }),
        editorMarkdown(),
        parseAhead,
        viewportHighlighting(mdHighlight),
        EditorView.lineWrapping,
        hiddenRuns,
        placeholder(PLACEHOLDER),
        baseTheme,
        EditorView.contentAttributes.of({ spellcheck: "true", autocorrect: "off", autocapitalize: "off", lang: "ru" }),
        Prec.high(keymap.of([{ key: "Tab", run: tab, shift: indentLess }])),
        keymap.of([...withoutOwned(standardKeymap), ...withoutOwned(searchKeymap)]),
        EditorView.updateListener.of((update) => {
          if (update.docChanged) onChange?.(update);
          else if (update.selectionSet) onSelection?.(update);
        }),
      ],
    });
  }

  /** From now on the rest of the current text is parsed ahead in the page's idle time. */
  parseAhead() {
    this.view.dispatch({ effects: startParsingAhead.of(null) });
  }

  /** Makes `text` the document with a fresh state and history, at the top; reports nothing. */
  load(text) {
    this.view.setState(this.#state(text, this.onChange, this.onSelection));
    this.view.scrollDOM.scrollTop = 0;
  }

  /** Replaces the whole text as one undoable "reload", keeping the caret offset and the scroll. */
  replaceAll(text) {
    const { state, scrollDOM } = this.view;
    const top = scrollDOM.scrollTop;
    const head = Math.min(state.selection.main.head, text.length);
    this.view.dispatch({
      changes: { from: 0, to: state.doc.length, insert: text },
      selection: EditorSelection.cursor(head),
      userEvent: "reload",
      annotations: ownStep,
    });
    // The view would keep its scroll anchor, which a whole-text change maps to the start; a
    // snapshot taken at the old position replaces it.
    scrollDOM.scrollTop = top;
    this.view.dispatch({ effects: this.view.scrollSnapshot() });
  }

  /** The current document; a new object after every change, never changed in place. */
  get doc() {
    return this.view.state.doc;
  }

  text() {
    return this.view.state.doc.toString();
  }

  focus() {
    this.view.focus();
  }

  undo() {
    return undo(this.view);
  }

  redo() {
    return redo(this.view);
  }

  selectAll() {
    return selectAll(this.view);
  }

  /** Opens the search panel with the focus in its search field, or its replace field. */
  find(replace) {
    openSearchPanel(this.view);
    const field = this.view.dom.querySelector(replace ? ".cm-search [name=replace]" : ".cm-search [name=search]");
    if (!field) return;
    field.focus();
    field.select();
  }

  findNext() {
    return findNext(this.view);
  }

  findPrev() {
    return findPrevious(this.view);
  }

  /** Inserts `text` at `pos`, or over the main selection when `pos` is null; caret after it. */
  insertAt(text, pos) {
    const { state } = this.view;
    const range = pos === null || pos === undefined ? state.selection.main : EditorSelection.cursor(pos);
    this.view.dispatch({
      changes: { from: range.from, to: range.to, insert: text },
      selection: EditorSelection.cursor(range.from + text.length),
      scrollIntoView: true,
      userEvent: "input",
      annotations: ownStep,
    });
    this.view.focus();
  }

  /** Replaces the text of line `n` (from 1, the caller checks the range); selection mapped. */
  replaceLine(n, text) {
    const line = this.view.state.doc.line(n);
    this.view.dispatch({
      changes: { from: line.from, to: line.to, insert: text },
      userEvent: "input.task",
      annotations: ownStep,
    });
  }

  // Formatting: each method is one transaction with the user event "input.format", so one undo
  // step; it scrolls the new selection into view and focuses the editor.

  #format(spec) {
    this.view.dispatch({ ...spec, scrollIntoView: true, userEvent: "input.format", annotations: ownStep });
    this.view.focus();
  }

  // Applies fn(text, from, to), which answers an edit with selection, to every range; the text
  // is taken once for all of them.
  #perRange(fn) {
    const { state } = this.view;
    const text = state.doc.toString();
    this.#format(
      state.changeByRange((range) => {
        const edit = fn(text, range.from, range.to);
        return { changes: { from: edit.from, to: edit.to, insert: edit.insert }, range: EditorSelection.range(edit.anchor, edit.head) };
      }),
    );
  }

  /** Wraps every selection range in `mark`, or unwraps it (bold, italic, strike, inline code). */
  wrap(mark) {
    this.#perRange((text, from, to) => toggleWrap(text, from, to, mark));
  }

  /** Turns every selection range into a Markdown link. */
  link() {
    this.#perRange(makeLink);
  }

  /** Toggles the line kind over the whole lines of every selection range. */
  lines(kind) {
    const { state } = this.view;
    const { doc } = state;
    const specs = [];
    let lastDone = 0;
    for (const range of state.selection.ranges) {
      const first = doc.lineAt(range.from);
      const last = doc.lineAt(range.to);
      // Two ranges starting on one line change it once.
      if (first.number <= lastDone) continue;
      lastDone = last.number;
      const texts = [];
      for (let n = first.number; n <= last.number; n++) texts.push(doc.line(n).text);
      specs.push({ from: first.from, to: last.to, insert: toggleLines(texts, kind).join("\n") });
    }
    const changes = state.changes(specs);
    this.#format({ changes, selection: state.selection.map(changes, 1) });
  }

  /** Fences the whole lines of the main range; the caret goes where a language name is typed. */
  codeBlock() {
    const { state } = this.view;
    const main = state.selection.main;
    const from = state.doc.lineAt(main.from).from;
    const to = state.doc.lineAt(main.to).to;
    const fence = "```";
    this.#format({
      changes: { from, to, insert: fence + "\n" + state.sliceDoc(from, to) + "\n" + fence },
      selection: EditorSelection.cursor(from + fence.length),
    });
  }

  /**
   * Puts `block` on lines of its own at the caret's line, blank lines around it; `select` is
   * the part [a, b] of the block to select, a cursor after the block by default.
   */
  insertBlock(block, select) {
    const { doc } = this.view.state;
    const line = doc.lineAt(this.view.state.selection.main.head);
    const prev = line.number > 1 ? doc.line(line.number - 1).text : null;
    const next = line.number < doc.lines ? doc.line(line.number + 1).text : null;
    const edit = placeBlock(line, prev, next, block, select);
    this.#format({
      changes: { from: edit.from, to: edit.to, insert: edit.insert },
      selection: EditorSelection.range(edit.anchor, edit.head),
    });
  }

  /** Inserts a table with its first header cell selected. */
  table() {
    this.insertBlock(TABLE_TEMPLATE, [2, TABLE_TEMPLATE.indexOf(" |", 2)]);
  }

  /** Inserts a horizontal rule. */
  hr() {
    this.insertBlock("---\n");
  }

  // Distance from the top of the scrolled content to the top of the first line.
  #pad() {
    const scroller = this.view.scrollDOM;
    return this.view.documentTop - scroller.getBoundingClientRect().top + scroller.scrollTop;
  }

  /** The fractional document line at the top edge of the viewport. */
  topLine() {
    const h = Math.max(0, this.view.scrollDOM.scrollTop - this.#pad());
    const block = this.view.lineBlockAtHeight(h);
    const line = this.view.state.doc.lineAt(block.from).number;
    return fractionalLine(line, h, block.top, block.height);
  }

  /** Scrolls the fractional `line` to the top edge; smoothly only to the top of its line. */
  scrollToLine(line, smooth = false) {
    const scroller = this.view.scrollDOM;
    const { doc } = this.view.state;
    const place = splitLine(line, doc.lines);
    cancelAnimationFrame(this.#fractionFrame);
    if (place.top) {
      scroller.scrollTo({ top: 0, behavior: smooth ? "smooth" : "instant" });
      return;
    }
    const from = doc.line(place.line).from;
    if (smooth) {
      scroller.scrollTo({ top: this.#pad() + this.view.lineBlockAt(from).top, behavior: "smooth" });
      return;
    }
    this.view.dispatch({ effects: EditorView.scrollIntoView(from, { y: "start", yMargin: 0 }) });
    // The view measures and scrolls in its own frame callback, registered by the dispatch above
    // and so run before this one: the line is measured by then. The effect aligns the line's
    // text with the edge; the line's box and the fraction are placed here, so that topLine
    // reads back the same line.
    this.#fractionFrame = requestAnimationFrame(() => {
      if (from > this.view.state.doc.length) return;
      const block = this.view.lineBlockAt(from);
      scroller.scrollTop = this.#pad() + block.top + place.fraction * block.height;
    });
  }

  /** The editor is scrolled to its end (within 2 px). */
  atBottom() {
    const s = this.view.scrollDOM;
    return isAtBottom(s.scrollTop, s.clientHeight, s.scrollHeight);
  }

  /** A single cursor at the start of line `n` (clamped), scrolled to the top when `scroll`. */
  gotoLine(n, scroll = true) {
    const { doc } = this.view.state;
    const pos = doc.line(Math.min(Math.max(1, Math.floor(n) || 1), doc.lines)).from;
    this.view.dispatch({
      selection: EditorSelection.cursor(pos),
      effects: scroll ? EditorView.scrollIntoView(pos, { y: "start", yMargin: 24 }) : [],
    });
  }

  /** The document position under the window point (x, y), or null off the text. */
  posAt(x, y) {
    const box = this.view.scrollDOM.getBoundingClientRect();
    if (x < box.left || x > box.right || y < box.top || y > box.bottom) return null;
    return this.view.posAtCoords({ x, y });
  }

  /** The main range's line and column (UTF-16 units), selected length and range count. */
  cursorInfo() {
    const { selection, doc } = this.view.state;
    const main = selection.main;
    const line = doc.lineAt(main.head);
    return { line: line.number, col: main.head - line.from + 1, selected: main.to - main.from, ranges: selection.ranges.length };
  }
}
