// The page's controller: the only module that talks to the back end. Its first section is the
// foundation every later section shares: the bridge (call, errText, listen), the page state,
// element lookup and construction, and the three kinds of notice (toasts, modal dialogs, banners).
// The editing section follows: the editor and the preview, the render road of a keystroke and
// scroll synchronisation.

import { Editor } from "./editor.js";
import { Preview } from "./preview.js";
import * as logic from "./logic.js";

// ---------------------------------------------------------------------------------------------
// Bridge. The shell injects its object before any page script runs; it is taken once, here.

const shell = globalThis.__scriptory ?? null;

function bridgeMissing() {
  return Promise.reject("нет связи с программой");
}

/** Runs a back-end command; resolves with its JSON answer, rejects with its failure text. */
export function call(cmd, args) {
  if (!shell) return bridgeMissing();
  return args === undefined ? shell.invoke(cmd) : shell.invoke(cmd, args);
}

/**
 * Registers `handler` for a back-end event; it receives {event, payload}. Answers a promise of
 * the function that unregisters it.
 */
export function listen(event, handler) {
  if (!shell) return bridgeMissing();
  return shell.listen(event, handler);
}

/**
 * The current window: setTitle(text), setTheme("light" | "dark" | null), isFullscreen() and
 * onResized(handler), each answering a promise. Without a shell every one of them rejects.
 */
export const appWindow = shell?.window ?? {
  setTitle: bridgeMissing,
  setTheme: bridgeMissing,
  isFullscreen: bridgeMissing,
  onResized: bridgeMissing,
};

/** The text to show for a failure: back-end failures are already plain texts. */
export function errText(e) {
  if (typeof e === "string") return e;
  if (e !== null && e !== undefined && e.message !== null && e.message !== undefined) return String(e.message);
  return String(e);
}

// ---------------------------------------------------------------------------------------------
// Page state.

/** The document record of an untitled document; every loaded document is merged onto a copy. */
export const UNTITLED = Object.freeze({
  path: null,
  name: "Без названия",
  dir: "",
  eol: "lf",
  mixed: false,
  bom: false,
  hash: null,
});

