// A stand-in for the program behind the page, for browser tests: it puts the same bridge object
// the shell injects (invoke, listen, window) on the page before any page script runs, answers the
// program's 21 commands with records of the right shapes from an in-memory file system and state,
// checks their arguments, logs every call, and emits the program's events on request.
//
// In the page it is reachable as `__fake`:
//   __fake.calls              [{cmd, args}] in call order
//   __fake.callTimes          the page clock at each of those calls
//   __fake.files              {path: {text, eol, bom}} (text with LF line breaks)
//   __fake.settings           the Settings record startup answers
//   __fake.recovery           the offered drafts startup answers
//   __fake.pending            the paths take_pending answers (then emptied)
//   __fake.dialogs            {open_dialog: [...], save_dialog: [...], pick_image: [...]}: queued answers
//   __fake.fail               {cmd: text}: that command rejects with the text
//   __fake.hold(cmd)          the next calls of cmd wait until __fake.release(cmd) (or release(cmd, n))
//                             (option `hold`: a list of commands held from the start)
//   __fake.handlers           {cmd: (args) => answer}: replaces a command's answer
//   __fake.emit(event, payload)  delivers an event to the page's listeners
//   __fake.resize(fullscreen, width, height)  tells the page's resize listeners
//   __fake.state              dirty, watched, draft, quit, printed, closed, exported, opened, title,
//                             titles (every window title set, in order), theme, fullscreen, drags,
//                             maximizeToggles

/** The script text for page.addInitScript; `options` seeds the fake's state. */
export function fakeBackendScript(options = {}) {
  return `(${installFakeBackend.toString()})(${JSON.stringify(options)});`;
}

