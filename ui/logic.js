// The page's pure logic: no access to the page, the editor or the back end, so every function
// here runs (and is tested) in node as it runs in the page.

// ---------------------------------------------------------------------------------------------
// Newest-job-only queue and render timing.

/**
 * Runs one asynchronous job at a time; of the jobs submitted while one runs, only the newest is
 * started, and a result is never applied after the result of a newer job.
 */
export class Latest {
  /** Sequence number of the last job submitted. */
  seq = 0;
  /** Sequence number of the last job whose result was applied. */
  applied = 0;
  /** A job is in flight. */
  running = false;
  /** The waiting job {seq, job, apply}, or null. */
  next = null;
  #pumping = false;

  /**
   * Submits `job` (a function starting the work and answering a promise of its result) with
   * `apply(result)`, called as `apply(undefined, failure)` when the job fails. A job still
   * waiting is replaced and never started. Answers the job's sequence number.
   */
  run(job, apply) {
    this.seq += 1;
    this.next = { seq: this.seq, job, apply };
    if (!this.#pumping) this.#pump();
    return this.seq;
  }

  async #pump() {
    this.#pumping = true;
    try {
      while (this.next) {
        const { seq, job, apply } = this.next;
        this.next = null;
        this.running = true;
        let result;
        let failure;
        let failed = false;
        try {
          result = await job();
        } catch (e) {
          failed = true;
          failure = e;
        }
        this.running = false;
        if (seq > this.applied) {
          this.applied = seq;
          try {
            if (failed) apply(undefined, failure);
            else apply(result);
          } catch (e) {
            // Reported on its own task so that it reaches the console and the queue goes on.
            setTimeout(() => {
              throw e;
            }, 0);
          }
        }
      }
    } finally {
      this.#pumping = false;
    }
  }
}

/** Milliseconds to wait after the last change before rendering a text of `length` code units. */
export function renderDelay(length) {
  if (length > 2_000_000) return 1000;
  if (length > 300_000) return 300;
  return 80;
}

// ---------------------------------------------------------------------------------------------
// A long text's change since an earlier version.

/**
 * The edits of a text in order, each {before, after, from, to}: the versions (any objects with a
 * `length`) before and after it and the span it changed, in `before`'s offsets. From it, the
 * part of a later version that differs from an earlier one is known without comparing the texts.
 */
export class EditLog {
  #edits = [];

  /** Edits beyond this many are let go, the oldest first. */
  static MAX_EDITS = 4000;