export const ui = {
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
export function $(name) {
  return document.getElementById("app-" + name);
}

/**
 * Creates an element: props "class" and "text" set the class name and text, "onX" adds a listener
 * for event X, any other key becomes an attribute. Falsy children are left out.
 */
export function el(tag, props = {}, ...children) {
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
export function icon(name) {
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
export function toast(text, kind = "", ms = 2600) {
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
export function modal({ title, text = "", buttons, cancel = "cancel" }) {
  const answered = modalChain.then(() => showModal(title, text, buttons, cancel));
  modalChain = answered.catch(() => {});
  return answered;
}

/** True while a dialog is shown. */
export function modalOpen() {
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
      if (e.key === "Escape") {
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
export function banner(id, { text, kind = "", actions = [] }) {
  dropBanner(id);
  const node = el("div", { class: "banner " + kind, "data-banner": id }, el("span", { class: "banner-text", text }));
  for (const action of actions) {
    node.append(el("button", { class: action.primary ? "btn primary" : "btn ", onclick: () => action.run() }, action.label));
  }
  $("banners").append(node);
}

/** Removes the banner with that id, if one is shown. */
export function dropBanner(id) {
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
export let editor = null;
export let preview = null;

const renderQueue = new logic.Latest();
let renderTimer = 0;
// Resolvers of the promises renderNow handed out, resolved by the next result applied.
let renderWaiters = [];
let syncFrame = 0;

const COPY_LABEL = "Копировать";
const COPY_FEEDBACK_MS = 1500;

const inMode = (mode) => document.body.classList.contains("mode-" + mode);

/**
 * Builds the editor in its host and the preview in its pane, and wires the keystroke's road:
 * every change asks for a render, both panes' scrolls and the user's input in them drive scroll
 * synchronisation.
 */
export function mountEditing() {
  editor = new Editor($("editor"), {
    onChange: onEditorChange,
    onScroll: () => onScroll("editor"),
  });
  preview = new Preview($("preview-scroll"), $("preview"), { onDecorate: decorate });
  $("preview-scroll").addEventListener("scroll", () => onScroll("preview"), { passive: true });
  // The pane the user works in leads; capture sees the input before the panes' own handlers.
  for (const [pane, lead] of [["editor-pane", "editor"], ["preview-pane", "preview"]]) {
    for (const type of ["wheel", "pointerdown", "keydown", "touchstart"]) {
      $(pane).addEventListener(type, () => (ui.driver = lead), { passive: true, capture: true });
    }
  }
}

function onEditorChange() {
  // Typing into the editor takes the lead back from the preview.
  if (ui.driver === "preview" && document.activeElement?.closest(".cm-editor")) ui.driver = "editor";
  scheduleRender();
}

/** Asks for a render once the editor has been still for the document's render delay. */
export function scheduleRender() {
  clearTimeout(renderTimer);
  renderTimer = setTimeout(renderNow, logic.renderDelay(editor.doc.length));
}

/**
 * Asks for a render of the editor's current text at once; resolves when the next render result
 * is applied or fails. Only the newest request waiting behind a running render is sent.
 */
export function renderNow() {
  clearTimeout(renderTimer);
  renderTimer = 0;
  const doc = editor.doc;
  const req = { text: doc.toString(), dir: ui.file.dir || null, remoteImages: ui.settings?.remoteImages ?? true };
  const applied = new Promise((resolve) => renderWaiters.push(resolve));
  renderQueue.run(
    () => call("render", { req }),
    (html, ...failure) => {
      try {
        if (failure.length) {
          // The last good preview stays.
          console.error("render", errText(failure[0]));
        } else {
          preview.update(html);
          ui.renderedDoc = doc;
          afterRender();
        }
      } finally {
        const waiters = renderWaiters;
        renderWaiters = [];
        for (const resolve of waiters) resolve();
      }
    },
  );
  return applied;
}

function afterRender() {
  if (ui.settings?.syncScroll && inMode("split") && ui.driver === "editor") syncFrom("editor");
}

/** Decorates a block the preview inserted: copy buttons, live task boxes, broken images. */
export function decorate(node) {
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
export async function copyText(text) {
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
export function pauseSync(ms = 120) {
  ui.syncPause = performance.now() + ms;
}

/** The scroll handler of both panes: the lead pane's scrolls move the other one. */
export function onScroll(source) {
  // The following pane's own scroll events do not synchronise back.
  if (source === ui.driver) syncFrom(source);
}

/** Brings the pane other than `source` to the same place, once, in the next frame. */
export function syncFrom(source) {
  if (!ui.open || !ui.settings?.syncScroll || !inMode("split")) return;
  if (performance.now() < ui.syncPause) return;
  cancelAnimationFrame(syncFrame);
  syncFrame = requestAnimationFrame(() => {
    syncFrame = 0;
    if (source === "editor") previewFollowsEditor();
    else editorFollowsPreview();
  });
}

// The last lines can never reach the top edge, so the two bottoms are tied to each other.
function previewFollowsEditor() {
  const scroller = preview.scroller;
  const target = editor.atBottom() ? scroller.scrollHeight : preview.scrollTopForLine(editor.topLine());
  if (logic.beyond(scroller.scrollTop, target, logic.SYNC_PX)) scroller.scrollTop = target;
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
export function currentLine() {
  if (!editor || !ui.open) return null;
  return inMode("preview") ? preview.topLine() : editor.topLine();
}

/**
 * Runs `switchMode` (which changes the body's mode class) keeping the line at the top of the
 * visible pane at the top of the panes shown afterwards.
 */
export function keepPlace(switchMode) {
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