function installFakeBackend(options) {
  const DEFAULT_SETTINGS = {
    theme: "auto",
    mode: "split",
    sidebar: true,
    sidebarTab: "outline",
    split: 0.5,
    fontSize: 15,
    remoteImages: true,
    syncScroll: true,
    recent: [],
  };
  const MARKDOWN_EXT = /\.(md|markdown|mdown|mkd|mkdn|mdx|txt)$/i;

  const fake = {
    calls: [],
    callTimes: [],
    files: options.files ?? {},
    settings: { ...DEFAULT_SETTINGS, ...(options.settings ?? {}) },
    recovery: options.recovery ?? [],
    pending: options.pending ?? [],
    platform: options.platform ?? "linux",
    dialogs: { open_dialog: [], save_dialog: [], pick_image: [], ...(options.dialogs ?? {}) },
    fail: options.fail ?? {},
    handlers: {},
    // Commands whose calls wait from the start, as after __fake.hold(cmd).
    held: Object.fromEntries((options.hold ?? []).map((cmd) => [cmd, []])),
    listeners: new Map(),
    resizeListeners: [],
    state: { dirty: false, watched: null, draft: null, quit: false, printed: 0, closed: false, exported: [], opened: [], title: null, titles: [], theme: null, fullscreen: false, drags: 0, maximizeToggles: 0 },
  };

  // ---- records -------------------------------------------------------------------------------

  function fnv1aHex(text) {
    let hash = 0xcbf29ce484222325n;
    for (const byte of new TextEncoder().encode(text)) {
      hash ^= BigInt(byte);
      hash = (hash * 0x100000001b3n) & 0xffffffffffffffffn;
    }
    return hash.toString(16).padStart(16, "0");
  }
  const baseName = (path) => path.slice(path.lastIndexOf("/") + 1);
  const dirName = (path) => (path.lastIndexOf("/") > 0 ? path.slice(0, path.lastIndexOf("/")) : "/");

  function fileData(path) {
    const file = fake.files[path];
    if (file === undefined) throw "файл не найден";
    const text = file.text;
    return {
      path,
      name: baseName(path),
      dir: dirName(path),
      text,
      eol: file.eol ?? "lf",
      mixed: file.mixed ?? false,
      bom: file.bom ?? false,
      hash: fnv1aHex(text),
    };
  }

  function savedFile(path, text) {
    return { path, name: baseName(path), dir: dirName(path), hash: fnv1aHex(text) };
  }

  function noteRecent(path) {
    fake.settings.recent = [path, ...fake.settings.recent.filter((p) => p !== path)].slice(0, 12);
  }

  const escapeHtml = (s) => s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");

  // A small renderer with the output's shape: top-level blocks carrying data-sourcepos.
  function render(text) {
    const lines = text.split("\n");
    const out = [];
    let i = 0;
    while (i < lines.length) {
      if (lines[i].trim() === "") {
        i++;
        continue;
      }
      const start = i;
      if (lines[i].startsWith("```")) {
        const lang = lines[i].slice(3).trim();
        i++;
        const body = [];
        while (i < lines.length && !lines[i].startsWith("```")) body.push(lines[i++]);
        const end = Math.min(i, lines.length - 1);
        i++;
        const cls = lang ? ` lang="${escapeHtml(lang)}"` : "";
        out.push(`<pre data-sourcepos="${start + 1}:1-${end + 1}:${lines[end].length}"${cls}><code>${escapeHtml(body.join("\n"))}\n</code></pre>`);
        continue;
      }
      const heading = /^(#{1,6})\s+(.*)$/.exec(lines[i]);
      if (heading) {
        const level = heading[1].length;
        const id = "u-" + heading[2].toLowerCase().replace(/[^\p{L}\p{N}]+/gu, "-").replace(/^-|-$/g, "");
        out.push(`<h${level} data-sourcepos="${i + 1}:1-${i + 1}:${lines[i].length}" id="${id}">${escapeHtml(heading[2])}</h${level}>`);
        i++;
        continue;
      }
      const para = [];
      while (i < lines.length && lines[i].trim() !== "" && !/^(#{1,6}\s|```)/.test(lines[i])) para.push(lines[i++]);
      out.push(`<p data-sourcepos="${start + 1}:1-${i}:${lines[i - 1].length}">${escapeHtml(para.join("\n"))}</p>`);
    }
    return out.join("\n") + (out.length ? "\n" : "");
  }

  // ---- commands --------------------------------------------------------------------------------

  // Argument types per command: "string", "boolean", "record", a "?" suffix for optional (null or
  // absent). Failures carry the program's own argument-error texts.
  const ARGS = {
    quit: {},
    print: {},
    render: { req: "record", kept: "record?" },
    startup: {},
    unwatch: {},
    open_file: { path: "string" },
    read_file: { path: "string" },
    save_file: { path: "string", text: "string", eol: "string", bom: "boolean" },
    set_dirty: { dirty: "boolean" },
    pick_image: { dir: "string?" },
    export_html: { path: "string", text: "string", title: "string", dir: "string?" },
    list_folder: { dir: "string" },
    open_dialog: { dir: "string?" },
    save_dialog: { name: "string", dir: "string?", export: "boolean" },
    close_window: {},
    take_pending: {},
    update_draft: { draft: "record", kept: "record?" },
    discard_draft: { id: "string" },
    forget_recent: { path: "string" },
    open_external: { target: "string" },
    save_settings: { settings: "record" },
  };
  const EXPECTED = { string: "ожидалась строка", boolean: "ожидалось логическое значение", record: "ожидалась запись или список" };

  function typeName(value) {
    if (value === null) return "null";
    if (Array.isArray(value)) return "список";
    return { boolean: "логическое значение", string: "строка", number: "число", object: "запись" }[typeof value];
  }

  function checkArgs(cmd, args) {
    for (const [key, type] of Object.entries(ARGS[cmd])) {
      const optional = type.endsWith("?");
      const want = optional ? type.slice(0, -1) : type;
      const value = args?.[key];
      const fail = (message) => {
        throw `неверный аргумент «${key}» команды ${cmd}: ${message}`;
      };
      if (value === undefined) {
        if (optional) continue;
        fail("не задан");
      }
      if (value === null && optional) continue;
      const actual = typeName(value);
      const fits = want === "record" ? actual === "запись" || actual === "список" : actual === typeName(want === "string" ? "" : false);
      if (!fits) fail(`${EXPECTED[want]}, получено: ${actual}`);
    }
  }

  const dialog = (name) => (fake.dialogs[name].length ? fake.dialogs[name].shift() : null);

  const COMMANDS = {
    quit: () => {
      fake.state.quit = true;
      fake.state.dirty = false;
      return null;
    },
    print: () => {
      fake.state.printed++;
      return null;
    },
    render: ({ req }) => render(req.text),
    startup: () => ({ settings: structuredClone(fake.settings), recovery: structuredClone(fake.recovery), platform: fake.platform }),
    unwatch: () => {
      fake.state.watched = null;
      return null;
    },
    open_file: ({ path }) => {
      const data = fileData(path);
      fake.state.watched = path;
      fake.state.opened.push(path);
      noteRecent(path);
      return data;
    },
    read_file: ({ path }) => fileData(path),
    save_file: ({ path, text, eol, bom }) => {
      fake.files[path] = { text: text.replace(/\r\n/g, "\n"), eol, bom };
      fake.state.watched = path;
      noteRecent(path);
      return savedFile(path, text);
    },
    set_dirty: ({ dirty }) => {
      fake.state.dirty = dirty;
      if (!dirty) fake.state.draft = null;
      return null;
    },
    pick_image: () => dialog("pick_image"),
    export_html: (args) => {
      fake.state.exported.push(args);
      return null;
    },
    list_folder: ({ dir }) =>
      Object.keys(fake.files)
        .filter((path) => dirName(path) === dir && MARKDOWN_EXT.test(path))
        .sort((a, b) => baseName(a).toLowerCase().localeCompare(baseName(b).toLowerCase()))
        .map((path) => ({ name: baseName(path), path })),
    open_dialog: () => dialog("open_dialog"),
    save_dialog: () => dialog("save_dialog"),
    close_window: () => {
      fake.state.closed = true;
      return null;
    },
    take_pending: () => fake.pending.splice(0),
    update_draft: ({ draft }) => {
      if (fake.state.dirty) fake.state.draft = { ...draft, savedAt: Math.floor(Date.now() / 1000) };
      return null;
    },
    discard_draft: ({ id }) => {
      if (!/^[0-9-]+$/.test(id)) throw "неверный черновик";
      fake.recovery = fake.recovery.filter((offer) => offer.id !== id);
      return null;
    },
    forget_recent: ({ path }) => {
      fake.settings.recent = fake.settings.recent.filter((p) => p !== path);
      return null;
    },
    open_external: () => null,
    save_settings: ({ settings }) => {
      fake.settings = structuredClone(settings);
      return null;
    },
  };

  function answer(cmd, args) {
    if (!(cmd in COMMANDS)) throw `неизвестная команда: ${cmd}`;
    checkArgs(cmd, args);
    if (cmd in fake.fail) throw fake.fail[cmd];
    const handler = fake.handlers[cmd] ?? COMMANDS[cmd];
    // Answers cross the bridge as JSON, so the page never shares objects with the fake.
    const value = handler(args ?? {});
    return value instanceof Promise ? value.then((v) => JSON.parse(JSON.stringify(v ?? null))) : JSON.parse(JSON.stringify(value ?? null));
  }

  fake.hold = (cmd) => {
    fake.held[cmd] ??= [];
  };
  fake.release = (cmd, count = Infinity) => {
    const waiting = fake.held[cmd] ?? [];
    const now = waiting.splice(0, count);
    if (!waiting.length && count === Infinity) delete fake.held[cmd];
    for (const go of now) go();
    return now.length;
  };

  fake.emit = (event, payload = null) => {
    for (const handler of [...(fake.listeners.get(event) ?? [])]) handler({ event, payload });
  };
  fake.resize = (fullscreen, width = 1280, height = 820) => {
    fake.state.fullscreen = fullscreen;
    for (const handler of [...fake.resizeListeners]) handler({ event: "window-resized", payload: { width, height } });
  };
  fake.forgetHeldTexts = () => heldTexts.clear();
  fake.callsOf = (cmd) => fake.calls.filter((c) => c.cmd === cmd).map((c) => c.args);
  fake.fnv1aHex = fnv1aHex;

  // The texts of long render requests, held by the names the page gives them as the program
  // holds them: a render or a draft may send only its change from one of them. The call is
  // logged with the whole text it stands for, and what was sent under `sent`.
  const heldTexts = new Map();
  const TEXT_NOT_HELD = "текст, от которого отсчитано изменение, не сохранён";
  const TEXT_FIELD = { render: "req", update_draft: "draft" };
  function wholeRequest(cmd, args) {
    const field = TEXT_FIELD[cmd];
    if (!field || !args?.kept || typeof args[field]?.text !== "string") return { args };
    const { name, from, head, tail } = args.kept;
    let text = args[field].text;
    if (from !== undefined) {
      const base = heldTexts.get(from);
      if (base === undefined || head + tail > base.length) return { args, sent: args, failure: TEXT_NOT_HELD };
      text = base.slice(0, head) + text + base.slice(base.length - tail);
    }
    if (name) {
      heldTexts.delete(name);
      heldTexts.set(name, text);
      if (heldTexts.size > 4) heldTexts.delete(heldTexts.keys().next().value);
    }
    return { args: { ...args, [field]: { ...args[field], text } }, sent: args };
  }

  const bridge = {
    invoke(cmd, sentArgs) {
      const { args, sent, failure } = wholeRequest(cmd, sentArgs);
      const copy = (value) => JSON.parse(JSON.stringify(value));
      fake.calls.push(args === undefined ? { cmd } : sent ? { cmd, args: copy(args), sent: copy(sent) } : { cmd, args: copy(args) });
      fake.callTimes.push(performance.now());
      const run = () =>
        new Promise((resolve) => {
          if (failure) throw failure;
          resolve(answer(cmd, args));
        });
      if (fake.held[cmd]) return new Promise((resolve) => fake.held[cmd].push(resolve)).then(run);
      // Answers arrive asynchronously, like the real bridge's.
      return new Promise((resolve) => setTimeout(resolve, 0)).then(run);
    },
    listen(event, handler) {
      if (!fake.listeners.has(event)) fake.listeners.set(event, []);
      fake.listeners.get(event).push(handler);
      return Promise.resolve(() => {
        const list = fake.listeners.get(event);
        list.splice(list.indexOf(handler), 1);
      });
    },
    window: {
      setTitle: (title) => {
        fake.state.title = title;
        fake.state.titles.push(title);
        return Promise.resolve();
      },
      setTheme: (theme) => {
        fake.state.theme = theme;
        return Promise.resolve();
      },
      isFullscreen: () => Promise.resolve(fake.state.fullscreen),
      onResized: (handler) => {
        fake.resizeListeners.push(handler);
        return Promise.resolve(() => fake.resizeListeners.splice(fake.resizeListeners.indexOf(handler), 1));
      },
      startDragging: () => {
        fake.state.drags++;
        return Promise.resolve();
      },
      toggleMaximize: () => {
        fake.state.maximizeToggles++;
        return Promise.resolve();
      },
    },
  };

  Object.defineProperty(globalThis, "__scriptory", { value: Object.freeze(bridge), configurable: false, writable: false });
  globalThis.__fake = fake;
}