  /** Notes an edit of `before` into `after` that changed its span from..to. */
  note(before, after, from, to) {
    this.#edits.push({ before, after, from, to });
    if (this.#edits.length > EditLog.MAX_EDITS) this.#edits.shift();
  }

  /**
   * The unchanged start and end {head, tail} of `version` against the earlier `base`, in code
   * units, or null when the edits between them are not all noted.
   */
  span(base, version) {
    if (base === version) return { head: version.length, tail: 0 };
    let i = this.#edits.findIndex((edit) => edit.before === base);
    if (i < 0) return null;
    let head = Infinity;
    let tail = Infinity;
    for (let at = base; ; i++) {
      const edit = this.#edits[i];
      if (!edit || edit.before !== at) return null;
      head = Math.min(head, edit.from);
      tail = Math.min(tail, edit.before.length - edit.to);
      at = edit.after;
      if (at === version) return { head, tail };
    }
  }

  /** Lets go of the edits made before `version`. */
  forgetBefore(version) {
    const i = this.#edits.findIndex((edit) => edit.before === version);
    this.#edits.splice(0, i < 0 ? this.#edits.length : i);
  }

  clear() {
    this.#edits = [];
  }
}

const isHighSurrogate = (unit) => unit >= 0xd800 && unit < 0xdc00;
const isLowSurrogate = (unit) => unit >= 0xdc00 && unit < 0xe000;

/**
 * `head` and `tail` of a text of `length` code units narrowed so that neither cuts a pair of
 * surrogates (`unitAt(i)`: the code unit at i). A cut pair would travel as two replacement
 * characters instead of the one character the whole text has.
 */
export function wholeCharacters({ head, tail }, length, unitAt) {
  if (head > 0 && isHighSurrogate(unitAt(head - 1))) head -= 1;
  if (tail > 0 && isLowSurrogate(unitAt(length - tail))) tail -= 1;
  return { head, tail };
}

// ---------------------------------------------------------------------------------------------
// Preview blocks.

// In serialised HTML every literal "<" starts a tag or a comment, and attribute values are
// double-quoted without a double quote inside, so tags can be matched exactly.
const TAG_OR_COMMENT = /<!--[\s\S]*?-->|<[A-Za-z][^>"]*(?:"[^"]*"[^>"]*)*>/g;
const SOURCEPOS_ATTR = / data-sourcepos="[^"]*"/g;

/**
 * The comparison key of a rendered block from its outer HTML: the HTML without any
 * data-sourcepos attribute, so a block whose source lines merely shifted compares equal.
 * Only attributes inside tags are removed; text that looks like one stays.
 */
export function blockKey(outerHtml) {
  if (!outerHtml.includes(" data-sourcepos=")) return outerHtml;
  return outerHtml.replace(TAG_OR_COMMENT, (part) => (part.startsWith("<!--") ? part : part.replace(SOURCEPOS_ATTR, "")));
}

/** The comparison key of a top-level node that is not an element. */
export function plainNodeKey(nodeType, textContent) {
  return `${nodeType}:${textContent ?? ""}`;
}

// Texts are compared a chunk at a time first: one comparison of two slices is far quicker than
// the same characters compared one by one.
const CHUNK = 2048;

// The length, up to `limit`, of the run both texts share, reading from one end: chunk(t, k) is
// the CHUNK characters from k on, code(t, k) the k-th character.
function commonLength(a, b, limit, chunk, code) {
  let n = 0;
  while (n + CHUNK <= limit && chunk(a, n) === chunk(b, n)) n += CHUNK;
  while (n < limit && code(a, n) === code(b, n)) n++;
  return n;
}

/**
 * The top-level blocks that two HTML texts share at their start and end. `ends` holds the end
 * offset in `before` of each of its blocks, in order; `solid(i)` tells whether block i may stand
 * next to freshly parsed text (an element, not a text node that would run into it). Answers
 * {lead, trail}: the numbers of leading and trailing blocks lying wholly in the texts' common
 * start and end, and {from, to}: the part of `after` between them. When `edit` is given, it
 * holds lengths {head, tail} of a start and an end the texts are known to share, not overlapping
 * in either, and the texts are not read.
 */
export function unchangedBlocks(before, ends, after, solid = () => true, edit = null) {
  const limit = Math.min(before.length, after.length);
  const prefix = edit ? edit.head : commonLength(before, after, limit, (t, k) => t.slice(k, k + CHUNK), (t, k) => t.charCodeAt(k));
  const suffix = edit
    ? edit.tail
    : commonLength(
        before,
        after,
        limit - prefix,
        (t, k) => t.slice(t.length - k - CHUNK, t.length - k),
        (t, k) => t.charCodeAt(t.length - 1 - k),
      );
  const start = (i) => (i > 0 ? ends[i - 1] : 0);
  let lead = 0;
  while (lead < ends.length && ends[lead] <= prefix) lead++;
  while (lead > 0 && !solid(lead - 1)) lead--;
  let trail = 0;
  while (trail < ends.length - lead && start(ends.length - 1 - trail) >= before.length - suffix) trail++;
  while (trail > 0 && !solid(ends.length - trail)) trail--;
  const keptTail = trail > 0 ? before.length - start(ends.length - trail) : 0;
  return { lead, trail, from: start(lead), to: after.length - keptTail };
}

// ---------------------------------------------------------------------------------------------
// Scroll maps in fractional source lines.

const SOURCEPOS = /^(\d+):(\d+)-(\d+):(\d+)$/;

/** {start, end} source lines of a "3:1-7:4" position text, or null for anything else. */
export function parseSourcepos(s) {
  if (typeof s !== "string") return null;
  const m = SOURCEPOS.exec(s);
  return m ? { start: Number(m[1]), end: Number(m[3]) } : null;
}

/**
 * The monotonic scroll map from points {line, y} in any order: the first point of each line,
 * then the longest chain whose y never decreases. Blocks drawn away from their place in the
 * text drop out. The input is not changed.
 */
export function anchors(points) {
  const sorted = [...points].sort((a, b) => a.line - b.line || a.y - b.y);
  const firsts = sorted.filter((p, i) => i === 0 || p.line !== sorted[i - 1].line);
  const tails = [];
  const prev = new Array(firsts.length).fill(-1);
  for (let i = 0; i < firsts.length; i++) {
    const y = firsts[i].y;
    let lo = 0;
    let hi = tails.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (firsts[tails[mid]].y > y) hi = mid;
      else lo = mid + 1;
    }
    if (lo > 0) prev[i] = tails[lo - 1];
    tails[lo] = i;
  }
  const chain = [];
  for (let i = tails.length ? tails[tails.length - 1] : -1; i !== -1; i = prev[i]) chain.push(firsts[i]);
  return chain.reverse();
}

/**
 * Linear interpolation over `points` sorted by `key`: maps `x` on the axis `key` ("line" or
 * "y") to the axis `val`. Clamped to the first and last points; null for no points.
 */
export function interpolate(points, x, key, val) {
  if (points.length === 0) return null;
  if (x <= points[0][key]) return points[0][val];
  for (let i = 1; i < points.length; i++) {
    const b = points[i];
    if (x <= b[key]) {
      const a = points[i - 1];
      const span = b[key] - a[key];
      const t = span > 0 ? (x - a[key]) / span : 0;
      return a[val] + t * (b[val] - a[val]);
    }
  }
  return points[points.length - 1][val];
}

/**
 * The fractional line at height `h` of a line block that starts on `line`, with its top and
 * height: the fraction stays below 0.999 so the result never reaches the next line.
 */
export function fractionalLine(line, h, blockTop, blockHeight) {
  const fraction = blockHeight > 0 ? (h - blockTop) / blockHeight : 0;
  return line + Math.min(0.999, Math.max(0, fraction));
}

/**
 * Where a fractional `line` lies in a document of `lineCount` lines: {top: true} when it is at
 * the very top, else {line: the whole line clamped to the last one, fraction: the rest, with
 * the whole excess beyond the last line}.
 */
export function splitLine(line, lineCount) {
  if (!(line >= 1.001)) return { top: true, line: 1, fraction: 0 };
  const whole = Math.min(Math.floor(line), lineCount);
  return { top: false, line: whole, fraction: line - whole };
}

/** Differences that synchronisation leaves alone: rounding must not move a pane back and forth. */
export const SYNC_PX = 1;
export const SYNC_LINES = 0.05;

/** `current` is farther than `tolerance` from `target`. */
export function beyond(current, target, tolerance) {
  return Math.abs(current - target) > tolerance;
}

/** A pane at scroll position `top` showing `client` of `height` px is scrolled to its end. */
export function isAtBottom(top, client, height) {
  return top + client >= height - 2;
}

// ---------------------------------------------------------------------------------------------
// Keyboard chords. A chord names the physical key (the event's `code`), so it is the same key
// under every layout: "Mod" is Ctrl, or the Command key on macOS.

/** The page commands that have a chord, in the order in which a chord is looked up. */
export const SHORTCUTS = Object.freeze({
  new: "Mod+KeyN",
  open: "Mod+KeyO",
  save: "Mod+KeyS",
  "save-as": "Mod+Shift+KeyS",
  export: "Mod+Shift+KeyE",
  print: "Mod+KeyP",
  close: "Mod+KeyW",
  quit: "Mod+KeyQ",
  undo: "Mod+KeyZ",
  redo: "Mod+Shift+KeyZ",
  find: "Mod+KeyF",
  replace: "Mod+Alt+KeyF",
  "find-next": "Mod+KeyG",
  "find-prev": "Mod+Shift+KeyG",
  bold: "Mod+KeyB",
  italic: "Mod+KeyI",
  strike: "Mod+Shift+KeyX",
  code: "Mod+KeyE",
  link: "Mod+KeyK",
  h1: "Mod+Alt+Digit1",
  h2: "Mod+Alt+Digit2",
  h3: "Mod+Alt+Digit3",
  paragraph: "Mod+Alt+Digit0",
  ul: "Mod+Shift+Digit8",
  ol: "Mod+Shift+Digit7",
  task: "Mod+Shift+Digit9",
  quote: "Mod+Shift+Period",
  codeblock: "Mod+Alt+KeyC",
  table: "Mod+Alt+KeyT",
  "mode-edit": "Mod+Digit1",
  "mode-split": "Mod+Digit2",
  "mode-preview": "Mod+Digit3",
  sidebar: "Mod+Backslash",
  theme: "Mod+Shift+KeyL",
  "zoom-in": "Mod+Equal",
  "zoom-out": "Mod+Minus",
  "zoom-reset": "Mod+Digit0",
});

// Keyboards on which the plus sign is Shift with the equals key.
const ZOOM_IN_SHIFTED = "Mod+Shift+Equal";

/** The chord of a keyboard event, or null: no main modifier, or a composition in progress. */
export function chordOf(e, mac) {
  if (e.isComposing || e.keyCode === 229) return null;
  if (mac ? !e.metaKey || e.ctrlKey : !e.ctrlKey) return null;
  return "Mod+" + (e.altKey ? "Alt+" : "") + (e.shiftKey ? "Shift+" : "") + e.code;
}

/** The id of the command whose chord the event is, or null. */
export function commandFor(e, mac) {
  const chord = chordOf(e, mac);
  if (chord === null) return null;
  for (const [id, bound] of Object.entries(SHORTCUTS)) if (bound === chord) return id;
  return chord === ZOOM_IN_SHIFTED ? "zoom-in" : null;
}

const KEY_NAMES = { Backslash: "\\", Period: ".", Equal: "+", Minus: "\u2212" };
const MAC_MODIFIERS = [
  ["Alt", "\u2325"],
  ["Shift", "\u21e7"],
  ["Mod", "\u2318"],
];

/** The text showing a command's chord to the user; empty for a command without one. */
export function chordLabel(id, mac) {
  const chord = Object.hasOwn(SHORTCUTS, id) ? SHORTCUTS[id] : null;
  if (!chord) return "";
  const parts = chord.split("+");
  const code = parts.pop().replace(/^(?:Key|Digit)/, "");
  const key = KEY_NAMES[code] ?? code;
  if (mac) return MAC_MODIFIERS.filter(([name]) => parts.includes(name)).map(([, symbol]) => symbol).join("") + key;
  return [...parts.map((name) => (name === "Mod" ? "Ctrl" : name)), key].join("+");
}

// ---------------------------------------------------------------------------------------------
// Formatting transforms. Positions are UTF-16 offsets into the whole text; an edit with
// selection {from, to, insert, anchor, head} replaces [from, to) of the text before the edit
// and selects anchor..head in the text after it.

/** A list marker at the start of a line: indentation, then a task item, a bullet or a number. */
export const LIST_RE = /^(\s*)(?:[-+*]\s+\[[ xX]\]\s+|[-+*]\s+|\d+[.)]\s+)/;
/** A heading marker: up to three spaces of indentation, one to six "#", then space or the end. */
export const HEADING_RE = /^(\s{0,3})#{1,6}(?:\s+|$)/;
/** A quote marker: indentation, ">" and at most one white-space character. */
export const QUOTE_RE = /^(\s*)>\s?/;

/** The table inserted by the table command: a header, its rule and two empty rows. */
export const TABLE_TEMPLATE = "| Столбец 1 | Столбец 2 | Столбец 3 |\n| --- | --- | --- |\n|  |  |  |\n|  |  |  |\n";

const isBlank = (line) => !/\S/.test(line);

// How many characters `c` run from `pos` in direction `step` (+1 right, -1 left of pos).
function runLength(text, pos, c, step) {
  let n = 0;
  if (step > 0) while (pos + n < text.length && text[pos + n] === c) n++;
  else while (pos - n - 1 >= 0 && text[pos - n - 1] === c) n++;
  return n;
}

/**
 * Wraps the selection [from, to) of `text` in `mark` ("**", "*", "~~" or "`"), or removes
 * such a wrapping found around the selection or at its own ends.
 */
export function toggleWrap(text, from, to, mark) {
  const m = mark.length;
  const c = mark[0];
  // A run of two asterisks is bold, not italic: italic needs an odd run.
  const holdsMark = (k) => k >= m && (mark !== "*" || k % 2 === 1);
  const inner = text.slice(from, to);
  const outside = Math.min(runLength(text, from, c, -1), runLength(text, to, c, 1));
  if (holdsMark(outside)) return { from: from - m, to: to + m, insert: inner, anchor: from - m, head: to - m };
  const lead = runLength(text, from, c, 1);
  const trail = runLength(inner, inner.length, c, -1);
  // A selection made only of mark characters is never unwrapped from inside.
  if (inner.length >= 2 * m + 1 && lead < inner.length && holdsMark(Math.min(lead, trail))) {
    return { from, to, insert: inner.slice(m, inner.length - m), anchor: from, head: to - 2 * m };
  }
  return { from, to, insert: mark + inner + mark, anchor: from + m, head: to + m };
}

const ADDRESS = /^(?:https?:\/\/|mailto:)\S*$/i;

/** Turns the selection into a Markdown link: an address becomes its target, other text its label. */
export function makeLink(text, from, to) {
  const sel = text.slice(from, to);
  if (ADDRESS.test(sel)) return { from, to, insert: "[](" + sel + ")", anchor: from + 1, head: from + 1 };
  const url = from + sel.length + 3;
  return { from, to, insert: "[" + sel + "](url)", anchor: url, head: url + 3 };
}

const KIND_TESTS = {
  ul: /^\s*[-+*]\s+(?!\[[ xX]\])/,
  ol: /^\s*\d+[.)]\s/,
  task: /^\s*[-+*]\s+\[[ xX]\]\s/,
  quote: QUOTE_RE,
  paragraph: /(?!)/,
};
const LIST_MARKERS = { ul: () => "- ", ol: (n) => n + ". ", task: () => "- [ ] " };

