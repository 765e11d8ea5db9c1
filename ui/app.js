// The page's controller: the only module that talks to the back end. Its sections, in order:
// - the foundation every later section shares: the bridge (call, errText, listen), the page
//   state, element lookup and construction, and the three kinds of notice (toasts, modal
//   dialogs, banners);
// - editing: the editor and the preview, the render road of a keystroke and scroll
//   synchronisation;
// - the sidebar: outline, folder files, recent files;
// - the view settings and the status bar;
// - the document life cycle: the one transition of the document state, the unsaved state and
//   the recovery draft, the title, and the operations that replace, save, export and print;
// - external changes of the open file and recovery offers;
// - links, drag and drop and image insertion;
// - commands and keyboard shortcuts;
// - start-up: the window's listeners, the back end's events, the files named at start and the
//   quit request.
// The other modules use nothing of it; its one export is the namespace the page's tests use.

import { Preview, afterNextFrame, DRAWN_EARLY_CHARS } from "./preview.js";
import * as logic from "./logic.js";

// ---------------------------------------------------------------------------------------------
// Bridge. The shell injects its object before any page script runs; it is taken once, here.

const shell = globalThis.__scriptory ?? null;

function bridgeMissing() {
  return Promise.reject("нет связи с программой");
}

/** Runs a back-end command; resolves with its JSON answer, rejects with its failure text. */
function call(cmd, args) {
  if (!shell) return bridgeMissing();
  return args === undefined ? shell.invoke(cmd) : shell.invoke(cmd, args);
}

/**
 * Calls a back-end command that answers a text; answers {value, number, change, parts}. A long
 * text may come as a change of the command's previous one: then `change` holds {from, head,
 * tail}, the number of that text and the lengths of its start and end that stayed, else it is
 * null. `parts(from, to)`, or null, reads a part of a long text as the pieces it is held as.
 * With `early` ({chars, then}), a long text that comes whole may call then(start) with its first
 * `chars` code units or more while the rest is still on its way.
 */
function callText(cmd, args, early = null) {
  if (!shell) return bridgeMissing();
  if (shell.invokeText) return shell.invokeText(cmd, args, early);
  return shell.invoke(cmd, args).then((value) => ({ value, number: 0, change: null, parts: null }));
}

/**
 * Registers `handler` for a back-end event; it receives {event, payload}. Answers a promise of
 * the function that unregisters it.
 */
function listen(event, handler) {
  if (!shell) return bridgeMissing();
  return shell.listen(event, handler);
}

/**
 * The current window: setTitle(text), setTheme("light" | "dark" | null), isFullscreen() and
 * onResized(handler), each answering a promise. Without a shell every one of them rejects.
 */
const appWindow = shell?.window ?? {
  setTitle: bridgeMissing,
  setTheme: bridgeMissing,
  isFullscreen: bridgeMissing,
  onResized: bridgeMissing,
};

/** The text to show for a failure: back-end failures are already plain texts. */
function errText(e) {
  if (typeof e === "string") return e;
  if (e !== null && e !== undefined && e.message !== null && e.message !== undefined) return String(e.message);
  return String(e);
}

// ---------------------------------------------------------------------------------------------
// Page state.

/** The document record of an untitled document; every loaded document is merged onto a copy. */
const UNTITLED = Object.freeze({
  path: null,
  name: "Без названия",
  dir: "",
  eol: "lf",
  mixed: false,
  bom: false,
  hash: null,
});

const ui = {
  settings: null,
  mac: true,
  open: false,
  file: { ...UNTITLED },
  savedDoc: null,
  diskText: null,
  diskGone: false,
  renderedDoc: null,
  dirty: false,
  driver: "editor",
  syncPause: 0,
  outline: [],
};

// Tail of the modal queue: each dialog is shown only after the one before it was answered.
let modalChain = Promise.resolve();

// ---------------------------------------------------------------------------------------------
// Elements.

/** The frame's element with the id "app-" + name. */
function $(name) {
  return document.getElementById("app-" + name);
}

/**
 * Creates an element: props "class" and "text" set the class name and text, "onX" adds a listener
 * for event X, any other key becomes an attribute. Falsy children are left out.
 */
function el(tag, props = {}, ...children) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(props)) {
    if (key === "class") node.className = value;
    else if (key === "text") node.textContent = value;
    else if (key.startsWith("on")) node.addEventListener(key.slice(2), value);
    else node.setAttribute(key, value);
  }
  for (const child of children) if (child) node.append(child);
  return node;
}

const SVG_NS = "http://www.w3.org/2000/svg";

/** A line icon from the page's sprite. */
function icon(name) {
  const svg = document.createElementNS(SVG_NS, "svg");
  svg.setAttribute("class", "i");
  const use = document.createElementNS(SVG_NS, "use");
  use.setAttribute("href", "#i-" + name);
  svg.append(use);
  return svg;
}

// ---------------------------------------------------------------------------------------------
// Notices.

const TOAST_FADE_MS = 300;

/** Shows a passing notice; kind "" or "error". */
function toast(text, kind = "", ms = 2600) {
  const node = el("div", { class: "toast " + kind }, icon(kind === "error" ? "x" : "check"), el("span", { text }));
  $("toasts").append(node);
  setTimeout(() => {
    node.classList.add("out");
    setTimeout(() => node.remove(), TOAST_FADE_MS);
  }, ms);
}

/**
 * Shows a dialog once every earlier one was answered and answers the id of the chosen button;
 * `cancel` is answered on Escape. Buttons: {id, label, kind?} or {spacer: true}.
 */
function modal({ title, text = "", buttons, cancel = "cancel" }) {
  const answered = modalChain.then(() => showModal(title, text, buttons, cancel));
  modalChain = answered.catch(() => {});
  return answered;
}

/** True while a dialog is shown. */
function modalOpen() {
  return !$("modal").hidden;
}

function showModal(title, text, buttons, cancel) {
  const back = $("modal");
  const actions = $("modal-actions");
  $("modal-title").textContent = title;
  $("modal-text").textContent = text;
  actions.replaceChildren();
  return new Promise((resolve) => {
    const returnFocus = document.activeElement;
    let done = false;
    const answer = (id) => {
      if (done) return;
      done = true;
      back.hidden = true;
      document.removeEventListener("keydown", onKey, true);
      // Give the focus back (to the editor, usually) unless something else took it meanwhile.
      const focusLost = !document.activeElement || document.activeElement === document.body || back.contains(document.activeElement);
      if (focusLost && returnFocus instanceof HTMLElement && returnFocus.isConnected) returnFocus.focus();
      resolve(id);
    };
    const onKey = (e) => {
      if (e.key === "Tab") {
        // The backdrop covers the page, so the focus goes round the dialog's own buttons.
        e.preventDefault();
        e.stopPropagation();
        const buttons = [...actions.querySelectorAll("button")];
        if (buttons.length === 0) return;
        const at = buttons.indexOf(document.activeElement);
        const step = e.shiftKey ? -1 : 1;
        const next = at < 0 ? (e.shiftKey ? buttons.length - 1 : 0) : (at + step + buttons.length) % buttons.length;
        buttons[next].focus();
      } else if (e.key === "Escape") {
        e.preventDefault();
        e.stopPropagation();
        answer(cancel);
      } else if (e.key === "Enter" && !e.isComposing && e.keyCode !== 229) {
        e.preventDefault();
        e.stopPropagation();
        const focused = document.activeElement?.closest?.("#app-modal-actions button");
        const primary = actions.querySelector("button.primary");
        answer(focused ? focused.dataset.id : primary ? primary.dataset.id : cancel);
      }
    };
    for (const b of buttons) {
      if (b.spacer) actions.append(el("span", { class: "spacer" }));
      else actions.append(el("button", { class: "btn " + (b.kind ?? ""), "data-id": b.id, onclick: () => answer(b.id) }, b.label));
    }
    document.addEventListener("keydown", onKey, true);
    back.hidden = false;
    (actions.querySelector("button.primary") ?? actions.querySelector("button"))?.focus();
  });
}

/**
 * Shows a banner under the title bar, replacing the one with the same id. Kind "" (warning) or
 * "info"; actions {label, primary, run} each run on a click and decide themselves whether the
 * banner goes.
 */
function banner(id, { text, kind = "", actions = [] }) {
  dropBanner(id);
  const node = el("div", { class: "banner " + kind, "data-banner": id }, el("span", { class: "banner-text", text }));
  for (const action of actions) {
    node.append(el("button", { class: action.primary ? "btn primary" : "btn ", onclick: () => action.run() }, action.label));
  }
  $("banners").append(node);
  return node;
}

