// The page's one way to the native back end, put into the page before any of its scripts runs.
//
//   __scriptory.invoke(name, args)     -> Promise. Calls a back-end command with a JSON-able
//                                        args record (absent: no arguments). Resolves with the
//                                        command's JSON answer; rejects with its failure text, a
//                                        plain string, unchanged.
//   __scriptory.invokeText(name, args, early)
//                                      -> Promise of {value, number, change}: as invoke, and for a
//                                        text answer its number and, when it came as a change of
//                                        the command's previous text (number `from`), the UTF-16
//                                        lengths of that text's unchanged head and tail and
//                                        slice(from, to) of the new text; change is null
//                                        otherwise, number 0 for a text not kept. With `early`
//                                        ({chars, then}), a whole text answer still arriving
//                                        calls then(start) once with its first `chars` UTF-16
//                                        code units or more, before the promise resolves.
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
  // A body is read as exactly the UTF-8 it is: reading it with text() would drop a byte-order
  // mark at its start, and a text answer or the middle of a change may start with one.
  const exactText = new TextDecoder('utf-8', { ignoreBOM: true });
  // A long answer is read as it arrives (WebKit hands it over 8 KB at a time), so that the start
  // of a long text can be used before the rest has come; it is decoded once, when all is in.
  const READ_ARRIVING_BYTES = 1024 * 1024;
  const listeners = new Map();

  // The last large text answer of each command, {number, pieces}: the next call of the command
  // names it, and the back end then sends only what changed in the middle. The text is kept as
  // the pieces it was made of, slices of the answers that brought them, so that a long text
  // rebuilt from a change is never copied whole: a copy of megabytes stops the page, and so does
  // the collector it wakes. After many changes the pieces are joined into one again.
  const heldTexts = new Map();
  const MAX_PIECES = 64;

  // A long text among a call's arguments travels after them as itself, neither escaped into the
  // JSON nor read back out of it: the JSON holds {"\u0000": its length} in its place, and the
  // query gives the JSON's own length ("json=N"), both in UTF-16 code units.
  const LONG_ARGUMENT = 65536;

  const LONE_SURROGATE = /[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/g;
  const wellFormed = (text) => (text.isWellFormed?.() ? text : text.replace(LONE_SURROGATE, '\ufffd'));

  function encodeArgs(args) {
    if (args === undefined) return { body: '{}', json: null };
    const texts = [];
    const json = toJson(args, (key, value) => {
      if (typeof value !== 'string') return value;
      // The back end's JSON reader refuses half of a pair of surrogates; a long text, which
      // travels as UTF-8, gets the replacement character in its place, and so does a short one.
      if (value.length < LONG_ARGUMENT) return wellFormed(value);
      texts.push(value);
      return { '\u0000': value.length };
    });
    if (texts.length === 0) return { body: json, json: null };
    return { body: texts.reduce((body, text) => body + text, json), json: json.length };
  }

  // The body of `response` as text; `early` as in invokeText, for a body that is all of the text.
  async function readBody(response, early) {
    const length = Number(response.headers.get('Content-Length'));
    if (!early || !(length >= READ_ARRIVING_BYTES) || !response.body) return exactText.decode(await response.arrayBuffer());
    let bytes = new Uint8Array(length);
    const reader = response.body.getReader();
    let filled = 0;
    // A prefix of n bytes holds n code units at most: the start is first decoded once that many
    // bytes are in and, should it fall short, again once the bytes the shortfall takes at the
    // rate read so far are in too.
    let tryAt = early.chars;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      if (filled + value.length > bytes.length) {
        const grown = new Uint8Array(Math.max(2 * bytes.length, filled + value.length));
        grown.set(bytes.subarray(0, filled));
        bytes = grown;
      }
      bytes.set(value, filled);
      filled += value.length;
      if (early && filled >= tryAt) {
        // A sequence cut at the end is held back.
        const start = new TextDecoder('utf-8', { ignoreBOM: true }).decode(bytes.subarray(0, filled), { stream: true });
        tryAt = filled + Math.ceil((early.chars - start.length) * (filled / Math.max(1, start.length)));
        if (start.length >= early.chars) {
          const { then } = early;
          early = null;
          try {
            then(start);
          } catch (error) {
            console.error(error);
          }
        }
      }
    }
    return exactText.decode(bytes.subarray(0, filled));
  }

  function call(path, args, early = null) {
    const { body, json } = encodeArgs(args);
    const held = heldTexts.get(path);
    const query = [held ? 'base=' + held.number : '', json !== null ? 'json=' + json : ''].filter(Boolean).join('&');
    return fetchNative('ipc://localhost/' + path + (query ? '?' + query : ''), {
      method: 'POST',
      body,
      headers: { 'Content-Type': 'text/plain' },
    }).then(async (response) => {
      // A text answer arrives as itself, any other answer as JSON; a change is not the text's start.
      const isText = response.ok && (response.headers.get('Content-Type') || '').startsWith('text/plain');
      const whole = isText && response.headers.get('X-Scriptory-Change') === null;
      const text = await readBody(response, whole ? early : null);
      if (!response.ok) throw text;
      if (isText) return textAnswer(path, held, response.headers, text);
      return { value: text === '' ? null : fromJson(text), number: 0, change: null };
    });
  }

  // A text answer {value, number, change}: `part` is all of it, or the middle between the head
  // and the tail of the held text that stayed as they were (change {from, head, tail, slice}:
  // the held text's number, lengths in UTF-16 code units, and a reader of a part of the new text
  // that copies only that part; a slice of the joined value across two pieces would copy it all).
  function textAnswer(path, held, headers, part) {
    const number = Number(headers.get('X-Scriptory-Text'));
    if (!number) {
      // The back end no longer keeps the command's last text either.
      heldTexts.delete(path);
      return { value: part, number: 0, change: null };
    }
    const given = headers.get('X-Scriptory-Change');
    let pieces = [part];
    let change = null;
    if (given !== null) {
      const [head, tail] = given.split(' ').map(Number);
      const length = held.pieces.reduce((sum, piece) => sum + piece.length, 0);
      pieces = [...slicePieces(held.pieces, 0, head), part, ...slicePieces(held.pieces, length - tail, length)].filter((piece) => piece.length > 0);
      if (pieces.length > MAX_PIECES) pieces = [pieces.join('')];
      const parts = pieces;
      change = { from: held.number, head, tail, slice: (from, to) => slicePieces(parts, from, to).join('') };
    }
    // Answers of concurrent calls may come in any order; the newest text is the one kept.
    if (!(heldTexts.get(path)?.number > number)) heldTexts.set(path, { number, pieces });
    return { value: pieces.reduce((text, piece) => text + piece, ''), number, change };
  }

  // The parts of `pieces` (texts in order) between offsets `from` and `to` of their whole.
  function slicePieces(pieces, from, to) {
    const out = [];
    let at = 0;
    for (const piece of pieces) {
      const end = at + piece.length;
      if (end > from && at < to) out.push(piece.slice(Math.max(0, from - at), Math.min(piece.length, to - at)));
      at = end;
      if (at >= to) break;
    }
    return out;
  }

  const post = (path, args) => call(path, args).then((answer) => answer.value);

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
    invokeText: (name, args, early) => call(encodeURIComponent(String(name)), args, early?.then ? early : null),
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