function headingLevel(kind) {
  const m = /^h([1-6])$/.exec(kind);
  return m ? Number(m[1]) : 0;
}

function hasKind(line, kind) {
  const level = headingLevel(kind);
  if (level) return new RegExp(`^\\s{0,3}#{${level}}(?!#)(?:\\s|$)`).test(line);
  return KIND_TESTS[kind].test(line);
}

function toggleLine(line, kind, removing, n) {
  if (kind === "quote") return removing ? line.replace(QUOTE_RE, "$1") : "> " + line;
  const level = headingLevel(kind);
  if (level || kind === "paragraph") {
    const bare = line.replace(HEADING_RE, "$1");
    if (removing || !level) return bare;
    const indent = /^\s{0,3}/.exec(bare)[0];
    return indent + "#".repeat(level) + " " + bare.slice(indent.length);
  }
  const list = LIST_RE.exec(line);
  const indent = list ? list[1] : /^\s*/.exec(line)[0];
  const bare = line.slice(list ? list[0].length : indent.length);
  return removing ? indent + bare : indent + LIST_MARKERS[kind](n) + bare;
}

/**
 * The lines after toggling the line kind ("h1" … "h6", "paragraph", "ul", "ol", "task",
 * "quote"): removed when every non-blank line has it, applied to each of them otherwise.
 */
