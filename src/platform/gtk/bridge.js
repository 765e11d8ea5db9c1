// The page's one way to the native back end, put into the page before any of its scripts runs.
//
//   __scriptory.invoke(name, args)     -> Promise. Calls a back-end command with a JSON-able
//                                        args record (absent: no arguments). Resolves with the
//                                        command's JSON answer; rejects with its failure text, a
//                                        plain string, unchanged.
//   __scriptory.listen(event, handler) -> Promise of an unlisten function. handler({event,
//                                        payload}) runs for every emission of the event, in
//                                        emission order; calling unlisten() stops it.
//   __scriptory.window                 -> the page's own window; every operation answers a
//                                        Promise:
//     .setTitle(text)
//     .setTheme(theme)                   "light", "dark", or null to follow the system
//     .isFullscreen()                    -> boolean
//     .onResized(handler)                -> Promise of unlisten; handler({event, payload:
//                                           {width, height}}) in physical pixels
//     .startDragging()                   moves the window with the pointer
//     .toggleMaximize()
//
// An element bearing the attribute data-drag-region (empty value) moves the window when
// pressed with the primary button itself, and a double press there maximises or restores
// it; a button, link, form control, summary, editable element, element with a tab index other
// than -1 or with an interactive role on the way up keeps the press for the page.
(() => {
  'use strict';
  if (window.__scriptory) return;

  const fetchNative = window.fetch.bind(window);
  const toJson = JSON.stringify;
  const fromJson = JSON.parse;
  const listeners = new Map();

  // The last large text answer of each command, {number, text}: the next call of the command
  // names it, and the back end then sends only what changed in the middle.
  const heldTexts = new Map();

  function post(path, args) {
    const body = args === undefined ? '{}' : toJson(args);
    const held = heldTexts.get(path);
    const query = held ? '?base=' + held.number : '';
    return fetchNative('ipc://localhost/' + path + query, {
      method: 'POST',
      body,
      headers: { 'Content-Type': 'text/plain' },
    }).then(async (response) => {
      const text = await response.text();
      if (!response.ok) throw text;
      // A text answer arrives as itself, any other answer as JSON.
      if ((response.headers.get('Content-Type') || '').startsWith('text/plain')) return heldText(path, held, response.headers, text);
      return text === '' ? null : fromJson(text);
    });
  }

  // The whole text of a text answer: `part` is all of it, or the middle between the head and
  // the tail of the held text that stayed as they were.
  function heldText(path, held, headers, part) {
    const number = Number(headers.get('X-Scriptory-Text'));
    if (!number) return part;
    const change = headers.get('X-Scriptory-Change');
    let text = part;
    if (change !== null) {
      const [head, tail] = change.split(' ').map(Number);
      text = held.text.slice(0, head) + part + held.text.slice(held.text.length - tail);
    }
    // Answers of concurrent calls may come in any order; the newest text is the one kept.
    if (!(heldTexts.get(path)?.number > number)) heldTexts.set(path, { number, text });
    return text;
  }

  function listen(event, handler) {
    if (typeof handler !== 'function') return Promise.reject('listen: handler is not a function');
    let set = listeners.get(event);
    if (!set) listeners.set(event, (set = new Set()));
    const entry = { handler };
    set.add(entry);
    return Promise.resolve(() => {
      set.delete(entry);
    });
  }

  // Called by the shell for every event, one call per emission, in emission order.
  function emit(event, payload) {
    const set = listeners.get(event);
    if (!set) return;
    for (const entry of [...set]) {
      try {
        entry.handler({ event, payload });
      } catch (error) {
        console.error(error);
      }
    }
  }

  const appWindow = Object.freeze({
    setTitle: (title) => post('window/set_title', { title: String(title) }),
    setTheme: (theme) => post('window/set_theme', { theme: theme ?? null }),
    isFullscreen: () => post('window/is_fullscreen'),
    onResized: (handler) => listen('window-resized', handler),
    startDragging: () => post('window/start_dragging'),
    toggleMaximize: () => post('window/toggle_maximize'),
  });

  const bridge = {
    invoke: (name, args) => post(encodeURIComponent(String(name)), args),
    listen,
    window: appWindow,
  };
  Object.defineProperty(bridge, '_emit', { value: emit });
  Object.defineProperty(window, '__scriptory', { value: Object.freeze(bridge) });

  const DRAG_ATTRIBUTE = 'data-drag-region';
  const INTERACTIVE_ROLES = new Set([
    'button', 'link', 'menuitem', 'tab', 'checkbox', 'radio', 'switch', 'option',
  ]);
  const INTERACTIVE_TAGS = new Set([
    'BUTTON', 'A', 'INPUT', 'SELECT', 'TEXTAREA', 'OPTION', 'SUMMARY', 'LABEL',
  ]);

  function keepsPress(element) {
    if (INTERACTIVE_TAGS.has(element.tagName)) return true;
    if (element.isContentEditable) return true;
    if (element.hasAttribute('tabindex') && element.getAttribute('tabindex').trim() !== '-1') return true;
    return INTERACTIVE_ROLES.has((element.getAttribute('role') || '').trim());
  }

  document.addEventListener('mousedown', (event) => {
    if (event.button !== 0) return;
    const target = event.target;
    if (!(target instanceof Element) || !target.hasAttribute(DRAG_ATTRIBUTE)) return;
    for (let element = target; element; element = element.parentElement) {
      if (keepsPress(element)) return;
    }
    const step = event.detail === 2 ? appWindow.toggleMaximize() : appWindow.startDragging();
    step.catch(() => {});
  });
})();
