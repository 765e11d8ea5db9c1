// The page's controller: the only module that talks to the back end. Its first section is the
// foundation every later section shares: the bridge (call, errText, listen), the page state,
// element lookup and construction, and the three kinds of notice (toasts, modal dialogs, banners).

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