export function toggleLines(lines, kind) {
  const worked = lines.map((line) => lines.length === 1 || !isBlank(line));
  const all = worked.some(Boolean) && lines.every((line, i) => !worked[i] || hasKind(line, kind));
  let n = 0;
  return lines.map((line, i) => {
    if (!worked[i]) return line;
    if (!all) n += 1;
    return toggleLine(line, kind, all, n);
  });
}

const TASK_BOX = /^(\s*(?:>\s*)*(?:[-+*]|\d+[.)])\s+\[)([ xX])\]/;

/** The task item's line with its box flipped, or null for a line that is not a task item. */
export function toggleTask(line) {
  const m = TASK_BOX.exec(line);
  if (!m) return null;
  return m[1] + (m[2] === " " ? "x" : " ") + line.slice(m[1].length + 1);
}

/**
 * Where a block goes on its own lines beside the caret's line {from, to, text} with the texts
 * of the lines before and after it (null at the document's ends): an edit with selection. An
 * empty line is replaced by the block; after a filled one it follows a blank line. `select`
 * [a, b] is the part of the block to select, a cursor after it by default.
 */
export function placeBlock(line, prev, next, block, select) {
  const empty = isBlank(line.text);
  const prevFilled = prev !== null && !isBlank(prev);
  const nextFilled = next !== null && !isBlank(next);
  const before = empty ? (prevFilled ? "\n" : "") : "\n\n";
  const at = empty ? line.from : line.to;
  const [a, b] = select ?? [block.length, block.length];
  const start = at + before.length;
  return { from: at, to: empty ? line.to : at, insert: before + block + (nextFilled ? "\n" : ""), anchor: start + a, head: start + b };
}

// ---------------------------------------------------------------------------------------------
// Editor keys.

/** Keys whose bindings the editor leaves to the page (its own chords) or to the web view. */
export const MENU_OWNED = ["Mod-a", "Mod-f", "Mod-g", "F3", "Mod-Shift-l", "Mod-Alt-g"];

/** The key bindings without those whose key is owned by the page; their Shift variants go too. */
export function withoutOwned(bindings, owned = MENU_OWNED) {
  return bindings.filter((binding) => !owned.includes(binding.key));
}

