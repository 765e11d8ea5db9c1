// The page's one way to the native back end, put into the page before any of its scripts runs.
//
//   __scriptory.invoke(name, args)     -> Promise. Calls a back-end command with a JSON-able
//                                        args record (absent: no arguments). Resolves with the
//                                        command's JSON answer; rejects with its failure text, a
//                                        plain string, unchanged.
//   __scriptory.invokeText(name, args, early)
//                                      -> Promise of {value, number, change, parts}: as invoke,
//                                        and for a text answer its number and, when it came as a
//                                        change of the command's previous text (number `from`),
//                                        the UTF-16 lengths of that text's unchanged head and
//                                        tail and slice(from, to) of the new text; change is null
//                                        otherwise, number 0 for a text not kept. parts(from, to)
//                                        of a kept text answers its part from `from` to `to` as
//                                        the texts it is held as, in order (null otherwise). With
//                                        `early` ({chars, then}), a whole text answer still
//                                        arriving calls then(start) once with its first `chars`
//                                        UTF-16 code units or more, before the promise resolves.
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
  // A long text answer is read as it arrives, so that its start can be used before the rest has
  // come, and decoded as it arrives into pieces of about PIECE_BYTES each, which it is then held
  // as: never as all its bytes, nor as one string. A preview runs to tens of megabytes, and its
  // bytes, the text they decode to and the decoder's own copy, held at once, were the web
  // process's peak; the engine also holds a text of Latin-1 letters only at a byte a letter,
  // as most pieces of a preview are, where one string holding any other letter takes two.
  const READ_ARRIVING_BYTES = 1024 * 1024;
  const PIECE_BYTES = 16 * 1024;
  const listeners = new Map();

  // The last large text answer of each command, {number, pieces}: the next call of the command
  // names it, and the back end then sends only what changed in the middle. The text is kept as
  // the pieces it was made of, slices of the answers that brought them, so that a long text
  // rebuilt from a change is never copied whole: a copy of megabytes stops the page, and so does
  // the collector it wakes. Pieces shorter than SMALL_PIECE, which changes leave around
  // themselves, are joined with their neighbours up to JOINED_PIECE, so that they stay few.
  const heldTexts = new Map();
  const SMALL_PIECE = PIECE_BYTES / 4;
  const JOINED_PIECE = PIECE_BYTES;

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

  // The body of `response` as one text.
  async function readBody(response) {
    return exactText.decode(await response.arrayBuffer());
  }

  // The body of `response` as the texts it decodes to, in order, read as it arrives; `early` as
  // in invokeText, for a body that is all of the text.
  async function readPieces(response, early) {
    const decoder = new TextDecoder('utf-8', { ignoreBOM: true });
    const pieces = [];
    let chars = 0;
    // A sequence cut at the end of a piece's bytes is held back by the decoder for the next.
    const decode = (bytes, stream) => {
      const piece = decoder.decode(bytes, { stream });
      if (piece.length === 0) return;
      pieces.push(piece);
      chars += piece.length;
    };
    const gathered = new Uint8Array(PIECE_BYTES);
    let filled = 0;
    const reader = response.body.getReader();
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      // The bytes go into pieces of PIECE_BYTES, however the engine hands them over.
      for (let at = 0; at < value.length; ) {
        const part = value.subarray(at, at + gathered.length - filled);
        gathered.set(part, filled);
        filled += part.length;
        at += part.length;
        if (filled < gathered.length) break;
        decode(gathered, true);
        filled = 0;
      }
      if (early && chars >= early.chars) {
        const { then } = early;
        early = null;
        try {
          then(pieces.join(''));
        } catch (error) {
          console.error(error);
        }
      }
    }
    decode(gathered.subarray(0, filled), false);
    return pieces;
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
      if (isText && Number(response.headers.get('Content-Length')) >= READ_ARRIVING_BYTES && response.body)
        return textAnswer(path, held, response.headers, await readPieces(response, whole ? early : null));
      const text = await readBody(response);
      if (!response.ok) throw text;
      if (isText) return textAnswer(path, held, response.headers, [text]);
      return { value: text === '' ? null : fromJson(text), number: 0, change: null, parts: null };
    });
  }

  // A text answer {value, number, change, parts}: `body` (texts in order) is all of it, or the
  // middle between the head and the tail of the held text that stayed as they were (change
  // {from, head, tail, slice}: the held text's number, lengths in UTF-16 code units, and a reader
  // of a part of the new text that copies only that part; a slice of the joined value across two
  // pieces would copy it all). The value is joined from the pieces lazily, by the engine, when
  // first read as a whole.
  function textAnswer(path, held, headers, body) {
    const number = Number(headers.get('X-Scriptory-Text'));
    if (!number) {
      // The back end no longer keeps the command's last text either.
      heldTexts.delete(path);
      return { value: body.join(''), number: 0, change: null, parts: null };
    }
    const given = headers.get('X-Scriptory-Change');
    let pieces = body;
    let change = null;
    if (given !== null) {
      const [head, tail] = given.split(' ').map(Number);
      const length = held.pieces.reduce((sum, piece) => sum + piece.length, 0);
      pieces = [...slicePieces(held.pieces, 0, head), ...body, ...slicePieces(held.pieces, length - tail, length)];
      change = { from: held.number, head, tail };
    }
    const kept = compacted(pieces);
    const parts = (from, to) => slicePieces(kept, from, to);
    if (change) change.slice = (from, to) => parts(from, to).join('');
    // Answers of concurrent calls may come in any order; the newest text is the one kept.
    if (!(heldTexts.get(path)?.number > number)) heldTexts.set(path, { number, pieces: kept });
    return { value: kept.reduce((text, piece) => text + piece, ''), number, change, parts };
  }

  // `pieces` without empty ones, runs of short ones joined.
  function compacted(pieces) {
    const out = [];
    let run = [];
    let runLength = 0;
    const endRun = () => {
      if (run.length > 0) out.push(run.length === 1 ? run[0] : run.join(''));
      run = [];
      runLength = 0;
    };
    for (const piece of pieces) {
      if (piece.length === 0) continue;
      if (piece.length >= SMALL_PIECE) {
        endRun();
        out.push(piece);
        continue;
      }
      if (runLength + piece.length > JOINED_PIECE) endRun();
      run.push(piece);
      runLength += piece.length;
    }
    endRun();
    return out;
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