/** Removes the banner with that id, if one is shown. */
function dropBanner(id) {
  for (const node of $("banners").children) {
    if (node.dataset.banner === id) {
      node.remove();
      return;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Editing: the editor and the preview, render scheduling and scroll synchronisation.

/** The page's one source editor and its one preview, built by mountEditing. */
let editor = null;
let preview = null;

// The editor component is most of the page's code, and parsing it is most of the page's start:
// the page shows itself without it and builds the editor right after (see start). Until then
// whatever needs the editor waits for it (see withEditor).
let editorModule = null;
let editorLoad = null;
// Settles once the start-up has built the editor; null while the start-up has not asked for it.
let editorBuilt = null;
// What the user does meanwhile, kept in order until the editor is there (see keepEarlyInput).
let earlyInput = null;

/** Loads the editor's module once; settles when mountEditing can build the editor. */
function loadEditor() {
  editorLoad ??= import("./editor.js").then((module) => {
    editorModule = module;
  });
  return editorLoad;
}

/** Runs `fn` now, or once the start-up's editor is built if it is still being built; answers its result. */
function withEditor(fn) {
  return !editor && editorBuilt ? editorBuilt.then(fn) : fn();
}

const renderQueue = new logic.Latest();
let renderTimer = 0;
// Resolvers of the promises renderNow handed out, resolved by the next result applied.
let renderWaiters = [];
// The number the bridge gave the text last shown in the preview (0: none, or a text not kept).
let previewText = 0;
// Above this many characters, taking the editor's text and sending it are each a task of their
// own: together they would make one long frame.
const SEND_APART_ABOVE = 300_000;
// From this many characters on, the back end holds the text of each render request, and the next
// one sends only its change from it: turning a long text into a string and handing it to the
// bridge are the longest work of a keystroke's render.
const SEND_CHANGE_FROM = 65_536;
// A text loaded as it stands is rendered while the editor takes it in up to this many characters:
// the copies of a longer one on their way to the back end would be held while the editor splits
// it into lines, and the web process's peak would rise by them (about 100 MB at 20 MiB).
const RENDERED_WHILE_LOADING_BELOW = 4_000_000;
// The editor's edits, from the text the back end holds on.
const editLog = new logic.EditLog();
// The text the back end holds of this page's last render request: {doc, name}, or null.
let heldRequest = null;
// Names of held texts are this page's own: another window, or this page reloaded, never meets them.
const HELD_PREFIX = "p" + Math.random().toString(36).slice(2) + "-";
let heldCount = 0;
// The back end's failure when the text a change counts from is not held (any more).
const TEXT_NOT_HELD = "текст, от которого отсчитано изменение, не сохранён";
// Render results received so far; a result held back for a frame is shown only if still the last.
let syncFrame = 0;
// The text a document was loaded with and the editor document it became, until the first render.
let loadedText = null;

const COPY_LABEL = "Копировать";
const COPY_FEEDBACK_MS = 1500;

const inMode = (mode) => document.body.classList.contains("mode-" + mode);

/**
 * Builds the editor in its host and the preview in its pane (unless the start-up has built it),
 * and wires the keystroke's road: every change asks for a render, both panes' scrolls and the
 * user's input in them drive scroll synchronisation. The editor's module must have loaded
 * (loadEditor).
 */
function mountEditing() {
  if (!preview) mountPreview();
  editor = new editorModule.Editor($("editor"), {
    onChange: onEditorChange,
    onSelection: updateStatus,
    onScroll: () => onScroll("editor"),
  });
}

// The preview and the lead of both panes, which need no editor.
function mountPreview() {
  // Once a large document's last slice is in, its outline and place are brought up to date.
  // A block that grows after the preview followed (an image coming in late) moves the editor's
  // line away from the preview's top; the preview follows again.
  const followAgain = () => {
    if (ui.driver === "editor") syncFrom("editor");
  };
  preview = new Preview($("preview-scroll"), $("preview"), { onDecorate: decorate, onFilled: afterRender, onResized: followAgain });
  $("preview-scroll").addEventListener("scroll", () => onScroll("preview"), { passive: true });
  // The pane the user works in leads; capture sees the input before the panes' own handlers.
  for (const [pane, lead] of [["editor-pane", "editor"], ["preview-pane", "preview"]]) {
    for (const type of ["wheel", "pointerdown", "keydown", "touchstart"]) {
      $(pane).addEventListener(type, () => (ui.driver = lead), { passive: true, capture: true });
    }
  }
}

function onEditorChange(update) {
  noteEdit(update);
  // Typing into the editor takes the lead back from the preview.
  if (ui.driver === "preview" && document.activeElement?.closest(".cm-editor")) ui.driver = "editor";
  // The page's own replacement of the text refreshes everything once it is done.
  if (changingDocument) return;
  updateDirty();
  updateStatus();
  scheduleRender();
}

function noteEdit(update) {
  let from = -1;
  let to = 0;
  update.changes.iterChangedRanges((fromA, toA) => {
    if (from < 0) from = fromA;
    to = toA;
  });
  const before = update.startState.doc;
  if (from < 0) from = to = before.length;
  editLog.note(before, update.state.doc, from, to);
}

// The steps of the render road as marks of the page's performance timeline, the last of each
// kept, so that they can be measured in the real window.
function markStep(name) {
  performance.clearMarks(name);
  performance.mark(name);
}

/**
 * A text being loaded into the editor, standing for the editor document it becomes: its render
 * is asked for before the editor takes it in, which takes a while for a long text, so that the
 * back end renders meanwhile. Once the editor holds it, `doc` is the editor's document, and what
 * the render road notes of the stand-in counts for that document (see `settled`).
 */
class LoadingText {
  doc = null;
  // The number of the load that took it in (see loadCount).
  load = 0;

  constructor(text) {
    this.text = text;
    this.length = text.length;
  }

  toString() {
    return this.text;
  }
}

/** The editor document a render was asked for: a loading text's once the editor holds it. */
const settled = (doc) => (doc instanceof LoadingText ? (doc.doc ?? doc) : doc);

// Whether a loaded text is rendered while the editor takes it in (see changeDocument).
const rendersWhileLoading = (text) => text.length < RENDERED_WHILE_LOADING_BELOW && !text.includes("\r");

// A file opened while the start-up still builds the editor has its render asked for at once, so
// that the back end renders it while the page compiles the editor's code: {loading, dir,
// answer}, taken by the load of that text, or null.
let renderedAhead = null;

/** Asks for the render of the opened file `f` before the editor exists, when it may be. */
function renderAhead(f) {
  renderedAhead = null;
  if (editor || !rendersWhileLoading(f.text)) return;
  const loading = new LoadingText(f.text);
  const remoteImages = ui.settings?.remoteImages ?? true;
  // Its start is drawn early only once the editor holds the text: the welcome screen stays till then.
  const early = drawnEarly(() => loading.doc !== null && loading.load === loadCount);
  const answer = sendRender(loading, f.text, { dir: f.dir || null, remoteImages }, early);
  // A failure is the render's own: its apply tells it, once the text is loaded.
  answer.catch(() => {});
  renderedAhead = { loading, dir: f.dir, answer };
}

// The render asked for ahead of the loaded text `text` in the folder `dir`, taken once, or null.
function takeRenderedAhead(text, dir) {
  const ahead = renderedAhead;
  renderedAhead = null;
  return ahead && ahead.loading.text === text && ahead.dir === dir ? ahead : null;
}

/** Asks for a render once the editor has been still for the document's render delay. */
function scheduleRender() {
  clearTimeout(renderTimer);
  renderTimer = setTimeout(renderNow, logic.renderDelay(editor.doc.length));
}

/**
 * Asks for a render of the editor's current text (or of `doc`, a text being loaded) at once;
 * resolves when the next render result is applied or fails. Only the newest request waiting
 * behind a running render is sent.
 */
function renderNow(doc = editor.doc, ahead = null) {
  markStep("render:asked");
  clearTimeout(renderTimer);
  renderTimer = 0;
  const loaded = loadedText?.doc === doc ? loadedText.text : null;
  loadedText = null;
  // A draft due now sends the text it was loaded with, rather than turning a long text into a
  // string again.
  if (loaded !== null && draftDue()) sentText = { doc, text: loaded };
  const dir = ui.file.dir || null;
  const remoteImages = ui.settings?.remoteImages ?? true;
  const applied = new Promise((resolve) => renderWaiters.push(resolve));
  const loadsAsked = loadCount;
  const early = drawnEarly(() => loadsAsked === loadCount);
  const seq = renderQueue.run(
    () => ahead ?? sendRender(doc, loaded, { dir, remoteImages }, ui.renderedDoc === null ? early : null),
    (answer, ...failure) => {
      markStep("render:answered");
      // A large document's first screen is drawn before all of it goes in, which takes seconds;
      // the rest waits for that frame, unless a newer result or another document came meanwhile.
      if (!failure.length && ui.renderedDoc === null && preview.drawStart(answer.value, answer.parts)) {
        const loads = loadCount;
        afterNextFrame(() => {
          if (renderQueue.applied === seq && loads === loadCount) applyRender(doc, answer);
        });
        return;
      }
      applyRender(doc, answer, ...failure);
    },
  );
  // A draft that waited for this request goes out on a frame of its own.
  if (draftWaits) {
    draftWaits = false;
    sendDraftSoon();
  }
  return applied;
}

/**
 * What the bridge is given to draw a large document's first screen as soon as the start of its
 * first preview has arrived, while `current()` tells that the document is still the one loaded;
 * the update that follows keeps those blocks.
 */
function drawnEarly(current) {
  return {
    chars: DRAWN_EARLY_CHARS,
    then: (start) => {
      if (current() && ui.renderedDoc === null) preview.drawStart(start);
    },
  };
}

/**
 * The request text of the editor document `doc` as its change from the text the back end holds
 * of the last render request: {text, kept: {from, head, tail}}, or null when there is none or the
 * edits since are not all known.
 */
function changeSinceHeld(doc) {
  const held = heldRequest;
  const span = held && doc.length >= SEND_CHANGE_FROM ? editLog.span(held.doc, doc) : null;
  if (!span) return null;
  const { head, tail } = logic.wholeCharacters(span, doc.length, (at) => doc.sliceString(at, at + 1).charCodeAt(0));
  return { text: doc.sliceString(head, doc.length - tail), kept: { from: held.name, head, tail } };
}

/**
 * Calls render for the editor document `doc` (`loaded`: its text when known already, else null)
 * with the request's other fields `rest`. A long text goes as its change from the text the back
 * end holds of the last request, and whole when there is none, or the back end no longer holds it.
 */
async function sendRender(doc, loaded, rest, early) {
  const change = changeSinceHeld(doc);
  if (change) {
    const kept = { name: HELD_PREFIX + ++heldCount, ...change.kept };
    markStep("render:change");
    try {
      return await tracked(heldAfter(doc, kept, sent(callText("render", { req: { text: change.text, ...rest }, kept }, early))));
    } catch (failure) {
      if (failure !== TEXT_NOT_HELD) throw failure;
    }
  }
  const text = loaded ?? doc.toString();
  if (loaded === null && text.length > SEND_APART_ABOVE) await new Promise((resolve) => setTimeout(resolve, 0));
  const kept = doc.length >= SEND_CHANGE_FROM ? { name: HELD_PREFIX + ++heldCount } : null;
  const args = kept ? { req: { text, ...rest }, kept } : { req: { text, ...rest } };
  return tracked(heldAfter(doc, kept, sent(callText("render", args, early))));
}

// The render call on its way, settled once its text is the one held, or null. A draft waits for
// it: the back end lets go of the text a change was made from.
let renderOnItsWay = null;

function tracked(call) {
  renderOnItsWay = call.then(
    () => {},
    () => {},
  );
  return call;
}

// The answer of a render call that asked the back end to hold the text of `doc` as `kept`
// (null: to hold nothing); once it has come, that is the text held. Any failure leaves none known.
async function heldAfter(doc, kept, answer) {
  try {
    const value = await answer;
    heldRequest = kept ? { doc: settled(doc), name: kept.name } : null;
    editLog.forgetBefore(settled(doc));
    return value;
  } catch (failure) {
    heldRequest = null;
    throw failure;
  }
}

// A call's promise, once it is on its way.
function sent(answer) {
  markStep("render:sent");
  return answer;
}

/**
 * Shows a render result ({value, number, change, parts}, see callText) of the editor document `doc`,
 * then resolves the waiting renders.
 */
function applyRender(doc, answer, ...failure) {
  try {
    if (failure.length) {
      // The last good preview stays.
      console.error("render", errText(failure[0]));
    } else {
      const first = ui.renderedDoc === null;
      // A change of the text the preview was last given tells the preview where to look.
      const change = answer.change;
      preview.update(answer.value, change && change.from === previewText ? change : null, answer.parts);
      previewText = answer.number;
      ui.renderedDoc = settled(doc);
      afterRender();
      markStep("render:applied");
      if (first) parseAheadOnceShown();
    }
  } finally {
    const waiters = renderWaiters;
    renderWaiters = [];
    for (const resolve of waiters) resolve();
  }
}

// The editor parses the rest of a newly loaded text ahead once the preview shows all of it, so
// that opening the document goes first.
function parseAheadOnceShown() {
  const loads = loadCount;
  preview.filled().then(() => {
    if (loads === loadCount) editor.parseAhead();
  });
}

// Cancels an outline rebuild that waits for the next frame, or null.
let cancelOutline = null;

// A large document's headings are read off thousands of blocks in slices, each after a frame,
// then the outline is rebuilt from them: read at once after an open of 20 MiB they held the page
// for half a second, and the end of the preview with it.
const OUTLINE_SLICE_MS = 10;

function outlineAfterFrames() {
  cancelOutline = afterNextFrame(() => {
    if (!preview.readOutlineAhead(OUTLINE_SLICE_MS)) {
      outlineAfterFrames();
      return;
    }
    cancelOutline = null;
    buildOutline();
  });
}

function afterRender() {
  // The outline waits for the frame that shows the render, so the two never make one long frame.
  cancelOutline?.();
  cancelOutline = null;
  if (preview.windowed) outlineAfterFrames();
  else buildOutline();
  if (ui.settings?.syncScroll && inMode("split") && ui.driver === "editor") syncFrom("editor");
}

/** Decorates a block the preview inserted: copy buttons, live task boxes, broken images. */
function decorate(node) {
  const blocks = node.tagName === "PRE" ? [node] : node.querySelectorAll("pre");
  for (const pre of blocks) pre.append(copyButton(pre));
  for (const box of node.querySelectorAll(".task-list-item-checkbox")) {
    box.removeAttribute("disabled");
    box.title = "Отметить";
  }
  for (const img of node.querySelectorAll("img")) {
    img.addEventListener("error", () => img.classList.add("broken"), { once: true });
  }
}

function copyButton(pre) {
  const label = el("span", { text: COPY_LABEL });
  const button = el("button", { class: "copy-btn", title: "Копировать код", type: "button" }, icon("copy"), label);
  let reset = 0;
  button.addEventListener("click", async (e) => {
    e.stopPropagation();
    const code = pre.querySelector("code");
    const text = code ? code.textContent : textWithout(pre, button);
    const ok = await copyText(text);
    button.classList.toggle("done", ok);
    label.textContent = ok ? "Скопировано" : "Не удалось";
    clearTimeout(reset);
    reset = setTimeout(() => {
      button.classList.remove("done");
      label.textContent = COPY_LABEL;
    }, COPY_FEEDBACK_MS);
  });
  return button;
}

// The text of `node` without that of one of its descendants.
function textWithout(node, part) {
  const copy = node.cloneNode(true);
  copy.children[[...node.children].indexOf(part)]?.remove();
  return copy.textContent;
}

/** Writes `text` to the clipboard; answers whether it worked. */
async function copyText(text) {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    const area = el("textarea", { style: "position:fixed;opacity:0" });
    area.value = text;
    document.body.append(area);
    area.select();
    let ok = false;
    try {
      ok = document.execCommand("copy");
    } catch {
      ok = false;
    }
    area.remove();
    return ok;
  }
}

/** No synchronisation starts for the next `ms` milliseconds. */
function pauseSync(ms = 120) {
  ui.syncPause = performance.now() + ms;
}

/** The scroll handler of both panes: the lead pane's scrolls move the other one. */
function onScroll(source) {
  // The following pane's own scroll events do not synchronise back.
  if (source === ui.driver) syncFrom(source);
  scheduleMarkOutline();
}

function syncAllowed() {
  return editor && ui.open && ui.settings?.syncScroll && inMode("split") && performance.now() >= ui.syncPause;
}

/** Brings the pane other than `source` to the same place, once, in the next frame. */
function syncFrom(source) {
  if (!syncAllowed()) return;
  cancelAnimationFrame(syncFrame);
  syncFrame = requestAnimationFrame(() => {
    syncFrame = 0;
    if (source === "editor") previewFollowsEditor(FOLLOW_AGAIN_FRAMES);
    else editorFollowsPreview();
  });
}

// A move of the preview can bring blocks of a large document into the page; their measured
// heights, known only in a later frame, can move the editor's line within the preview.
const FOLLOW_AGAIN_FRAMES = 8;

// The last lines can never reach the top edge, so the two bottoms are tied to each other.
function previewFollowsEditor(againFrames = 0) {
  const scroller = preview.scroller;
  // At the editor's top the preview's is the place: a document filling in while it opens makes
  // the preview follow at every slice, and the scroll map would be measured anew for each.
  const atTop = editor.view.scrollDOM.scrollTop <= 0;
  const target = editor.atBottom() ? scroller.scrollHeight : atTop ? 0 : preview.scrollTopForLine(editor.topLine());
  // Past the end the scroll position stops at its limit.
  const reachable = Math.min(target, scroller.scrollHeight - scroller.clientHeight);
  if (!logic.beyond(scroller.scrollTop, reachable, logic.SYNC_PX)) return;
  scroller.scrollTop = target;
  if (againFrames <= 0) return;
  syncFrame = requestAnimationFrame(() => {
    syncFrame = 0;
    if (syncAllowed() && ui.driver === "editor") previewFollowsEditor(againFrames - 1);
  });
}

function editorFollowsPreview() {
  const scroller = editor.view.scrollDOM;
  if (preview.atBottom()) {
    scroller.scrollTop = scroller.scrollHeight;
    return;
  }
  const line = preview.topLine();
  if (logic.beyond(editor.topLine(), line, logic.SYNC_LINES)) editor.scrollToLine(line);
}

/** The document line at the top of the visible pane, or null without an open document. */
function currentLine() {
  if (!editor || !ui.open) return null;
  return inMode("preview") ? preview.topLine() : editor.topLine();
}

/**
 * Runs `switchMode` (which changes the body's mode class) keeping the line at the top of the
 * visible pane at the top of the panes shown afterwards.
 */
function keepPlace(switchMode) {
  const prevLine = currentLine();
  switchMode();
  if (editor) {
    editor.view.requestMeasure();
    preview.map = null;
  }
  requestAnimationFrame(() => {
    if (prevLine === null || !ui.open) return;
    pauseSync();
    if (!inMode("preview")) editor.scrollToLine(prevLine);
    if (!inMode("edit")) preview.scroller.scrollTop = preview.scrollTopForLine(prevLine);
  });
}

// ---------------------------------------------------------------------------------------------
// Sidebar: outline, folder files, recent files.

const OUTLINE_AFTER_SCROLL_MS = 80;
const OUTLINE_AFTER_JUMP_MS = 450;
const JUMP_SYNC_PAUSE_MS = 700;
// A jump to a heading's element stops this far above it, as an in-document link does.
const JUMP_MARGIN_PX = 16;
const LRM = "\u200e";
// A smooth scroll counts as finished once the scroll position stood still this many frames.
const SETTLED_FRAMES = 5;
const JUMP_SETTLE_MAX_MS = 2000;
const USER_SCROLL_INPUT = ["wheel", "pointerdown", "keydown", "touchstart"];

const HINT_NO_HEADINGS = "Заголовков пока нет. Строка, начинающаяся с «# », станет первым.";
const HINT_UNTITLED = "Сохраните документ — здесь появятся Markdown-файлы его папки.";
const HINT_NO_FILES = "В папке нет Markdown-файлов";
const HINT_FOLDER_FAILED = "Папка недоступна: ";

let outlineTimer = 0;
// Cancels the pending correction of the editor after a jump, if any.
let cancelJumpFix = null;
// The outline entries the list shows; a render that keeps their levels and texts keeps the list's
// buttons. Compared entry by entry: a text joined from all of them ran to megabytes.
let shownOutline = null;
// Number of the newest folder listing asked for; an older answer arriving later is dropped.
let filesTicket = 0;

const sideHint = (text) => el("div", { class: "side-empty", text });

// Replaces the children of `list` with `nodes`, however many there are (no argument spread).
function fill(list, nodes) {
  const batch = document.createDocumentFragment();
  for (const node of nodes) batch.append(node);
  list.replaceChildren(batch);
}

// A long outline keeps as elements only the entries near the part of the list in view, with
// spacers for the rest: thousands of buttons in the sidebar slow every frame of the window,
// each key typed in the editor included. The entries of a windowed list are all one row high.
const OUTLINE_WINDOWED_ABOVE = 500;
const OUTLINE_ROW_PX = 28;
const OUTLINE_SPARE_ROWS = 20;
// The entries the windowed list holds as elements, [from, to), or null when it holds them all.
let outlineRows = null;
// The lowest heading level of the outline, which its entries are indented from.
let outlineMinLevel = 1;
// The index of the marked entry, -1 for none.
let outlineActive = -1;

function outlineItem(i) {
  const entry = ui.outline[i];
  return el(
    "button",
    {
      class: "side-item " + logic.levelClass(entry.level, outlineMinLevel) + (i === outlineActive ? " on" : ""),
      "data-i": String(i),
      title: entry.text,
      onclick: () => {
        const current = ui.outline[i];
        if (current) jumpToLine(current.line, current.el);
      },
    },
    el("span", { text: entry.text }),
  );
}

function outlineSpacer(rows) {
  const spacer = el("div", { class: "side-spacer" });
  spacer.style.height = `${rows * OUTLINE_ROW_PX}px`;
  return spacer;
}

/** Rebuilds `ui.outline` and the outline list from the preview's headings. */
function buildOutline() {
  ui.outline = preview.outline();
  const list = $("outline");
  // Typing mostly moves headings without changing them; their buttons read the entry on a click.
  if (shownOutline && logic.sameHeadings(shownOutline, ui.outline) && list.isConnected) {
    markOutline();
    return;
  }
  shownOutline = ui.outline;
  outlineRows = null;
  list.classList.remove("windowed");
  if (ui.outline.length === 0) {
    list.replaceChildren(sideHint(HINT_NO_HEADINGS));
    return;
  }
  outlineMinLevel = ui.outline.reduce((lowest, entry) => Math.min(lowest, entry.level), 6);
  if (ui.outline.length > OUTLINE_WINDOWED_ABOVE) {
    list.classList.add("windowed");
    outlineRows = { from: 0, to: 0 };
    showOutlineRows(true);
  } else {
    fill(
      list,
      ui.outline.map((_, i) => outlineItem(i)),
    );
  }
  markOutline();
}

/** Brings the windowed outline's elements up to the part of the list in view. */
function showOutlineRows(force = false) {
  if (!outlineRows) return;
  const list = $("outline");
  const rows = logic.rowsInView(ui.outline.length, OUTLINE_ROW_PX, list.scrollTop - rowsTop(list), list.clientHeight, OUTLINE_SPARE_ROWS);
  if (!force && rows.from === outlineRows.from && rows.to === outlineRows.to) return;
  outlineRows = rows;
  const items = [];
  for (let i = rows.from; i < rows.to; i++) items.push(outlineItem(i));
  fill(list, [outlineSpacer(rows.from), ...items, outlineSpacer(ui.outline.length - rows.to)]);
}

/** Marks the outline entry of the section at the top of the visible pane. */
function markOutline() {
  const list = $("outline");
  const active = logic.activeEntry(ui.outline, currentLine());
  outlineActive = active;
  let marked = null;
  for (const child of list.children) {
    const on = child.dataset.i !== undefined && Number(child.dataset.i) === active;
    child.classList.toggle("on", on);
    if (on) marked = child;
  }
  if (marked) revealInList(list, marked);
  else if (outlineRows && active >= 0) revealRow(list, active);
}

// Where the first row starts in the list's scrolled content: below the list's own padding.
const rowsTop = (list) => parseFloat(getComputedStyle(list).paddingTop) || 0;

// Scrolls the windowed list so that entry `i`, which has no element now, comes into view; the
// list's scroll then makes its element.
function revealRow(list, i) {
  const top = rowsTop(list) + i * OUTLINE_ROW_PX;
  if (top < list.scrollTop) list.scrollTop = top;
  else if (top + OUTLINE_ROW_PX > list.scrollTop + list.clientHeight) list.scrollTop = top + OUTLINE_ROW_PX - list.clientHeight;
  showOutlineRows();
}

/** Marks the outline once both panes have been still for a moment. */
function scheduleMarkOutline() {
  clearTimeout(outlineTimer);
  outlineTimer = setTimeout(markOutline, OUTLINE_AFTER_SCROLL_MS);
}

// Scrolls only the list, never the page around it, and only when the item is not fully shown.
function revealInList(list, item) {
  const view = list.getBoundingClientRect();
  const box = item.getBoundingClientRect();
  if (box.top < view.top) list.scrollTop -= view.top - box.top;
  else if (box.bottom > view.bottom) list.scrollTop += box.bottom - view.bottom;
}

/**
 * Brings source line `line` to the top of the visible panes, smoothly; in the preview the
 * element `target`, when given, is what goes to the top.
 */
function jumpToLine(line, target) {
  pauseSync(JUMP_SYNC_PAUSE_MS);
  if (!inMode("preview")) {
    editor.gotoLine(line, false);
    editor.scrollToLine(line, true);
    fixEditorAfterJump(line);
  }
  if (!inMode("edit")) {
    const scroller = preview.scroller;
    if (target) preview.reveal(target);
    const top = target
      ? target.getBoundingClientRect().top - scroller.getBoundingClientRect().top + scroller.scrollTop - JUMP_MARGIN_PX
      : preview.scrollTopForLine(line);
    preview.scrollTo(top, true);
  }
  setTimeout(markOutline, OUTLINE_AFTER_JUMP_MS);
}

/**
 * The editor aims its smooth scroll with estimated heights of the lines it has not drawn yet, so
 * a long jump can stop short of the line; once the scroll has come to rest the line is put at
 * the top exactly. The user's own input in the editor pane meanwhile cancels the correction.
 */
function fixEditorAfterJump(line) {
  cancelJumpFix?.();
  const scroller = editor.view.scrollDOM;
  const pane = $("editor-pane");
  const started = performance.now();
  let last = scroller.scrollTop;
  let moved = false;
  let still = 0;
  let frame = 0;
  const cancel = () => {
    cancelAnimationFrame(frame);
    for (const type of USER_SCROLL_INPUT) pane.removeEventListener(type, cancel, true);
    cancelJumpFix = null;
  };
  const step = () => {
    const top = scroller.scrollTop;
    if (top !== last) moved = true;
    still = top === last ? still + 1 : 0;
    last = top;
    const elapsed = performance.now() - started;
    const resting = still >= SETTLED_FRAMES && (moved || elapsed > OUTLINE_AFTER_JUMP_MS);
    if (!resting && elapsed < JUMP_SETTLE_MAX_MS) {
      frame = requestAnimationFrame(step);
      return;
    }
    cancel();
    if (ui.open && logic.beyond(editor.topLine(), line, logic.SYNC_LINES)) editor.scrollToLine(line);
  };
  for (const type of USER_SCROLL_INPUT) pane.addEventListener(type, cancel, { capture: true, passive: true });
  frame = requestAnimationFrame(step);
  cancelJumpFix = cancel;
}

/** Refills the list of the document folder's Markdown files while its tab is shown. */
async function refreshFiles() {
  const list = $("files");
  if (list.hidden) return;
  const ticket = ++filesTicket;
  const dir = ui.file.dir;
  if (!dir) {
    list.replaceChildren(sideHint(HINT_UNTITLED));
    return;
  }
  let entries;
  try {
    entries = await call("list_folder", { dir });
  } catch (e) {
    if (ticket === filesTicket) list.replaceChildren(sideHint(HINT_FOLDER_FAILED + errText(e)));
    return;
  }
  if (ticket !== filesTicket) return;
  const title = el("div", { class: "recent-title", text: logic.basename(dir) });
  if (entries.length === 0) {
    list.replaceChildren(title, sideHint(HINT_NO_FILES));
    return;
  }
  fill(list, [
    title,
    ...entries.map((entry) =>
      el(
        "button",
        {
          class: entry.path === ui.file.path ? "side-item on" : "side-item",
          title: entry.path,
          onclick: () => openFromList(entry.path),
        },
        icon("doc"),
        el("span", { text: entry.name }),
      ),
    ),
  ]);
}

/** Refills the welcome screen's list of recent files; hides its block when there are none. */
function renderRecent() {
  const recent = ui.settings?.recent ?? [];
  $("recent-wrap").hidden = recent.length === 0;
  $("recent").replaceChildren(...recent.slice(0, logic.RECENT_SHOWN).map(recentItem));
}

function recentItem(path) {
  const remove = el(
    "button",
    {
      class: "icon-btn r-x",
      title: "Убрать из списка",
      onclick: (e) => {
        e.stopPropagation();
        forgetRecent(path);
      },
    },
    icon("x"),
  );
  return el(
    "li",
    { title: path, onclick: () => openFromList(path) },
    icon("doc"),
    el("span", { class: "r-name", text: logic.basename(path) }),
    // The marks keep the folder's own direction inside its right-to-left box.
    el("span", { class: "r-dir", text: LRM + logic.dirname(path) + LRM }),
    remove,
  );
}

/** Drops `path` from the page's recent list and the stored one, and shows the list again. */
function forgetRecent(path) {
  if (ui.settings) ui.settings.recent = ui.settings.recent.filter((p) => p !== path);
  call("forget_recent", { path }).catch(() => {});
  renderRecent();
}

// Opening asks about unsaved changes first and shows its own failures.
// An entry that did not open may name a file gone from the folder since the list was filled:
// the list is filled again.
function openFromList(path) {
  openPath(path)
    .then(() => ui.file.path !== path && refreshFiles())
    .catch((e) => console.error("open", errText(e)));
}

// ---------------------------------------------------------------------------------------------
// View settings and status bar.

const SETTINGS_SAVE_MS = 300;
// After the sidebar's slide of 0.22 s.
const SIDEBAR_SETTLE_MS = 250;
const MODES = ["edit", "split", "preview"];

let settingsTimer = 0;
let statsTimer = 0;
// Word counts of the editor document's parts, so a recount after an edit reads only what changed.
const docStats = new logic.DocumentStats();

/** Saves the whole settings record 300 ms after the last call; a failure is ignored. */
function saveSettings() {
  clearTimeout(settingsTimer);
  settingsTimer = setTimeout(() => {
    settingsTimer = 0;
    if (ui.settings) call("save_settings", { settings: ui.settings }).catch(() => {});
  }, SETTINGS_SAVE_MS);
}

// The editor and the preview measure their layout again after the panes changed size.
function remeasure() {
  if (editor) editor.view.requestMeasure();
  if (preview) preview.map = null;
}

/** Shows the theme setting: the root's data-theme, the theme button and the window's theme. */
function applyTheme() {
  const theme = ui.settings.theme;
  const named = theme === "light" || theme === "dark";
  if (named) document.documentElement.dataset.theme = theme;
  else delete document.documentElement.dataset.theme;
  const look = logic.themeButton(theme, logic.chordLabel?.("theme", ui.mac) ?? "");
  const button = $("btn-theme");
  button.title = look.title;
  button.replaceChildren(icon(look.icon));
  try {
    appWindow.setTheme(named ? theme : null).catch(() => {});
  } catch {
    // The window keeps its theme; the page shows its own either way.
  }
}

/** The next theme of the cycle, shown and saved. */
function stepTheme() {
  ui.settings.theme = logic.nextTheme(ui.settings.theme);
  applyTheme();
  saveSettings();
}

/** Shows the font size: the editor's text and, one pixel larger, the rendered document. */
function applyZoom() {
  const size = ui.settings.fontSize;
  const root = document.documentElement.style;
  root.setProperty("--editor-font", `${size}px`);
  root.setProperty("--preview-font", `${size + 1}px`);
  remeasure();
}

/** Zooms in (+1), out (-1) or back to the default size (0), and saves. */
function zoom(step) {
  ui.settings.fontSize = logic.zoomed(ui.settings.fontSize, step);
  applyZoom();
  saveSettings();
}

/** Shows the split: the editor pane's share of the room beside the sidebar. */
function applySplit() {
  document.documentElement.style.setProperty("--split", logic.splitCss(ui.settings.split));
}

/** Switches the view mode keeping the place shown; saves unless `save` is false. */
function setMode(mode, { save = true } = {}) {
  keepPlace(() => {
    document.body.classList.remove(...MODES.map((m) => "mode-" + m));
    document.body.classList.add("mode-" + mode);
    for (const button of $("modes").querySelectorAll("button[data-mode]")) {
      button.classList.toggle("on", button.dataset.mode === mode);
    }
    ui.settings.mode = mode;
    if (save) saveSettings();
  });
}

/** Shows or hides the sidebar; saves unless `save` is false. */
function setSidebar(show, { save = true } = {}) {
  document.body.classList.toggle("sidebar-hidden", !show);
  $("btn-sidebar").classList.toggle("on", show);
  ui.settings.sidebar = show;
  if (save) saveSettings();
  setTimeout(remeasure, SIDEBAR_SETTLE_MS);
}

/** Hides the sidebar when it shows, shows it when it is hidden. */
function toggleSidebar() {
  setSidebar(document.body.classList.contains("sidebar-hidden"));
}

/** Shows the sidebar tab "outline" or "files"; saves unless `save` is false. */
function setSideTab(tab, { save = true } = {}) {
  ui.settings.sidebarTab = tab;
  for (const button of document.querySelectorAll(".side-tabs button")) {
    button.classList.toggle("on", button.dataset.tab === tab);
  }
  $("outline").hidden = tab !== "outline";
  $("files").hidden = tab !== "files";
  if (tab === "files") refreshFiles();
  if (save) saveSettings();
}

/** Switches scroll synchronisation; switched on, the preview joins the editor at once. */
function setSync(on) {
  ui.settings.syncScroll = on;
  $("st-sync").classList.toggle("on", on);
  saveSettings();
  if (on) syncFrom("editor");
}

function toggleSync() {
  setSync(!ui.settings.syncScroll);
}

/** Shows every view setting as stored, saving nothing: the start-up's view. */
function applyView() {
  const s = ui.settings;
  applyTheme();
  applyZoom();
  applySplit();
  setMode(s.mode, { save: false });
  setSidebar(s.sidebar, { save: false });
  setSideTab(s.sidebarTab, { save: false });
  $("st-sync").classList.toggle("on", s.syncScroll);
}

/** Wires the side tabs and the pane divider. */
function wireView() {
  for (const button of document.querySelectorAll(".side-tabs button")) {
    button.addEventListener("click", () => setSideTab(button.dataset.tab));
  }
  // A windowed outline makes the elements of the rows scrolled into view, or shown when the
  // list appears or changes size.
  const outline = $("outline");
  outline.addEventListener("scroll", () => showOutlineRows(), { passive: true });
  new ResizeObserver(() => showOutlineRows()).observe(outline);
  const divider = $("divider");
  divider.addEventListener("pointerdown", (e) => {
    if (e.button !== 0) return;
    e.preventDefault();
    divider.setPointerCapture(e.pointerId);
    divider.classList.add("drag");
    document.body.classList.add("resizing");
    // Measured once: the drag itself changes only the split.
    const room = $("editor-pane").parentElement.getBoundingClientRect();
    const sidebar = document.body.classList.contains("sidebar-hidden") ? 0 : $("sidebar").getBoundingClientRect().width;
    const move = (ev) => {
      ui.settings.split = logic.splitAt(ev.clientX, room.left, room.width, sidebar);
      applySplit();
    };
    const end = () => {
      divider.removeEventListener("pointermove", move);
      divider.removeEventListener("pointerup", end);
      divider.removeEventListener("pointercancel", end);
      divider.classList.remove("drag");
      document.body.classList.remove("resizing");
      remeasure();
      saveSettings();
    };
    divider.addEventListener("pointermove", move);
    divider.addEventListener("pointerup", end);
    divider.addEventListener("pointercancel", end);
  });
  divider.addEventListener("dblclick", () => {
    ui.settings.split = logic.SPLIT_DEFAULT;
    applySplit();
    saveSettings();
  });
}

/**
 * Refreshes the status bar: the caret at once, the counts once the text has been still for a
 * moment, the line-ending and encoding labels of the document.
 */
function updateStatus() {
  if (!ui.open || !editor) return;
  $("st-pos").textContent = logic.positionText(editor.cursorInfo());
  clearTimeout(statsTimer);
  statsTimer = setTimeout(() => {
    statsTimer = 0;
    $("st-words").textContent = logic.countText(docStats.of(editor.doc));
  }, logic.statsDelay(editor.doc.length));
  const eol = logic.eolLabel(ui.file.eol, ui.file.mixed);
  $("st-eol").textContent = eol.label;
  $("st-eol").title = eol.title;
  $("st-enc").textContent = logic.encodingLabel(ui.file.bom);
}

// ---------------------------------------------------------------------------------------------
// Document life cycle: the current document, its unsaved state and recovery draft, the title,
// and the operations that replace, save, export and print it.

const DRAFT_DELAY_MS = 1000;
const FRAGMENT_AFTER_OPEN_MS = 150;

let draftTimer = 0;
// The draft's timer has fired while a render was about to be asked for: the render goes first.
let draftWaits = false;
// Cancels a draft that waits for the next frame to be drawn, or null.
let cancelDraftSend = null;
// {doc, text}: the text last sent for rendering while a draft was due, for that draft.
let sentText = null;
// Counts the texts loaded into the editor, so an answer that arrives after another document
// was loaded is not applied to it.
let loadCount = 0;
// Set while changeDocument puts a new text into the editor.
let changingDocument = false;

/** Shows the document's name, the unsaved dot and the window title. */
function updateTitle() {
  const name = $("doc-name");
  name.textContent = ui.open ? ui.file.name : logic.PRODUCT;
  name.classList.toggle("untitled", ui.open && ui.file.path === null);
  name.title = ui.file.path ?? "";
  $("dirty").hidden = !ui.dirty;
  const title = logic.windowTitle(ui.open ? ui.file.name : null, ui.dirty);
  document.title = title;
  Promise.resolve()
    .then(() => appWindow.setTitle(title))
    .catch(() => {});
}

/** Recomputes the unsaved state after an edit, and shows it when it flipped. */
function updateDirty() {
  if (recomputeDirty()) updateTitle();
}

/**
 * A document is unsaved while its file is gone or its text differs from the saved one. A flip
 * is reported to the back end; while unsaved, the draft is written once the text has been still
 * for a second. Answers whether the state flipped.
 */
function recomputeDirty() {
  const dirty = ui.open && (ui.diskGone || ui.savedDoc === null || !editor.doc.eq(ui.savedDoc));
  const flipped = dirty !== ui.dirty;
  if (flipped) {
    ui.dirty = dirty;
    call("set_dirty", { dirty }).catch(() => {});
  }
  cancelDraft();
  if (dirty) {
    draftTimer = setTimeout(() => {
      draftTimer = 0;
      // Above 2,000,000 characters the render waits as long as the draft; each of them turns
      // the whole text into a request, so they go one after the other, the render first.
      if (renderTimer) draftWaits = true;
      else sendDraftSoon();
    }, DRAFT_DELAY_MS);
  }
  return flipped;
}

const draftDue = () => draftTimer !== 0 || draftWaits || cancelDraftSend !== null;

function cancelDraft() {
  // The text kept for the cancelled draft would hold a whole copy of the document until the next.
  sentText = null;
  clearTimeout(draftTimer);
  draftTimer = 0;
  draftWaits = false;
  cancelDraftSend?.();
  cancelDraftSend = null;
}

// The draft goes out once the next frame has been drawn, so that it never lengthens a frame
// that already holds other work.
function sendDraftSoon() {
  cancelDraftSend = afterNextFrame(() => {
    cancelDraftSend = null;
    writeDraft().catch(() => {});
  });
}

/**
 * Sends the recovery draft of the current text while the document is unsaved: a long text as its
 * change from the text held for the renders, whole when there is none or it is no longer held.
 */
async function writeDraft() {
  const given = sentText;
  sentText = null;
  await renderOnItsWay;
  if (!ui.dirty) return;
  const doc = editor.doc;
  const change = given?.doc === doc ? null : changeSinceHeld(doc);
  if (change) {
    try {
      await call("update_draft", { draft: logic.draftRecord(ui.file, change.text), kept: change.kept });
      return;
    } catch (failure) {
      if (failure !== TEXT_NOT_HELD) throw failure;
    }
  }
  const text = given?.doc === doc ? given.text : doc.toString();
  await call("update_draft", { draft: logic.draftRecord(ui.file, text) });
}

/** Shows the document (true) or the welcome screen with the recent files (false). */
function showDocument(on) {
  ui.open = on;
  document.body.classList.toggle("no-doc", !on);
  if (!on) renderRecent();
  if (on) requestAnimationFrame(() => editor.view.requestMeasure());
}

// What the title bar and the window title show, and what the status bar shows beside the text.
const titleInputs = () => JSON.stringify([ui.open, ui.file.name, ui.file.path, ui.dirty]);
const statusInputs = () => JSON.stringify([ui.open, ui.file.eol, ui.file.mixed, ui.file.bom]);

/**
 * The one way the document state changes; afterwards every view derived from it is brought up
 * to date once. Each part of `change` is optional:
 * - `load` {text, file}: a new document: `file` laid over the untitled record, `text` with a new
 *   undo history, counting as saved and, with a path, as the text on disk;
 * - `file`: fields laid over the document record;
 * - `text`: a new text for the editor, as one edit the undo command can take back;
 * - `saved`: the editor document value that counts as saved, or true for the editor's value
 *   once `text` is in;
 * - `diskText`: the text known to be on disk, null for none;
 * - `gone`: whether the file is missing from disk;
 * - `keepUnsaved`: the unsaved state stays as last computed.
 */
function changeDocument(change) {
  const { load, file, text, saved, diskText, gone, keepUnsaved = false } = change;
  const before = { doc: editor.doc, dir: ui.file.dir, gone: ui.diskGone, title: titleInputs(), status: statusInputs() };
  // The editor's text is the loaded one until the first edit, and a long text is turned into a
  // string again only then (the editor would read a line break "\r" as "\n"). A text loaded as
  // it stands is rendered while the editor takes it in.
  const ahead = load ? takeRenderedAhead(load.text, load.file.dir) : null;
  const loading = load && text === undefined && rendersWhileLoading(load.text) ? (ahead?.loading ?? new LoadingText(load.text)) : null;
  if (load) {
    loadCount += 1;
    ui.file = { ...UNTITLED, ...load.file };
    editLog.clear();
    // A render asked for ahead may have come back already, its text held.
    if (!loading || heldRequest?.doc !== loading) heldRequest = null;
    preview.clear();
    previewText = 0;
    preview.scroller.scrollTop = 0;
    ui.renderedDoc = null;
    if (loading) {
      loadedText = { doc: loading, text: load.text };
      renderNow(loading, ahead?.answer);
    }
    editor.load(load.text);
    if (loading) {
      loading.doc = editor.doc;
      loading.load = loadCount;
      if (heldRequest?.doc === loading) heldRequest.doc = editor.doc;
    } else loadedText = load.text.includes("\r") ? null : { doc: editor.doc, text: load.text };
    ui.savedDoc = editor.doc;
    ui.diskText = ui.file.path !== null ? load.text : null;
    ui.diskGone = false;
    showDocument(true);
  }
  if (file) Object.assign(ui.file, file);
  if (text !== undefined && text !== editor.text()) {
    changingDocument = true;
    try {
      editor.replaceAll(text);
    } finally {
      changingDocument = false;
    }
  }
  if (saved !== undefined) ui.savedDoc = saved === true ? editor.doc : saved;
  if (diskText !== undefined) ui.diskText = diskText;
  if (gone !== undefined) ui.diskGone = gone;

  // A banner about the disk speaks of a state that no longer holds once the disk's text is
  // known again or the file is back.
  if (load || diskText !== undefined || (before.gone && !ui.diskGone)) dropBanner("disk");
  if (!keepUnsaved) recomputeDirty();
  if (titleInputs() !== before.title) updateTitle();
  const edited = editor.doc !== before.doc;
  if (edited || statusInputs() !== before.status) updateStatus();
  // Relative images resolve against the document's folder, and the folder is the file list.
  if (load || ui.file.dir !== before.dir) {
    if (!loading) renderNow();
    refreshFiles();
  } else if (edited) {
    scheduleRender();
  }
  if (load && !inMode("preview")) editor.focus();
}

/** Makes `text` the current document, with a new undo history; `file` overlays the untitled record. */
function loadText(text, file = {}) {
  changeDocument({ load: { text, file } });
}

function noteRecent(path) {
  if (ui.settings) ui.settings.recent = logic.toFront(ui.settings.recent ?? [], path);
}

const fileFields = ({ path, name, dir, eol, mixed, bom, hash }) => ({ path, name, dir, eol, mixed, bom, hash });

// An opened file moves to the front of the recent list; mixed line ends are announced.
function noteOpened(f) {
  noteRecent(f.path);
  if (f.mixed) toast(logic.mixedEolNotice(f.eol), "", 4000);
}

/** Loads an opened file (a FileData record). */
function loadFile(f) {
  loadText(f.text, fileFields(f));
  noteOpened(f);
}

/** Asks what to do with unsaved changes; true means the caller may replace the document. */
async function confirmDiscard() {
  if (!ui.dirty) return true;
  const choice = await modal({
    title: "Сохранить изменения в «" + ui.file.name + "»?",
    text: ui.diskGone ? "Файла на диске больше нет — без сохранения текст пропадёт." : "Если не сохранить, изменения пропадут.",
    buttons: [
      { id: "discard", label: "Не сохранять", kind: "danger" },
      { spacer: true },
      { id: "cancel", label: "Отмена" },
      { id: "save", label: "Сохранить", kind: "primary" },
    ],
  });
  if (choice === "save") return save();
  return choice === "discard";
}

/** A new untitled document, once unsaved changes were dealt with. */
async function newDocument() {
  if (!(await confirmDiscard())) return;
  call("unwatch").catch(() => {});
  loadText("", {});
}

/**
 * Opens the file at `path`; when it is the open document, only scrolls to `fragment`. A failure
 * leaves the current document as it is; a file that no longer exists leaves the recent list.
 */
async function openPath(path, fragment = "") {
  if (ui.open && ui.file.path === path) {
    if (fragment) scrollToAnchor(fragment);
    return;
  }
  if (!(await confirmDiscard())) return;
  let f;
  try {
    f = await call("open_file", { path });
  } catch (e) {
    const text = errText(e);
    toast("Не удалось открыть «" + logic.basename(path) + "»: " + text, "error", 4500);
    if (logic.isMissing(text) && ui.settings?.recent?.includes(path)) forgetRecent(path);
    return;
  }
  renderAhead(f);
  await withEditor(() => loadFile(f));
  if (fragment) setTimeout(() => scrollToAnchor(fragment), FRAGMENT_AFTER_OPEN_MS);
}

const folderArg = () => ui.file.dir || null;

/** The system's open dialog, then the chosen file. */
async function openDialog() {
  const path = await call("open_dialog", { dir: folderArg() });
  if (path !== null) await openPath(path);
}

/** Saves the document; an untitled one through the save dialog. True when it was saved. */
async function save() {
  if (!ui.open) return false;
  if (ui.file.path === null) return saveAs();
  return writeTo(ui.file.path);
}

/** The file name the save and export dialogs propose. */
function suggestedName() {
  return logic.suggestedName(ui.file, ui.outline);
}

/** Saves under a name chosen in the system's save dialog. True when it was saved. */
async function saveAs() {
  if (!ui.open) return false;
  const path = await call("save_dialog", { name: suggestedName(), dir: folderArg(), export: false });
  if (path === null) return false;
  return writeTo(path);
}

/**
 * Saves the current text to `path`. What counts as saved is the text as it was when the save
 * started: edits made meanwhile stay unsaved. A failure offers to save under another name.
 */
async function writeTo(path) {
  const snapshot = editor.doc;
  const text = snapshot.toString();
  const loaded = loadCount;
  const saving = { path, text };
  savesUnderWay.add(saving);
  let saved;
  try {
    saved = await call("save_file", { path, text, eol: ui.file.eol, bom: ui.file.bom });
  } catch (e) {
    savesUnderWay.delete(saving);
    const choice = await modal({
      title: "Не удалось сохранить",
      text: logic.basename(path) + ": " + errText(e),
      buttons: [
        { id: "cancel", label: "Закрыть" },
        { id: "as", label: "Сохранить как…", kind: "primary" },
      ],
    });
    return choice === "as" ? saveAs() : false;
  }
  savesUnderWay.delete(saving);
  noteRecent(saved.path);
  // Another document was loaded while the file was written: the file is saved, but the
  // document now shown is not the one that was.
  if (loaded !== loadCount) {
    toast("Сохранено");
    return true;
  }
  changeDocument({
    file: { path: saved.path, name: saved.name, dir: saved.dir, hash: saved.hash, mixed: false },
    saved: snapshot,
    diskText: text,
    gone: false,
  });
  toast("Сохранено");
  return true;
}

/** Exports the document as a standalone HTML page under a name chosen in the save dialog. */
async function exportHtml() {
  if (!ui.open) return;
  const { name, title } = logic.exportNames(suggestedName());
  const path = await call("save_dialog", { name, dir: folderArg(), export: true });
  if (path === null) return;
  try {
    await call("export_html", { path, text: editor.text(), title, dir: folderArg() });
  } catch (e) {
    toast("Не удалось экспортировать: " + errText(e), "error", 4500);
    return;
  }
  toast("HTML сохранён: " + logic.basename(path));
}

/** Prints the document once the preview shows its current text. */
async function print() {
  if (!ui.open) return;
  await renderNow();
  preview.flush();
  try {
    await call("print");
  } catch (e) {
    printFailed(errText(e));
  }
}

// The print command answers before its dialog closes, so a print that fails later is told by
// the event "print-failed" and shown the same way.
const printFailed = (text) => toast("Печать недоступна: " + text, "error");

// ---------------------------------------------------------------------------------------------
// External changes and recovery offers.

const checkQueue = new logic.Latest();
// Saves whose answer has not come yet, {path, text}: the watcher may report the file our own
// save wrote before that answer arrives, and it must not count as another program's change.
const savesUnderWay = new Set();

function isOwnSave(path, read) {
  const ours = [...savesUnderWay].filter((s) => s.path === path);
  if (read.f !== undefined) return ours.some((s) => s.text === read.f.text);
  // What it writes past the size the back end opens does not read back.
  return logic.isTooLarge(read.e) && ours.some((s) => logic.mayExceedOpenLimit(s.text));
}

/** Rereads the open file after the back end reported a change to `path`. */
function onFileChanged(path) {
  if (!ui.open || path !== ui.file.path) return;
  checkQueue.run(
    () => call("read_file", { path }).then((f) => ({ f }), (e) => ({ e: errText(e) })),
    (read) => {
      if (read && ui.open && ui.file.path === path && !isOwnSave(path, read)) applyReread(read);
    },
  );
}

function applyReread(read) {
  const wasGone = ui.diskGone;
  const action = logic.diskAction(read, { gone: wasGone, diskText: ui.diskText, dirty: ui.dirty, editorText: editor.text() });
  switch (action) {
    case "gone":
      changeDocument({ gone: true });
      showGoneBanner();
      break;
    case "same":
      // The file reads as the known text again: a warning that it could not be read is stale.
      if (unreadableBanner()) dropBanner("disk");
      changeDocument({ gone: false });
      break;
    case "unreadable":
      // Back, though unreadable: the file is there again, and the editor's text is still on disk
      // nowhere.
      if (wasGone) changeDocument({ gone: false, keepUnsaved: true });
      showUnreadableBanner(read.e);
      break;
    case "none":
      break;
    case "reload":
      reloadFrom(read.f);
      if (!wasGone) toast("Файл обновлён с диска");
      break;
    case "conflict":
      // A file that was gone left the document unsaved: the editor's text is on disk nowhere.
      changeDocument({ gone: false, keepUnsaved: true });
      showChangedBanner(read.f);
      break;
  }
}

function showGoneBanner() {
  banner("disk", {
    text: "Файл «" + ui.file.name + "» удалён или перемещён. Текст остался в редакторе — сохраните его, чтобы не потерять.",
    actions: [{ label: "Сохранить", primary: true, run: () => save() }],
  });
}

function showUnreadableBanner(failure) {
  banner("disk", {
    text: "Файл «" + ui.file.name + "» изменён на диске, но прочитать его не удалось: " + failure +
      ". В редакторе прежний текст; сохранение заменит им файл.",
    actions: [{ label: "Оставить мою версию", primary: true, run: () => dropBanner("disk") }],
  }).dataset.unreadable = "1";
}

const unreadableBanner = () => $("banners").querySelector('[data-banner="disk"][data-unreadable]');

function showChangedBanner(f) {
  banner("disk", {
    text: "Файл «" + ui.file.name + "» изменён на диске, а у вас есть несохранённые правки.",
    actions: [
      {
        label: "Оставить мою версию",
        primary: false,
        run: () => {
          // The disk's text becomes the known one, so saving overwrites it without asking again.
          changeDocument({ diskText: f.text, file: { hash: f.hash } });
        },
      },
      { label: "Загрузить с диска", primary: true, run: () => reloadFrom(f) },
    ],
  });
}

/** Takes the file's text as the new saved state, as one edit the undo command can take back. */
function reloadFrom(f) {
  changeDocument({
    file: { eol: f.eol, bom: f.bom, mixed: f.mixed, hash: f.hash },
    text: f.text,
    saved: true,
    diskText: f.text,
    gone: false,
  });
}

/** Shows the banner offering an earlier run's unsaved text. */
function offerRecovery(rec) {
  const id = "recovery-" + rec.id;
  banner(id, {
    text: logic.recoveryText(rec),
    kind: "info",
    actions: [
      {
        label: "Отбросить",
        primary: false,
        run: () => {
          dropBanner(id);
          call("discard_draft", { id: rec.id }).catch(() => {});
        },
      },
      { label: "Восстановить", primary: true, run: () => restore(rec, id) },
    ],
  });
}

/**
 * Makes an offered draft the current, unsaved document. The offer is discarded only once the
 * restored text has been written as the current draft.
 */
async function restore(rec, bannerId) {
  const d = rec.draft;
  if (!(await confirmDiscard())) return;
  dropBanner(bannerId);
  let load = { text: "", file: {} };
  let opened = null;
  let gone;
  if (d.path !== null && d.path !== undefined) {
    try {
      opened = await call("open_file", { path: d.path });
      load = { text: opened.text, file: fileFields(opened) };
    } catch (e) {
      if (logic.isMissing(errText(e))) {
        // The file is gone: an unsaved document of that path, so saving recreates it.
        load = { text: "", file: { path: d.path, name: logic.basename(d.path), dir: logic.dirname(d.path), eol: d.eol, bom: d.bom } };
        gone = true;
      } else {
        // The file is there but cannot be read (another program may have written it anew):
        // saving over it would lose that, so the draft comes back untitled and saving asks where.
        toast(logic.basename(d.path) + ": " + errText(e), "error", FAILURE_TOAST_MS);
      }
    }
  }
  // The draft's text goes over the loaded one, so the undo command shows what was on disk.
  await withEditor(() => changeDocument({ load, file: { eol: d.eol, bom: d.bom }, text: d.text, gone }));
  if (opened) noteOpened(opened);
  toast("Изменения восстановлены — не забудьте сохранить");
  try {
    await call("set_dirty", { dirty: ui.dirty });
    cancelDraft();
    await writeDraft();
    await call("discard_draft", { id: rec.id });
  } catch (e) {
    console.error("черновик не записан:", errText(e));
  }
}

// ---------------------------------------------------------------------------------------------
// Links, drag and drop and image insertion: clicks in the preview (task boxes and links), files
// dropped onto the window and the image command.

/** The preview's click handler: a task box toggles its source line, a link goes where it points. */
function onPreviewClick(e) {
  const target = e.target instanceof Element ? e.target : null;
  if (!target) return;
  const box = target.closest(".task-list-item-checkbox");
  if (box) {
    // The box shows the text's state only: it changes when the text does.
    e.preventDefault();
    toggleTaskBox(box);
    return;
  }
  const link = target.closest("a[href]");
  if (link) {
    e.preventDefault();
    followLink(link.getAttribute("href"));
  }
}

function toggleTaskBox(box) {
  const doc = editor.doc;
  if (ui.renderedDoc !== doc) {
    // The preview lags behind the text, so its line numbers may point at other lines.
    renderNow();
    return;
  }
  const item = box.closest("li[data-sourcepos]");
  const line = item ? logic.taskLine(item.getAttribute("data-sourcepos"), doc.lines) : null;
  if (line === null) return;
  const toggled = logic.toggleTask(doc.line(line).text);
  if (toggled !== null) editor.replaceLine(line, toggled);
}

function followLink(href) {
  const route = logic.routeLink(href, ui.file.dir);
  if (route.kind === "anchor") scrollToAnchor(route.id);
  else if (route.kind === "external") openExternal(route.url);
  else if (route.kind === "file") openExternal(route.path);
  else if (route.kind === "doc") openPath(route.path, route.fragment).catch((e) => console.error("open", errText(e)));
}

// Web and mail addresses go to the system's handler, other local files to the file manager.
function openExternal(target) {
  call("open_external", { target }).catch((e) => toast(errText(e), "error"));
}

/** Shows the place of the document's element with the id `id` (without its prefix). */
function scrollToAnchor(id) {
  if (!id) {
    jumpToLine(1, null);
    return;
  }
  const target = preview.elementById(logic.ID_PREFIX + id);
  if (!target) return;
  const holder = target.closest("[data-sourcepos]");
  const line = holder ? (logic.parseSourcepos(holder.getAttribute("data-sourcepos"))?.start ?? null) : null;
  if (inMode("edit") && line !== null) {
    editor.gotoLine(line);
    return;
  }
  jumpToLine(line ?? 1, target);
}

/** The "drag" event's handler: the overlay while files are over the window, then the drop. */
function onDrag(e) {
  const payload = e?.payload ?? {};
  const overlay = $("drop");
  if (payload.state === "enter") {
    $("drop-text").textContent = logic.dropPrompt(ui.open);
    overlay.hidden = false;
  } else if (payload.state === "leave") {
    overlay.hidden = true;
  } else if (payload.state === "drop") {
    overlay.hidden = true;
    const paths = Array.isArray(payload.paths) ? payload.paths : [];
    withEditor(() => dropFiles(paths, payload.x, payload.y));
  }
}

function dropFiles(paths, x, y) {
  const action = logic.dropAction(paths, { open: ui.open, editing: !inMode("preview") });
  if (action.kind === "insert") insertImages(action.images, dropPosition(x, y));
  else if (action.kind === "open") openPath(action.path).catch((e) => console.error("open", errText(e)));
  else toast(action.text, "error");
}

// The document position under a drop point on the editor pane, or null (the selection then).
function dropPosition(x, y) {
  const box = $("editor-pane").getBoundingClientRect();
  const inside = x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;
  return inside ? editor.posAt(x, y) : null;
}

/** The image command: an image chosen in the system's dialog is referenced at the selection. */
async function insertImage() {
  if (!needEditor()) return;
  const path = await call("pick_image", { dir: ui.file.dir || null });
  if (path === null) return;
  insertImages([path], null);
}

/** Inserts references to the images `paths` at the position `pos`, or over the selection when null. */
function insertImages(paths, pos) {
  editor.insertAt(logic.imageMarkdown(paths, ui.file.dir), pos);
}

// ---------------------------------------------------------------------------------------------
// Commands and keyboard shortcuts. Every user action that is not plain typing runs by its id
// through `run`, whether a button (data-cmd), a chord or the "menu" event names it.

// While a dialog is shown only these run.
const MODAL_COMMANDS = new Set(["undo", "redo", "select-all"]);
const FAILURE_TOAST_MS = 4000;

/** The command runs only with an open document. */
const withDocument = (fn) => () => (ui.open ? fn() : undefined);

/** The command edits the text: it runs only when `needEditor` lets it. */
const editing = (fn) => () => (needEditor() ? fn() : undefined);

/** The page's commands by id; each may answer a promise, which `run` waits for. */
const COMMANDS = Object.freeze({
  new: () => newDocument(),
  open: () => openDialog(),
  save: () => save(),
  "save-as": () => saveAs(),
  export: () => exportHtml(),
  print: () => print(),
  // With unsaved changes the window answers with "confirm-quit" instead of closing.
  close: () => call("close_window"),
  quit: () => requestQuit(),
  undo: () => undoHere("undo"),
  redo: () => undoHere("redo"),
  "select-all": () => selectAllHere(),
  find: editing(() => editor.find(false)),
  replace: editing(() => editor.find(true)),
  "find-next": editing(() => editor.findNext()),
  "find-prev": editing(() => editor.findPrev()),
  bold: editing(() => editor.wrap("**")),
  italic: editing(() => editor.wrap("*")),
  strike: editing(() => editor.wrap("~~")),
  code: editing(() => editor.wrap("`")),
  link: editing(() => editor.link()),
  h1: editing(() => editor.lines("h1")),
  h2: editing(() => editor.lines("h2")),
  h3: editing(() => editor.lines("h3")),
  paragraph: editing(() => editor.lines("paragraph")),
  ul: editing(() => editor.lines("ul")),
  ol: editing(() => editor.lines("ol")),
  task: editing(() => editor.lines("task")),
  quote: editing(() => editor.lines("quote")),
  codeblock: editing(() => editor.codeBlock()),
  table: editing(() => editor.table()),
  hr: editing(() => editor.hr()),
  image: () => insertImage(),
  "mode-edit": withDocument(() => setMode("edit")),
  "mode-split": withDocument(() => setMode("split")),
  "mode-preview": withDocument(() => setMode("preview")),
  sidebar: () => toggleSidebar(),
  "sync-scroll": () => toggleSync(),
  theme: () => stepTheme(),
  "zoom-in": () => zoom(1),
  "zoom-out": () => zoom(-1),
  "zoom-reset": () => zoom(0),
});

/**
 * Runs the command `id` and settles when it has finished; callers need not wait. Unknown ids,
 * and while a dialog is shown every command but undo, redo and select-all, do nothing. A failure
 * is shown in an error toast; every command run is counted in `__scptCommands`.
 */
async function run(id) {
  if (!Object.hasOwn(COMMANDS, id)) return;
  // A command given while the start-up still builds the editor runs once it is there, in its
  // place among the keys typed meanwhile.
  if (earlyInput) return earlyInput.command(() => runNow(id));
  return runNow(id);
}

async function runNow(id) {
  if (modalOpen() && !MODAL_COMMANDS.has(id)) return;
  try {
    await COMMANDS[id]();
  } catch (e) {
    console.error("command", id, errText(e));
    toast(errText(e), "error", FAILURE_TOAST_MS);
  }
  globalThis.__scptCommands = (globalThis.__scptCommands ?? 0) + 1;
}

/** Whether an editing command may go on; shows the editor when only the preview is shown. */
function needEditor() {
  if (!ui.open) return false;
  if (inMode("preview")) setMode("split");
  return true;
}

/** The focus is in a plain text field: one of the page's, or of the editor's search panel. */
function inPlainInput() {
  const focused = document.activeElement;
  if (!focused || (focused.tagName !== "INPUT" && focused.tagName !== "TEXTAREA")) return false;
  return !focused.closest(".cm-content");
}

// Undo or redo: a plain field's own, otherwise the document's.
function undoHere(which) {
  if (inPlainInput()) document.execCommand(which);
  else if (ui.open) editor[which]();
}

/** Selects all of the focused field, the preview's document, or the editor's text. */
function selectAllHere() {
  if (inPlainInput()) {
    document.activeElement.select();
    return;
  }
  if (!ui.open) return;
  const article = $("preview");
  const selection = document.getSelection();
  const inPreview = selection.anchorNode !== null && article.contains(selection.anchorNode);
  if (inMode("preview") || (inPreview && !editor.view.hasFocus)) {
    // All of it, also what a large document holds out of the page.
    preview.flush();
    const range = document.createRange();
    range.selectNodeContents(article);
    selection.removeAllRanges();
    selection.addRange(range);
    return;
  }
  editor.selectAll();
  editor.focus();
}

// Sees every key before the editor, its search panel or any other element. A chord never
// reaches the editor's own bindings. Undo and redo in a plain field run the field's own history
// through the command too: WebKitGTK binds no key to it.
function routeKey(e) {
  const id = logic.commandFor(e, false);
  if (id === null) return;
  e.preventDefault();
  e.stopPropagation();
  run(id);
}

// Shows the chords next to the commands: in the titles of their buttons, as the titles of the
// mode buttons and in the welcome screen's key hints. The theme button builds its own title.
function labelCommands() {
  const label = (id) => logic.chordLabel(id, ui.mac);
  for (const node of document.querySelectorAll("[data-cmd][title]")) {
    const chord = label(node.dataset.cmd);
    if (chord && node.id !== "app-btn-theme") node.title += " (" + chord + ")";
  }
  for (const node of $("modes").querySelectorAll("button[data-cmd]")) node.title = label(node.dataset.cmd);
  for (const node of document.querySelectorAll("kbd[data-kbd]")) node.textContent = label(node.dataset.kbd);
}

/** Labels the commands with their chords and, where the page owns the keys, routes them. */
function wireCommands() {
  labelCommands();
  if (!ui.mac) document.addEventListener("keydown", routeKey, true);
}

// ---------------------------------------------------------------------------------------------
// Start-up: the window's listeners, the back end's events, the files named at start and the
// quit request.

/** Opens the last path named at start that is not an image; answers whether there was one. */
async function takePending() {
  const path = logic.pendingToOpen(await call("take_pending"));
  if (path === null) return false;
  await openPath(path);
  return true;
}

/** Asks about unsaved changes, then ends the program. */
async function requestQuit() {
  if (await confirmDiscard()) await call("quit");
}

// Buttons that act on the editor must not take the focus or the selection from it.
const KEEPS_FOCUS = ".format-bar button, .titlebar button, .st-btn";

/** Registers the window's listeners. */
function wireUi() {
  document.addEventListener("mousedown", (e) => {
    if (e.target instanceof Element && e.target.closest(KEEPS_FOCUS)) e.preventDefault();
  });
  document.addEventListener("click", (e) => {
    const target = e.target instanceof Element ? e.target.closest("[data-cmd]") : null;
    // Document content never runs commands.
    if (target && !target.closest("#app-preview")) run(target.dataset.cmd);
  });
  wireView();
  wireCommands();
  const article = $("preview");
  article.addEventListener("click", onPreviewClick);
  article.addEventListener("auxclick", (e) => {
    if (e.target instanceof Element && e.target.closest("a")) e.preventDefault();
  });
  window.addEventListener("resize", () => {
    if (preview) preview.map = null;
  });
}

async function subscribe() {
  await listen("menu", (e) => run(e.payload));
  await listen("drag", onDrag);
  await listen("file-changed", (e) => onFileChanged(e.payload));
  await listen("print-failed", (e) => printFailed(String(e.payload)));
  await listen("confirm-quit", () => {
    // A close request while a dialog is shown is dropped; the next one asks again.
    if (!modalOpen()) requestQuit().catch((e) => console.error("quit", errText(e)));
  });
  await listen("open-pending", () => takePending().catch((e) => console.error("open-pending", errText(e))));
}

function followFullscreen() {
  Promise.resolve()
    .then(() =>
      appWindow.onResized(async () => {
        let full = false;
        try {
          full = (await appWindow.isFullscreen()) === true;
        } catch {
          full = false;
        }
        document.body.classList.toggle("fullscreen", full);
      }),
    )
    .catch(() => {});
}

// What the page can take later comes once the first screen is up and the page is idle, or a
// second after start-up at the latest.
function afterStart(fn) {
  if (typeof requestIdleCallback === "function") requestIdleCallback(fn, { timeout: 1000 });
  else setTimeout(fn, 0);
}

// A promise with its resolve function: {promise, resolve}.
function resolvers() {
  let resolve;
  const promise = new Promise((r) => (resolve = r));
  return { promise, resolve };
}

// Keys that edit or move the caret in a way the early input cannot keep.
const UNKEPT_KEYS = new Set(["Backspace", "Delete", "Insert", "Tab", "ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown", "Home", "End", "PageUp", "PageDown"]);
// The key code of a key an input method takes.
const IME_KEY_CODE = 229;
const MODIFIER_KEYS = new Set(["Control", "Shift", "Alt", "AltGraph", "Meta", "CapsLock"]);

/**
 * Keeps what the user does while the start-up builds the editor, in order: the text typed or
 * composed and the commands given (`command`). `replay` hands them to the editor in that order
 * once it is built and the files named at start are open. Backspace takes back the last character
 * kept; any other key that edits or moves (and Backspace with nothing kept), a chord the page runs
 * no command for (a paste, a word deleted) and a composition elsewhere than in the page's own
 * field end the keeping of keys, and the keys after it are dropped rather than put in out of order.
 */
function keepEarlyInput() {
  const items = []; // {text} or {run}
  let stopped = false;
  const waiting = () => items.some((item) => item.run);
  const addText = (text) => {
    const last = items.at(-1);
    if (stopped || !text) return;
    if (last && "text" in last) last.text += text;
    else items.push({ text });
  };
  // An input method composes only into a field that has the focus: until the editor is there, a
  // hidden one of the page's own has it, so the composed text is kept like the keys typed.
  // What the field holds once a composition has ended, or once text came in without one (a
  // character picker, an on-screen keyboard), is taken out of it; whichever of the two events
  // the engine sends last finds it empty.
  const field = el("textarea", { class: "early-input", "aria-hidden": "true", tabindex: "-1" });
  let composing = null;
  const take = () => {
    addText(field.value);
    field.value = "";
  };
  field.addEventListener("compositionstart", () => {
    composing ??= resolvers();
  });
  const ended = () => {
    take();
    composing?.resolve();
    composing = null;
  };
  field.addEventListener("compositionend", ended);
  // The focus going elsewhere (the editor, once it holds the file) ends a composition; should the
  // engine not say so, what it left in the field counts as composed.
  field.addEventListener("blur", () => setTimeout(() => composing && ended(), 0));
  field.addEventListener("input", (e) => {
    if (!e.isComposing && composing === null) take();
  });
  document.body.append(field);
  if (!document.activeElement || document.activeElement === document.body) field.focus({ preventScroll: true });
  const keep = (e) => {
    // A chord the page runs as a command comes through `command`, in its place.
    if (e.defaultPrevented || MODIFIER_KEYS.has(e.key)) return;
    // The editor, once it has the focus with nothing kept before, takes its keys itself.
    if (editor?.view.hasFocus && !items.length && !stopped) return;
    const focused = document.activeElement;
    const ours = !focused || focused === document.body || focused === field;
    // An input method's keys come as "Process" or, in this web view, "Unidentified", with the key
    // code 229, the key that starts a composition with its modifiers held.
    if (e.isComposing || e.key === "Process" || e.keyCode === IME_KEY_CODE) {
      // The keys of a composition in the page's field are the input method's: its text comes
      // at the composition's end.
      if (!ours || editor?.view.hasFocus) stopped = true;
      return;
    }
    if (e.ctrlKey || e.metaKey || e.altKey) {
      stopped = true;
      return;
    }
    const text = e.key === "Enter" ? "\n" : [...e.key].length === 1 ? e.key : "";
    if (!text && !UNKEPT_KEYS.has(e.key)) return;
    // A focused button or field takes its own keys, unless they follow a command that waits.
    if (!editor?.view.hasFocus && !waiting() && !ours) return;
    e.preventDefault();
    const last = items.at(-1);
    if (stopped) return;
    if (e.key === "Backspace" && last?.text) last.text = [...last.text].slice(0, -1).join("");
    else if (!text) stopped = true;
    else addText(text);
  };
  document.addEventListener("keydown", keep, true);
  const giveText = (text) => {
    if (!text || !ui.open || !editor?.view.hasFocus) return;
    const view = editor.view;
    view.dispatch(view.state.replaceSelection(text), { scrollIntoView: true, userEvent: "input.type" });
  };
  return {
    command: (run) => new Promise((resolve) => items.push({ run: () => run().then(resolve) })),
    async replay() {
      // A composition under way ends first: its text goes in its place.
      while (composing) await composing.promise;
      // Keys go where they would from now on: a command replayed may show a question to answer.
      // Commands given meanwhile go after those kept.
      document.removeEventListener("keydown", keep, true);
      field.remove();
      while (items.length) {
        const item = items.shift();
        if (item.run) await item.run();
        else giveText(item.text);
      }
    },
  };
}

/** The page's start-up: settings, editor and preview, view, listeners, offers, files named at start. */
async function start() {
  try {
    const data = await call("startup");
    ui.settings = data.settings;
    ui.mac = data.platform === "macos";
    document.body.classList.toggle("platform-other", !ui.mac);
    mountPreview();
    applyView();
    wireUi();
    showDocument(false);
    updateTitle();
    await subscribe();
    followFullscreen();
    for (const rec of data.recovery) offerRecovery(rec);
    globalThis.__scpt = {
      ui,
      editor: () => editor,
      preview: () => preview,
      run,
      openPath,
      save,
      L: logic,
    };
    // The page is up and takes input: commands, drops and the files named at start wait for the
    // editor, which is built next.
    document.body.dataset.shown = "1";
    markStep("start:shown");
    earlyInput = keepEarlyInput();
    // A file named at start is asked for before the editor's code, so that its render is on its
    // way while that code loads.
    const opening = takePending();
    editorBuilt = loadEditor().then(() => {
      mountEditing();
      markStep("start:editor");
    });
    await opening;
    await editorBuilt;
    // After the files named at start, which the keys typed meanwhile are meant for.
    await earlyInput.replay();
    earlyInput = null;
    document.body.dataset.ready = "1";
    afterStart(() => editorModule.loadHtmlLanguage().catch((e) => console.error("html", errText(e))));
  } catch (e) {
    console.error("start", e);
    document.body.replaceChildren("Не удалось запустить: " + errText(e));
  }
}

/**
 * The module's one export: what the page's tests drive and inspect. The editor and the preview
 * are read when asked for, since they are built at start.
 */
export const testing = Object.freeze({
  get editor() {
    return editor;
  },
  get preview() {
    return preview;
  },
  ui,
  UNTITLED,
  appWindow,
  call,
  listen,
  errText,
  $,
  el,
  icon,
  toast,
  modal,
  modalOpen,
  banner,
  dropBanner,
  loadEditor,
  mountEditing,
  renderNow,
  currentLine,
  keepPlace,
  refreshFiles,
  renderRecent,
  forgetRecent,
  applyView,
  applySplit,
  wireView,
  setMode,
  setSidebar,
  toggleSidebar,
  setSideTab,
  setSync,
  toggleSync,
  stepTheme,
  zoom,
  updateStatus,
  updateDirty,
  loadText,
  confirmDiscard,
  newDocument,
  openPath,
  openDialog,
  save,
  saveAs,
  exportHtml,
  print,
  run,
});

// Runs up to its first await now; the rest of the module has been evaluated by then.
start();