const LIST_ITEM = /^\s*(?:[-+*]|\d+[.)])\s/;

/** The line starts a list item: a bullet or a number with "." or ")", then white space. */
export function isListItem(line) {
  return LIST_ITEM.test(line);
}

// ---------------------------------------------------------------------------------------------
// Editor parsing: the pieces a changed text's unchanged parts are handed to the Markdown parser in.

/** Length of the first piece of an unchanged range; each next piece is as long as all before it. */
export const FIRST_PIECE = 2048;

/**
 * The pieces [from, to] that the unchanged range [from, to] of a changed text is cut into:
 * FIRST_PIECE long at first, then each as long as the distance of its start from the text's
 * start, the last one taking the rest (at most about three times that).
 */
export function reusePieces(from, to) {
  const out = [];
  let start = from;
  for (let size = FIRST_PIECE; to - start > 2 * size; size = Math.max(size, start)) {
    out.push([start, start + size]);
    start += size;
  }
  out.push([start, to]);
  return out;
}

// ---------------------------------------------------------------------------------------------
// Paths.

/** The last segment of a path; a trailing separator is ignored; `p` itself when none is left. */
export function basename(p) {
  const pieces = p.split(/[/\\]/).filter((piece) => piece !== "");
  return pieces.length ? pieces[pieces.length - 1] : p;
}

/** The folder part of a path: empty without a separator, the root separator for "/a". */
export function dirname(p) {
  const at = Math.max(p.lastIndexOf("/"), p.lastIndexOf("\\"));
  if (at < 0) return "";
  if (at === 0) return p[0];
  return p.slice(0, at);
}

// ---------------------------------------------------------------------------------------------
// Sidebar: outline and recent files.

/** At most this many recent paths are shown on the welcome screen. */
export const RECENT_SHOWN = 8;

/**
 * The outline text of a heading: its own data-heading-content, else that of its anchor link,
 * else its text content, trimmed; the trimmed text content when that leaves nothing.
 */
export function headingText(own, anchor, text) {
  const chosen = (own ?? anchor ?? text ?? "").trim();
  return chosen || (text ?? "").trim();
}

/** The level class of an outline entry, relative to the smallest level present. */
export function levelClass(level, minLevel) {
  return "lvl-" + Math.min(6, Math.max(1, level - minLevel + 1));
}

/**
 * The rows [from, to) of a list of `count` rows, each `rowPx` high, that lie in view when the
 * list is scrolled `top` px past its first row and shows `height` px, with `spare` rows more on
 * each side.
 */
export function rowsInView(count, rowPx, top, height, spare) {
  const from = Math.min(count, Math.max(0, Math.floor(top / rowPx) - spare));
  const to = Math.min(count, Math.max(0, Math.ceil((top + height) / rowPx) + spare));
  return { from, to: Math.max(from, to) };
}

/**
 * The index of the outline entry whose section is at fractional line `line`: the last entry
 * starting at or above half a line below it; -1 above the first heading or without a line.
 */
export function activeEntry(entries, line) {
  if (line === null || line === undefined) return -1;
  let active = -1;
  for (let i = 0; i < entries.length; i++) {
    if (entries[i].line <= line + 0.5) active = i;
    else break;
  }
  return active;
}

/** Whether two outlines show the same headings: the same levels and texts, in the same order. */
export function sameHeadings(a, b) {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i].level !== b[i].level || a[i].text !== b[i].text) return false;
  return true;
}

// ---------------------------------------------------------------------------------------------
// View settings.

export const FONT_MIN = 11;
export const FONT_MAX = 26;
export const FONT_DEFAULT = 15;
export const SPLIT_MIN = 0.2;
export const SPLIT_MAX = 0.8;
export const SPLIT_DEFAULT = 0.5;

/** Clamps `value` into [lo, hi]. */
export function clamp(value, lo, hi) {
  return Math.min(hi, Math.max(lo, value));
}

/** The font size after a zoom step: +1 or -1 within the bounds, 0 back to the default. */
export function zoomed(size, step) {
  if (step === 0) return FONT_DEFAULT;
  return clamp(size + step, FONT_MIN, FONT_MAX);
}

/**
 * The editor pane's share of the room beside the sidebar for a pointer at `x`, given the
 * workspace's left edge and width and the sidebar's width; kept within the split bounds.
 */
export function splitAt(x, left, width, sidebar) {
  const room = width - sidebar;
  const ratio = room > 0 ? (x - left - sidebar) / room : SPLIT_DEFAULT;
  return clamp(ratio, SPLIT_MIN, SPLIT_MAX);
}

/** The CSS length of a split ratio: 0.5 gives "50%". */
export function splitCss(split) {
  return `${Math.round(split * 10000) / 100}%`;
}

export const THEMES = ["auto", "light", "dark"];

const THEME_NAMES = { auto: "как в системе", light: "светлая", dark: "тёмная" };
const THEME_ICONS = { auto: "auto", light: "sun", dark: "moon" };

/** The theme after `theme` in the cycle auto, light, dark; anything else is followed by auto. */
export function nextTheme(theme) {
  const at = THEMES.indexOf(theme);
  return at < 0 ? "auto" : THEMES[(at + 1) % THEMES.length];
}

/** The theme button's title with the command's chord label, and its icon name. */
export function themeButton(theme, chord) {
  const known = theme in THEME_NAMES ? theme : "auto";
  const title = "Тема: " + THEME_NAMES[known] + (chord ? ` (${chord})` : "");
  return { title, icon: THEME_ICONS[known] };
}

// ---------------------------------------------------------------------------------------------
// Status bar.

/** The Russian plural form of a non-negative integer count. */
export function plural(n, one, few, many) {
  const tens = n % 100;
  const units = n % 10;
  if (units === 1 && tens !== 11) return one;
  if (units >= 2 && units <= 4 && (tens < 12 || tens > 14)) return few;
  return many;
}

// A letter or digit of any script, then letters, digits, apostrophes, underscores and hyphens.
const WORD = /[\p{L}\p{N}][\p{L}\p{N}'’_-]*/gu;
const WORDS_PER_MINUTE = 200;

/** Words, characters (UTF-16 code units) and whole minutes of reading, at least 1. */
export function stats(text) {
  return statsOf(countWords(text), text.length);
}

function statsOf(words, chars) {
  return { words, chars, minutes: Math.max(1, Math.round(words / WORDS_PER_MINUTE)) };
}

/** The number of words in `text`, as `stats` counts them. */
function countWords(text) {
  let words = 0;
  WORD.lastIndex = 0;
  // Unlike exec, test makes no match: counting a long text made millions, a burst of memory.
  while (WORD.test(text)) words++;
  return words;
}

/**
 * `stats` of an editor document (a tree whose nodes have `children`, or none for a leaf of whole
 * lines, `length` and `iterLines()`), counting each leaf once: a document after an edit shares
 * all but a few leaves with the one before, so a recount walks only the changed ones. Words never
 * span a line break, so counting leaf by leaf, and line by line in a leaf, gives the count of the
 * whole text; its lines are counted as they are held, not joined into a copy of the text.
 */
export class DocumentStats {
  #words = new WeakMap();

  of(doc) {
    return statsOf(this.#count(doc), doc.length);
  }

  #count(node) {
    let words = this.#words.get(node);
    if (words !== undefined) return words;
    if (node.children) {
      words = 0;
      for (const child of node.children) words += this.#count(child);
    } else {
      words = 0;
      for (const line of node.iterLines()) words += countWords(line);
    }
    this.#words.set(node, words);
    return words;
  }
}

// Digit groups as Russian writes them (a no-break space between groups).
const RU_NUMBER = new Intl.NumberFormat("ru-RU");

/** The count text of the status bar. */
export function countText({ words, chars, minutes }) {
  return (
    `${RU_NUMBER.format(words)} ${plural(words, "слово", "слова", "слов")} · ` +
    `${RU_NUMBER.format(chars)} ${plural(chars, "символ", "символа", "символов")} · ` +
    `${minutes} мин чтения`
  );
}

/** The caret text of the status bar from the editor's cursor information. */
export function positionText({ line, col, selected, ranges }) {
  let text = `Стр ${line}, стлб ${col}`;
  if (selected > 0) text += ` · выделено ${selected}`;
  if (ranges > 1) text += ` · курсоров ${ranges}`;
  return text;
}

/** The line-ending label and its title for a document's `eol` and `mixed`. */
export function eolLabel(eol, mixed) {
  const label = eol === "crlf" ? "CRLF" : "LF";
  const title = mixed ? "В файле были разные концы строк — при сохранении станут " + label : "Концы строк при сохранении";
  return { label, title };
}

/** The encoding label for a document with or without a byte-order mark. */
export function encodingLabel(bom) {
  return bom ? "UTF-8 с BOM" : "UTF-8";
}

/** Milliseconds to wait after the last change before counting a text of `length` code units. */
export function statsDelay(length) {
  return length > 300_000 ? 600 : 120;
}

/** Lines shorter than this are never searched for long runs. */
export const LONG_RUN = 2000;
// Characters of a long run left in view at its start and at its end.
const RUN_HEAD = 48;
const RUN_TAIL = 16;

/**
 * The parts of a line that the editor draws as placeholders: from each run of at least
 * `LONG_RUN` characters without white space (a data URL, minified code), all but its first 48
 * and last 16 characters, as [from, to] offsets in the line. The text itself is never changed.
 */
export function longRuns(line) {
  if (line.length < LONG_RUN) return [];
  const runs = [];
  const run = new RegExp(`\\S{${LONG_RUN},}`, "g");
  for (let m = run.exec(line); m !== null; m = run.exec(line)) {
    runs.push([m.index + RUN_HEAD, m.index + m[0].length - RUN_TAIL]);
  }
  return runs;
}

/** The text of the placeholder of `n` hidden characters. */
export function hiddenRunLabel(n) {
  return `… ещё ${RU_NUMBER.format(n)} ${plural(n, "символ", "символа", "символов")} …`;
}

// ---------------------------------------------------------------------------------------------
// Links, paths and dropped files.

/** What the renderer puts before every element id of a document and into its in-document links. */
export const ID_PREFIX = "u-";

/** Markdown documents by their extension, in any letter case. */
export const MD_EXT = /\.(?:md|markdown|mdown|mkd|mkdn|mdx|txt)$/i;

/** Image files by their extension, in any letter case. */
export const IMAGE_EXT = /\.(?:png|jpe?g|gif|webp|svg|bmp|ico|avif)$/i;

export function isMarkdownPath(p) {
  return MD_EXT.test(p);
}

export function isImagePath(p) {
  return IMAGE_EXT.test(p);
}

const DRIVE = /^[A-Za-z]:/;
const DRIVE_PATH = /^[A-Za-z]:[/\\]/;
const DRIVE_PIECE = /^[A-Za-z]:$/;

/** A "/"-separated path without "." and ".." pieces; nothing lies above the root or a drive. */
export function normalize(p) {
  const absolute = p.startsWith("/");
  const drive = DRIVE.test(p) ? p.slice(0, 2) : "";
  const rooted = absolute || drive !== "";
  const list = [];
  for (const piece of p.slice(drive.length).split("/")) {
    if (piece === "" || piece === ".") continue;
    if (piece === "..") {
      if (list.length && list[list.length - 1] !== "..") list.pop();
      else if (!rooted) list.push("..");
    } else {
      list.push(piece);
    }
  }
  return drive + (rooted ? "/" : "") + list.join("/");
}

const pieces = (p) => normalize(p.replace(/\\/g, "/")).split("/").filter((piece) => piece !== "");

/** `target` relative to the folder `dir` (both absolute), "/"-separated; unchanged on another drive. */
export function relativePath(dir, target) {
  const a = pieces(dir);
  const b = pieces(target);
  const sameDrive = (x, y) => x.toLowerCase() === y.toLowerCase();
  if (a.length && DRIVE_PIECE.test(a[0]) && !(b.length && sameDrive(a[0], b[0]))) return target;
  let common = 0;
  while (common < a.length && common < b.length - 1) {
    const x = a[common];
    const y = b[common];
    const same = common === 0 && DRIVE_PIECE.test(x) && DRIVE_PIECE.test(y) ? sameDrive(x, y) : x === y;
    if (!same) break;
    common += 1;
  }
  return [...a.slice(common).map(() => ".."), ...b.slice(common)].join("/");
}

/**
 * `path` as a Markdown link destination: escapes, fragments and queries are quoted so the path
 * reads back as written, and a path with spaces or brackets is enclosed in "<" and ">".
 */
export function markdownDest(path) {
  const quoted = path.replace(/%/g, "%25").replace(/#/g, "%23").replace(/\?/g, "%3F");
  if (!/[\s()<>]/.test(quoted)) return quoted;
  return "<" + quoted.replace(/</g, "%3C").replace(/>/g, "%3E") + ">";
}

/** Percent-decoding; a text with a malformed escape stays as it is. */
export function decodePercent(s) {
  try {
    return decodeURIComponent(s);
  } catch {
    return s;
  }
}

const WEB_OR_MAIL = /^(?:https?|mailto):/i;
const FILE_URL = /^file:\/\//i;
const SCHEME = /^[A-Za-z][A-Za-z0-9+.-]*:/;

/**
 * Where a link of a document in the folder `dir` (empty when untitled) goes: {kind: "anchor",
 * id}, {kind: "external", url}, {kind: "doc", path, fragment}, {kind: "file", path} or
 * {kind: "none"}.
 */
export function routeLink(href, dir) {
  if (!href) return { kind: "none" };
  if (href.startsWith("#")) {
    const id = decodePercent(href.slice(1));
    return { kind: "anchor", id: id.startsWith(ID_PREFIX) ? id.slice(ID_PREFIX.length) : id };
  }
  if (WEB_OR_MAIL.test(href)) return { kind: "external", url: href };
  let path = href;
  if (FILE_URL.test(href)) {
    path = href.slice("file://".length).replace(/^localhost/i, "");
    if (/^\/[A-Za-z]:/.test(path)) path = path.slice(1);
  } else if (SCHEME.test(href) && !DRIVE_PATH.test(href)) {
    return { kind: "none" };
  }
  const hash = path.indexOf("#");
  const fragment = hash < 0 ? "" : path.slice(hash + 1);
  if (hash >= 0) path = path.slice(0, hash);
  const query = path.indexOf("?");
  if (query >= 0) path = path.slice(0, query);
  path = decodePercent(path);
  if (path === "") {
    const id = decodePercent(fragment);
    return id ? { kind: "anchor", id } : { kind: "none" };
  }
  if (!path.startsWith("/") && !DRIVE_PATH.test(path)) {
    if (!dir) return { kind: "none" };
    // Joined and then normalised, so a link to the open document by any relative spelling
    // names it by the same path as the document itself.
    path = normalize(dir.replace(/\\/g, "/") + "/" + path);
  }
  if (isMarkdownPath(path)) return { kind: "doc", path, fragment: decodePercent(fragment) };
  return { kind: "file", path };
}

/** The alternative text of an inserted image: its file name less the last extension. */
export function imageAlt(path) {
  return basename(path).replace(/\.[^.]+$/, "");
}

/**
 * The Markdown image references of `paths`, one a line, relative to the document's folder `dir`
 * when it has one.
 */
export function imageMarkdown(paths, dir) {
  return paths
    .map((p) => "![" + imageAlt(p) + "](" + markdownDest(dir ? relativePath(dir, p) : p) + ")")
    .join("\n");
}

/**
 * What a drop of `paths` does, with `open` (a document is open) and `editing` (the editor is
 * shown): {kind: "insert", images}, {kind: "open", path} or {kind: "refuse", text}.
 */
export function dropAction(paths, { open, editing }) {
  const images = paths.filter(isImagePath);
  const docs = paths.filter(isMarkdownPath);
  if (images.length && open && editing) return { kind: "insert", images };
  if (docs.length) return { kind: "open", path: docs[0] };
  if (images.length) return { kind: "refuse", text: open ? "Чтобы вставить картинку, откройте редактор" : "Сначала создайте или откройте документ" };
  return { kind: "refuse", text: "Это не Markdown-файл" };
}

/** The text of the drop overlay: what a drop will do. */
export function dropPrompt(open) {
  return open ? "Отпустите: .md — открыть, картинку — вставить" : "Отпустите, чтобы открыть";
}

/** The source line of a task box from its item's position text, or null when it is not a line of the document. */
export function taskLine(sourcepos, lineCount) {
  const pos = parseSourcepos(sourcepos);
  if (!pos || pos.start < 1 || pos.start > lineCount) return null;
  return pos.start;
}

// ---------------------------------------------------------------------------------------------
// Document life cycle: titles, proposed file names, the recent list, drafts, rereads from disk
// and the files named at start.

export const PRODUCT = "Scriptory";
export const UNTITLED_NAME = "Без названия";
export const RECENT_MAX = 12;
const TITLE_MAX = 80;
const DIRTY_SUFFIX = " — изменён";
// Characters no file name may hold on any desktop system, in runs.
const NAME_UNSAFE = /[\\/:*?"<>|]+/g;
const LAST_EXTENSION = /\.[^.]+$/;

/** The window title: the document name, marked while unsaved; the product without a document. */
export function windowTitle(name, dirty) {
  if (name === null || name === undefined) return PRODUCT;
  return dirty ? name + DIRTY_SUFFIX : name;
}

/** `list` with `path` first: every equal entry removed, cut to the recent list's length. */
export function toFront(list, path, max = RECENT_MAX) {
  return [path, ...list.filter((p) => p !== path)].slice(0, max);
}

/** The back end's failure for a file larger than it opens. */
export function isTooLarge(text) {
  return text.includes("слишком большой");
}

// The most bytes of a file the back end opens.
const OPEN_LIMIT = 20 * 1048576;

/** Whether `text` saved may take more bytes than the back end opens: at most three a UTF-16 unit (a CRLF break is two for one), and a byte-order mark. */
export function mayExceedOpenLimit(text) {
  return 3 * text.length + 3 > OPEN_LIMIT;
}

/** A failure text that says the file does not exist. */
export function isMissing(text) {
  return text.includes("не найден");
}

/**
 * The file name the save dialog proposes: a file's own name, else the first level-1 heading of
 * `outline` (or its first heading) made safe for a file name, else the untitled name; ".md" added.
 */
export function suggestedName(file, outline) {
  if (file.path !== null && file.path !== undefined) return file.name;
  const top = outline.find((h) => h.level === 1) ?? outline[0];
  const text = (top?.text ?? "").replace(NAME_UNSAFE, " ").trim().slice(0, TITLE_MAX);
  return (text || UNTITLED_NAME) + ".md";
}

/** `name` less its last extension (a final dot and at least one character, none a dot). */
export function withoutExtension(name) {
  return name.replace(LAST_EXTENSION, "");
}

/** The export dialog's proposed name and the exported page's title for a proposed save name. */
export function exportNames(saveName) {
  const title = withoutExtension(saveName);
  return { name: title + ".html", title };
}

/** The line-ends notice for a file read with both kinds of line break. */
export function mixedEolNotice(eol) {
  return "В файле разные концы строк — при сохранении станут " + eol.toUpperCase();
}

/** The recovery draft of the current document; the back end stamps the time itself. */
export function draftRecord(file, text) {
  const hasPath = file.path !== null && file.path !== undefined;
  return {
    path: hasPath ? file.path : null,
    text,
    eol: file.eol,
    bom: file.bom,
    diskHash: hasPath ? file.hash : null,
    savedAt: 0,
  };
}

/**
 * What a reread of the open file after a change notice calls for:
 * - "none": nothing (another failure, or the file was already known to be gone);
 * - "gone": the file no longer exists;
 * - "same": the disk holds what the page already knows;
 * - "reload": take the disk's text silently (no unsaved edits, or the editor already holds it);
 * - "conflict": the disk changed under unsaved edits; ask.
 * `read` is {f: FileData} or {e: failure text}; `dirty` is the unsaved flag as last computed.
 */
export function diskAction(read, { gone, diskText, dirty, editorText }) {
  if (read.e !== undefined) {
    if (isMissing(read.e)) return gone ? "none" : "gone";
    // A text the page saved itself past the size the back end opens never reads back: too
    // large then may be our own save.
    if (isTooLarge(read.e) && diskText !== null && mayExceedOpenLimit(diskText)) return "none";
    // A file there but unreadable (another encoding, too large) holds a text the user never
    // saw: saving unwarned would overwrite it.
    return "unreadable";
  }
  const text = read.f.text;
  if (text === diskText) return "same";
  if (!dirty || editorText === text) return "reload";
  return "conflict";
}

/** The path of those named at start that is opened: the last that is not an image, or null. */
export function pendingToOpen(paths) {
  const docs = paths.filter((p) => !isImagePath(p));
  return docs.length ? docs[docs.length - 1] : null;
}

const RECOVERY_TIME = { day: "numeric", month: "long", hour: "2-digit", minute: "2-digit" };

/** The offer's text for an offered draft {id, draft, diskChanged}; `timeZone` only for tests. */
export function recoveryText({ draft, diskChanged }, timeZone) {
  const time = new Date(draft.savedAt * 1000).toLocaleString("ru-RU", { ...RECOVERY_TIME, timeZone });
  const hasPath = draft.path !== null && draft.path !== undefined;
  const place = hasPath ? "в «" + basename(draft.path) + "»" : "в безымянном документе";
  const changed = diskChanged && hasPath ? " Файл на диске с тех пор изменился." : "";
  return "Найдены несохранённые изменения " + place + " (" + time + ")." + changed;
}
