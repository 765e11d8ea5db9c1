// The page's preview: it swaps only the changed top-level blocks of a rendered document into the
// page, so unchanged blocks at the start and the end stay (their images are not loaded again, the
// scroll position does not jump), and it converts between source lines and its scroll position
// through a scroll map cached until the content or its geometry changes.
import { anchors, blockKey, headingText, interpolate, isAtBottom, parseSourcepos, plainNodeKey, unchangedBlocks } from "./logic.js";

/** The elements whose source positions become points of the scroll map. */
export const BLOCKS = "p,h1,h2,h3,h4,h5,h6,pre,blockquote,li,table,tr,hr,div.markdown-alert";

// Footnotes are drawn at the end but stand anywhere in the text; closed details are not drawn.
const NOT_IN_PLACE = "details:not([open]), section.footnotes";

// A line is placed, and the top read, this far below the preview's top edge.
const TOP_INSET = 12;

// A large new part goes in slice by slice, one slice per frame, so that the start of it shows at
// once and the page answers while the rest is laid out. Each slice holds more than the last:
// every frame that grows the article also lays out the article's whole list of blocks again, so
// the slices must be few. The first slice takes a whole document of a common size at once.
const FIRST_SLICE_CHARS = 250_000;
const NEXT_SLICE_CHARS = 60_000;
const SLICE_GROWTH = 1.5;
// A slice goes in after the next frame was drawn, or after this long when no frame comes (a
// hidden window draws none).
const SLICE_WAIT_MAX_MS = 250;

// Above this much HTML the preview holds in the page only the blocks near its visible part. The
// others wait outside it in groups of consecutive blocks, each drawn meanwhile as an empty box of
// its last measured, else estimated, height: style, layout and paint then cost what the screen
// shows, not what the document holds. Once in this mode it is left only well below the bound,
// so that typing around it does not rebuild the page at every render.
const WINDOWED_ABOVE_CHARS = 2_000_000;
const WINDOWED_BELOW_CHARS = 1_800_000;
// Before a large document first goes in (parsing and putting in all of it takes seconds), the
// blocks this much of its HTML starts with are drawn on their own.
const START_CHARS = 100_000;
// The HTML of one group: few enough groups to walk them all at a scroll, small enough that one
// costs little to lay out.
const GROUP_CHARS = 40_000;
// Groups within this many screen heights of the visible part are put in; live groups farther
// than FAR_SCREENS are taken out again.
const NEAR_SCREENS = 1;
const FAR_SCREENS = 3;
// The height of a group never measured, per character of its HTML, until some were measured.
const PX_PER_CHAR = 0.25;
// A group begins only at a block without a top margin: groups are block formatting contexts (so
// that their boxes have their content's height), and a top margin would not collapse across.
const NO_GROUP_START = "h1,h2,h3,h4,h5,h6,hr,section";
export const GROUP_CLASS = "preview-group";
const HEADINGS = "h1, h2, h3, h4, h5, h6";

const TEXT_ESCAPES = { "&": "&amp;", "<": "&lt;", ">": "&gt;", "\u00a0": "&nbsp;" };

// A top-level node as the HTML serialiser writes it.
function serialise(node) {
  switch (node.nodeType) {
    case Node.ELEMENT_NODE:
      return node.outerHTML;
    case Node.TEXT_NODE:
      return node.data.replace(/[&<>\u00a0]/g, (c) => TEXT_ESCAPES[c]);
    case Node.COMMENT_NODE:
      return `<!--${node.data}-->`;
    default:
      return plainNodeKey(node.nodeType, node.textContent);
  }
}

function parseFragment(html) {
  const template = document.createElement("template");
  template.innerHTML = html;
  return [...template.content.childNodes];
}

/**
 * Copies the source positions of `from` (a fresh node) onto `to` (the kept one) element by
 * element. Answers null when the two do not pair up and nothing was copied; otherwise whether
 * every start line moved by the same number of lines (so lines within the block keep their
 * distances).
 */
function copyPositions(from, to) {
  if (from.nodeType !== Node.ELEMENT_NODE) return { uniform: true };
  const positioned = (node) => {
    const list = [...node.querySelectorAll("[data-sourcepos]")];
    if (node.hasAttribute("data-sourcepos")) list.unshift(node);
    return list;
  };
  const source = positioned(from);
  const target = positioned(to);
  if (source.length !== target.length) return null;
  let shift = null;
  let uniform = true;
  for (let i = 0; i < source.length; i++) {
    const value = source[i].getAttribute("data-sourcepos");
    const old = target[i].getAttribute("data-sourcepos");
    const moved = old === value ? 0 : startLine(value) - startLine(old);
    shift ??= moved;
    uniform &&= moved === shift && !Number.isNaN(moved);
    if (old !== value) target[i].setAttribute("data-sourcepos", value);
  }
  return { uniform };
}

const startLine = (sourcepos) => parseSourcepos(sourcepos)?.start ?? NaN;

// The first source line of the top-level `nodes` that lie in their place (not footnotes, not
// inside closed details), or null.
function firstLine(nodes) {
  for (const node of nodes) {
    if (node.nodeType !== Node.ELEMENT_NODE || node.matches(NOT_IN_PLACE)) continue;
    const anchor = firstPositioned(node);
    if (anchor && !anchor.closest(NOT_IN_PLACE)) return startLine(anchor.getAttribute("data-sourcepos"));
  }
  return null;
}

// The first element of a top-level block, itself included, with a readable source position.
function firstPositioned(block) {
  if (!Number.isNaN(startLine(block.getAttribute("data-sourcepos")))) return block;
  for (const element of block.querySelectorAll("[data-sourcepos]")) {
    if (!Number.isNaN(startLine(element.getAttribute("data-sourcepos")))) return element;
  }
  return null;
}

// Consecutive top-level blocks of a large document, held in the page only near its visible part.
// Each group is a box in the article: live, it holds its blocks; else it is empty and as tall as
// the blocks were when last measured, or as estimated from their HTML.
class BlockGroups {
  #article;
  #scroller;
  #size;
  // Called with top-level nodes just before they go into the page.
  #entering;
  // [{nodes, chars, el, live, measured}] in document order.
  list = [];
  // The group of each top-level node.
  #of = new WeakMap();
  // The measured heights and HTML sizes of groups so far, for estimating the others.
  #measuredPx = 0;
  #measuredChars = 0;

  constructor(article, scroller, size, entering, nodes) {
    this.#article = article;
    this.#scroller = scroller;
    this.#size = size;
    this.#entering = entering;
    this.list = this.#make(nodes);
    article.replaceChildren(...this.list.map((group) => group.el));
  }

  /** The document's top-level nodes in order, in the page or not. */
  nodes() {
    return this.list.flatMap((group) => group.nodes);
  }

  /** The group that holds the top-level node `node`. */
  groupOf(node) {
    return this.#of.get(node);
  }

  #estimate(chars) {
    const ratio = this.#measuredChars > 0 ? this.#measuredPx / this.#measuredChars : PX_PER_CHAR;
    return Math.max(1, Math.round(chars * ratio));
  }

  // Groups of about GROUP_CHARS of HTML from `nodes`, all held out of the page.
  #make(nodes) {
    const groups = [];
    let current = null;
    for (const node of nodes) {
      const starts = node.nodeType === Node.ELEMENT_NODE && !node.matches(NO_GROUP_START);
      if (!current || (current.chars >= GROUP_CHARS && starts)) {
        const el = document.createElement("div");
        el.className = GROUP_CLASS;
        current = { nodes: [], chars: 0, el, live: false, measured: false };
        groups.push(current);
      }
      current.nodes.push(node);
      current.chars += this.#size(node);
      this.#of.set(node, current);
    }
    for (const group of groups) group.el.style.height = `${this.#estimate(group.chars)}px`;
    return groups;
  }

  /** Puts the group's blocks into the page. */
  show(group) {
    if (group.live) return;
    this.#entering(group.nodes);
    group.el.style.height = "";
    group.el.append(...group.nodes);
    group.live = true;
  }

  // Takes the group's blocks out of the page, leaving a box of their height.
  #hide(group, height) {
    group.el.replaceChildren();
    group.el.style.height = `${height}px`;
    group.live = false;
  }

  showAll() {
    for (const group of this.list) this.show(group);
  }

  /**
   * Replaces `count` top-level nodes from index `from` by `added`. Live groups that keep their
   * size are changed in place; otherwise the groups touched are made afresh, out of the page.
   */
  splice(from, count, added) {
    if (this.list.length === 0) {
      this.list = this.#make(added);
      this.#article.replaceChildren(...this.list.map((group) => group.el));
      return;
    }
    let a = 0;
    let startA = 0;
    while (a < this.list.length - 1 && startA + this.list[a].nodes.length <= from) startA += this.list[a++].nodes.length;
    let b = a;
    let startB = startA;
    while (b < this.list.length - 1 && startB + this.list[b].nodes.length < from + count) startB += this.list[b++].nodes.length;
    const first = this.list[a];
    const last = this.list[b];
    const merged = [...first.nodes.slice(0, from - startA), ...added, ...last.nodes.slice(from + count - startB)];
    const chars = merged.reduce((sum, node) => sum + this.#size(node), 0);
    if (a === b && chars < 2 * GROUP_CHARS) {
      const removed = first.nodes.slice(from - startA, from + count - startA);
      const after = first.nodes[from + count - startA] ?? null;
      if (!first.live) first.el.style.height = `${Math.max(1, Math.round((parseFloat(first.el.style.height) || 0) * (chars / Math.max(1, first.chars))))}px`;
      first.nodes = merged;
      first.chars = chars;
      first.measured = false;
      for (const node of added) this.#of.set(node, first);
      if (first.live) {
        this.#entering(added);
        for (const node of removed) node.remove();
        const batch = document.createDocumentFragment();
        batch.append(...added);
        first.el.insertBefore(batch, after);
      }
      return;
    }
    const fresh = this.#make(merged);
    const batch = document.createDocumentFragment();
    batch.append(...fresh.map((group) => group.el));
    this.#article.insertBefore(batch, first.el);
    for (let i = a; i <= b; i++) this.list[i].el.remove();
    this.list.splice(a, b - a + 1, ...fresh);
  }

  /**
   * Puts in the groups near the part of the preview from scroll position `top` down one screen
   * and takes out those far from it. With `keep`, the first group in view stays where it is on
   * the screen (the scroll position follows the height the groups above it gained or lost).
   * Answers whether anything changed.
   */
  fit(top, keep) {
    const scroller = this.#scroller;
    const screen = scroller.clientHeight;
    // A hidden preview has no geometry to go by.
    if (screen === 0) return false;
    let changed = false;
    for (let round = 0; round < 4; round++) {
      const view = scroller.getBoundingClientRect().top;
      const base = view - scroller.scrollTop;
      const boxes = this.list.map((group) => group.el.getBoundingClientRect());
      const at = top ?? scroller.scrollTop;
      const show = [];
      const hide = [];
      // What stays still: the first live group in view, whose blocks the screen shows; an empty
      // group that comes in keeps its top but not its bottom. Without one, the first in view.
      let anchor = -1;
      let first = -1;
      this.list.forEach((group, i) => {
        const y0 = boxes[i].top - base;
        const y1 = boxes[i].bottom - base;
        if (first < 0 && y1 > at) first = i;
        if (anchor < 0 && y1 > at && group.live && y0 < at + screen) anchor = i;
        if (group.live && !group.measured) {
          group.measured = true;
          this.#measuredPx += boxes[i].height;
          this.#measuredChars += group.chars;
        }
        const near = y1 > at - NEAR_SCREENS * screen && y0 < at + (1 + NEAR_SCREENS) * screen;
        const far = y1 <= at - FAR_SCREENS * screen || y0 >= at + (1 + FAR_SCREENS) * screen;
        if (!group.live && near) show.push(group);
        else if (group.live && far) hide.push([group, boxes[i].height]);
      });
      if (show.length === 0 && hide.length === 0) break;
      changed = true;
      for (const [group, height] of hide) this.#hide(group, height);
      for (const group of show) this.show(group);
      if (anchor < 0) anchor = first;
      if (keep && anchor >= 0) {
        const moved = this.list[anchor].el.getBoundingClientRect().top - view - (boxes[anchor].top - view);
        if (Math.abs(moved) >= 0.5) scroller.scrollTop += moved;
      }
    }
    return changed;
  }
}

export class Preview {
  scroller;
  article;
  onDecorate;
  // Called when the last slice of a large update is in.
  onFilled;
  // The cached scroll map, or null when it must be rebuilt before its next use.
  #map = null;
  // The geometry of each top-level block's positioned elements, kept while the block and the
  // article's width stay as they are: {anchor, points: [{lines, dy}]}, lines counted from the
  // anchor's start line and dy from the block's top. Rebuilding the map after an update then
  // reads only the top of each top-level block.
  #inside = new WeakMap();
  #width = -1;
  // Each node's exact HTML, taken once before the page decorates the node, and its comparison
  // key, derived from that HTML once when first needed. Equal HTML means an equal key and equal
  // positions, so most comparisons need neither the key nor a copy of positions.
  #keys = new WeakMap();
  #html = new WeakMap();
  // The HTML last shown and the end offset of each top-level node in it, while the nodes
  // serialise back to exactly that HTML: then an update parses only the part that changed.
  #shown = null;
  // The new nodes of the last update still to go in: {nodes, next, before, html, partial,
  // chars, cancel}, or null.
  #pending = null;
  // Resolved when no slice is left, or null while none is pending.
  #filled = null;
  #resolveFilled = null;
  // The groups of a large document (BlockGroups), or null while every block is in the page.
  #groups = null;
  #fitFrame = 0;
  // Every group was put in for printing or selecting all, and stays in until the next update.
  #allIn = false;
  // The first block in view and its place in the article, {el, y}: when blocks above it change
  // their height (an image comes in), the scroll position follows, so that the screen stays.
  #anchor = null;
  // The outline entries of each top-level node while its source positions stay as they are: a
  // key typed changes the positions of few kept nodes, if any.
  #outlineIn = new WeakMap();
  // The outline entry of each heading without its line, or null for a heading the outline
  // leaves out: a kept heading keeps its text, only its source line moves.
  #entries = new WeakMap();
  // The held blocks of a large document already decorated: a block is decorated when it first
  // goes into the page, so opening one does not decorate blocks far from the screen.
  #decorated = new WeakSet();

  constructor(scroller, article, { onDecorate, onFilled } = {}) {
    this.scroller = scroller;
    this.article = article;
    this.onDecorate = onDecorate;
    this.onFilled = onFilled;
    // An image that finished loading or a details element opened or closed changes its block;
    // any change of the article's size moves the blocks, and a change of its width all lines.
    const changed = (e) => {
      this.#forget(e.target);
      this.#map = null;
    };
    article.addEventListener("load", changed, { capture: true });
    article.addEventListener("error", changed, { capture: true });
    article.addEventListener("toggle", changed, { capture: true });
    new ResizeObserver(([entry]) => {
      const width = entry.contentRect.width;
      if (width !== this.#width) this.#inside = new WeakMap();
      this.#width = width;
      this.#map = null;
      this.#keepAnchor();
    }).observe(article);
    // A large document puts in what comes into view, before the frame is drawn.
    const fitSoon = () => {
      if (!this.#groups || this.#fitFrame) return;
      this.#fitFrame = requestAnimationFrame(() => {
        this.#fitFrame = 0;
        this.#fitView();
      });
    };
    scroller.addEventListener("scroll", fitSoon, { passive: true });
    new ResizeObserver(fitSoon).observe(scroller);
  }

  /** Only the blocks near the visible part are in the page (a large document). */
  get windowed() {
    return this.#groups !== null;
  }

  // Brings the groups in line with the visible part, keeping what is in view where it is.
  #fitView() {
    if (this.#allIn || !this.#groups) return;
    // Blocks above may have changed their height since (the resize observer comes after frames).
    this.#keepAnchor();
    if (this.#groups.fit(null, true)) this.#map = null;
    this.#remember(this.scroller.scrollTop);
  }

  // Notes the first block in view when the preview's top is at scroll position `top`.
  #remember(top) {
    this.#anchor = null;
    const groups = this.#groups;
    if (!groups || this.scroller.clientHeight === 0) return;
    const base = this.scroller.getBoundingClientRect().top - this.scroller.scrollTop;
    const group = groups.list.find((g) => g.live && g.el.getBoundingClientRect().bottom - base > top);
    if (!group) return;
    const el = [...group.el.children].find((child) => child.getBoundingClientRect().bottom - base > top) ?? group.el;
    this.#anchor = { el, y: el.getBoundingClientRect().top - this.article.getBoundingClientRect().top };
  }

  // Moves the scroll position by what the remembered block moved in the article.
  #keepAnchor() {
    const anchor = this.#anchor;
    if (!this.#groups || this.#allIn || !anchor?.el.isConnected) return;
    const y = anchor.el.getBoundingClientRect().top - this.article.getBoundingClientRect().top;
    if (Math.abs(y - anchor.y) < 0.5) return;
    this.scroller.scrollTop += y - anchor.y;
    anchor.y = y;
  }

  // The document's top-level nodes, in the page or not.
  #all() {
    return this.#groups ? this.#groups.nodes() : [...this.article.childNodes];
  }

  // The top-level node that holds `node`, or null.
  #topLevel(node) {
    let block = node instanceof Node ? node : null;
    const isTop = (parent) => parent === this.article || (this.#groups && parent?.parentNode === this.article && parent.classList?.contains(GROUP_CLASS));
    while (block && !isTop(block.parentNode)) block = block.parentNode;
    return block;
  }

  /** The cached scroll map; setting it to null makes the next use measure every block again. */
  get map() {
    return this.#map;
  }

  set map(value) {
    if (value === null) this.#inside = new WeakMap();
    this.#map = value;
  }

  // Drops the kept geometry of the top-level block that holds `node`.
  #forget(node) {
    const block = this.#topLevel(node);
    if (block) this.#inside.delete(block);
  }

  #exact(node) {
    let html = this.#html.get(node);
    if (html === undefined) {
      html = serialise(node);
      this.#html.set(node, html);
    }
    return html;
  }

  #key(node) {
    let key = this.#keys.get(node);
    if (key === undefined) {
      key = node.nodeType === Node.ELEMENT_NODE ? blockKey(this.#exact(node)) : plainNodeKey(node.nodeType, node.textContent);
      this.#keys.set(node, key);
    }
    return key;
  }

  // Gives the kept node `to` the source positions of the equal fresh node `from`; answers
  // whether it now has exactly the fresh node's HTML.
  #keep(from, to) {
    const html = this.#exact(from);
    if (this.#exact(to) === html) return true;
    this.#outlineIn.delete(to);
    const copied = copyPositions(from, to);
    if (!copied?.uniform) this.#inside.delete(to);
    if (!copied) return false;
    this.#html.set(to, html);
    return true;
  }

  /**
   * Shows the fragment `html`, keeping the leading and trailing top-level nodes that equal the
   * shown ones and replacing only the middle. Answers {kept, added}.
   */
  update(html) {
    // An update compares against everything the last one put in, and refreshes what depends on
    // the shown document itself.
    this.#flush(false);
    this.#allIn = false;
    const windowed = html.length > (this.#groups ? WINDOWED_BELOW_CHARS : WINDOWED_ABOVE_CHARS);
    if (this.#groups && !windowed) {
      const nodes = this.#groups.nodes();
      this.#decorateOnce(nodes);
      this.article.replaceChildren(...nodes);
      this.#groups = null;
    }
    const old = this.#all();
    let lead = 0;
    let trail = 0;
    let fresh = null;
    const shown = this.#shown;
    if (shown && shown.ends.length === old.length) {
      const span = unchangedBlocks(shown.html, shown.ends, html, (i) => old[i].nodeType === Node.ELEMENT_NODE);
      const part = html.slice(span.from, span.to);
      fresh = parseFragment(part);
      if (fresh.map((node) => this.#exact(node)).join("") === part) ({ lead, trail } = span);
      else if (part.length !== html.length) fresh = null;
    }
    fresh ??= parseFragment(html);
    const middle = old.slice(lead, old.length - trail);
    const same = (a, b) => this.#exact(a) === this.#exact(b) || this.#key(a) === this.#key(b);

    let head = 0;
    while (head < fresh.length && head < middle.length && same(fresh[head], middle[head])) head++;
    let tail = 0;
    while (
      tail < fresh.length - head &&
      tail < middle.length - head &&
      same(fresh[fresh.length - 1 - tail], middle[middle.length - 1 - tail])
    ) {
      tail++;
    }

    let exact = true;
    for (let i = 0; i < head; i++) exact = this.#keep(fresh[i], middle[i]) && exact;
    for (let t = 1; t <= tail; t++) exact = this.#keep(fresh[fresh.length - t], middle[middle.length - t]) && exact;

    const before = old[old.length - trail - tail] ?? null;
    for (let i = head; i < middle.length - tail; i++) middle[i].remove();

    const added = fresh.slice(head, fresh.length - tail);
    // Taken before the page decorates the nodes; their keys are derived from it when needed.
    for (const node of added) this.#exact(node);
    const partial = exact && lead + trail > 0;
    if (windowed) {
      this.#hold(old, lead + head, middle.length - head - tail, added);
      this.#shown = this.#offsets(html, partial);
      this.#map = null;
      return { kept: lead + head + tail + trail, added: added.length };
    }
    const now = this.#sliceEnd(added, 0, FIRST_SLICE_CHARS);
    this.#insert(added.slice(0, now), before);
    if (now < added.length) this.#defer({ nodes: added, next: now, before, html, partial, chars: NEXT_SLICE_CHARS });
    else this.#shown = this.#offsets(html, partial);
    // Kept blocks keep their inner geometry; only the blocks' tops are read again.
    this.#map = null;
    return { kept: lead + head + tail + trail, added: added.length };
  }

  // Puts the new nodes of a large document into its groups, and what is in view into the page.
  #hold(old, from, count, added) {
    const size = (node) => this.#exact(node).length;
    if (this.#groups) this.#groups.splice(from, count, added);
    else {
      // The blocks already in the page were decorated when they went in.
      for (const node of old) this.#decorated.add(node);
      const entering = (nodes) => this.#decorateOnce(nodes);
      this.#groups = new BlockGroups(this.article, this.scroller, size, entering, [...old.slice(0, from), ...added, ...old.slice(from + count)]);
    }
    this.#groups.fit(null, true);
    this.#remember(this.scroller.scrollTop);
  }

  /**
   * Draws the first blocks of a large `html` into an empty preview, so that they can show before
   * its update. They are the blocks a parse of its start gives, less the last, which may be cut
   * short; the update keeps those that equal its own. Answers whether it drew any.
   */
  drawStart(html) {
    if (this.#all().length > 0 || this.#pending || html.length <= WINDOWED_ABOVE_CHARS) return false;
    const nodes = parseFragment(html.slice(0, START_CHARS));
    nodes.pop();
    if (nodes.length === 0) return false;
    for (const node of nodes) this.#exact(node);
    this.#insert(nodes, null);
    this.#map = null;
    return true;
  }

  /**
   * Puts in at once whatever a large update has still to put in, and every block a large
   * document holds out of the page (printing shows it all).
   */
  flush() {
    this.#flush(true);
    if (this.#groups) {
      this.#groups.showAll();
      this.#allIn = true;
      this.#map = null;
    }
  }

  /** Puts the block that holds `node` into the page, when it is held out of it. */
  reveal(node) {
    const block = this.#topLevel(node) ?? node;
    const group = this.#groups?.groupOf(block);
    if (group && !group.live) {
      this.#groups.show(group);
      this.#map = null;
      this.#anchor = null;
    }
  }

  /**
   * Scrolls the preview to `top`, smoothly when asked. A large document jumps at once: it puts in
   * the blocks a scroll passes and keeps the screen still while they take their real heights,
   * which would stop a smooth scroll halfway.
   */
  scrollTo(top, smooth) {
    this.scroller.scrollTo({ top, behavior: smooth && !this.#groups ? "smooth" : "instant" });
    // The blocks just put in load their images before the next frame.
    this.#remember(this.scroller.scrollTop);
  }

  /** The element of the shown document with the id `id`, put into the page, or null. */
  elementById(id) {
    this.#flush(true);
    if (this.#groups) {
      for (const node of this.#groups.nodes()) {
        if (node.nodeType !== Node.ELEMENT_NODE) continue;
        const found = node.id === id ? node : node.querySelector(`[id="${CSS.escape(id)}"]`);
        if (found) {
          this.reveal(found);
          return found;
        }
      }
      return null;
    }
    const found = document.getElementById(id);
    return found && this.article.contains(found) ? found : null;
  }

  #flush(notify) {
    const pending = this.#pending;
    if (!pending) return;
    pending.cancel();
    this.#insert(pending.nodes.slice(pending.next), pending.before);
    this.#finish(pending, notify);
  }

  /** Resolves once the last update is all in. */
  filled() {
    return this.#filled ?? Promise.resolve();
  }

  // The end of the slice of `nodes` from `from` that holds about `chars` of HTML (one node at
  // least).
  #sliceEnd(nodes, from, chars) {
    let end = from;
    let size = 0;
    while (end < nodes.length && (end === from || size < chars)) size += this.#exact(nodes[end++]).length;
    return end;
  }

  #insert(nodes, before) {
    if (nodes.length === 0) return;
    const batch = document.createDocumentFragment();
    for (const node of nodes) batch.append(node);
    this.article.insertBefore(batch, before);
    if (this.onDecorate) {
      for (const node of nodes) if (node.nodeType === Node.ELEMENT_NODE) this.onDecorate(node);
    }
  }

  #decorateOnce(nodes) {
    for (const node of nodes) {
      if (node.nodeType !== Node.ELEMENT_NODE || this.#decorated.has(node)) continue;
      this.#decorated.add(node);
      this.onDecorate?.(node);
    }
  }

  #defer(pending) {
    this.#pending = pending;
    this.#shown = null;
    this.#filled ??= new Promise((resolve) => (this.#resolveFilled = resolve));
    this.#schedule(pending);
  }

  #schedule(pending) {
    let frame = 0;
    let timer = 0;
    const go = () => {
      pending.cancel();
      this.#slice(pending);
    };
    frame = requestAnimationFrame(() => {
      clearTimeout(timer);
      timer = setTimeout(go, 0);
    });
    timer = setTimeout(go, SLICE_WAIT_MAX_MS);
    pending.cancel = () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }

  // Puts in the next slice.
  #slice(pending) {
    const end = this.#sliceEnd(pending.nodes, pending.next, pending.chars);
    pending.chars = Math.round(pending.chars * SLICE_GROWTH);
    this.#insert(pending.nodes.slice(pending.next, end), pending.before);
    pending.next = end;
    this.#map = null;
    if (end < pending.nodes.length) this.#schedule(pending);
    else this.#finish(pending, true);
  }

  #finish(pending, notify) {
    this.#pending = null;
    this.#shown = this.#offsets(pending.html, pending.partial);
    this.#map = null;
    this.#settle();
    if (notify) this.onFilled?.();
  }

  // Resolves the waiters of `filled`.
  #settle() {
    const resolve = this.#resolveFilled;
    this.#filled = null;
    this.#resolveFilled = null;
    resolve?.();
  }

  // {html, ends} of the shown nodes when they serialise back to exactly `html`, else null. After
  // a partial update the kept nodes and the checked new part make up `html` by construction.
  // Checked node by node, a node's HTML is then kept as its piece of `html`, which shares that
  // text's storage instead of holding a second copy of the document.
  #offsets(html, partial) {
    const ends = [];
    let end = 0;
    for (const node of this.#all()) {
      const exact = this.#exact(node);
      if (!partial) {
        if (!html.startsWith(exact, end)) return null;
        this.#html.set(node, html.slice(end, end + exact.length));
      }
      end += exact.length;
      ends.push(end);
    }
    if (end !== html.length) return null;
    return { html, ends };
  }

  /**
   * The headings of the shown document in order, each {level, text, line, id, el}. Headings
   * without a source position (raw HTML in the document) and headings inside details elements
   * are left out.
   */
  outline() {
    const entries = [];
    for (const node of this.#all()) {
      if (node.nodeType !== Node.ELEMENT_NODE) continue;
      let inside = this.#outlineIn.get(node);
      if (!inside) {
        inside = this.#outlineOf(node);
        this.#outlineIn.set(node, inside);
      }
      for (const entry of inside) entries.push(entry);
    }
    return entries;
  }

  // The outline entries of the top-level node `node`.
  #outlineOf(node) {
    const entries = [];
    for (const heading of node.matches(HEADINGS) ? [node] : node.querySelectorAll(HEADINGS)) {
      const pos = parseSourcepos(heading.getAttribute("data-sourcepos"));
      if (!pos) continue;
      const entry = this.#entry(heading);
      if (entry) entries.push({ ...entry, line: pos.start });
    }
    return entries;
  }

  #entry(heading) {
    let entry = this.#entries.get(heading);
    if (entry !== undefined) return entry;
    entry = null;
    if (!heading.closest("details")) {
      const anchor = heading.querySelector("a.anchor");
      const text = headingText(heading.getAttribute("data-heading-content"), anchor?.getAttribute("data-heading-content") ?? null, heading.textContent);
      entry = { level: Number(heading.tagName[1]), text, id: heading.id, el: heading };
    }
    this.#entries.set(heading, entry);
    return entry;
  }

  /** Removes all content. */
  clear() {
    this.#pending?.cancel();
    this.#pending = null;
    this.#settle();
    this.#groups = null;
    this.#allIn = false;
    this.article.replaceChildren();
    this.#shown = null;
    this.map = null;
  }

  // The kept geometry of a top-level block, measured now when there is none.
  #geometry(block, top) {
    let inside = this.#inside.get(block);
    if (inside) return inside;
    const anchor = firstPositioned(block);
    const points = [];
    if (anchor) {
      const from = startLine(anchor.getAttribute("data-sourcepos"));
      const elements = [...block.querySelectorAll(BLOCKS)];
      if (block.matches(BLOCKS)) elements.unshift(block);
      for (const element of elements) {
        const pos = parseSourcepos(element.getAttribute("data-sourcepos"));
        if (!pos || element.closest(NOT_IN_PLACE)) continue;
        const box = element.getBoundingClientRect();
        if (box.height === 0 && box.width === 0) continue;
        points.push({ lines: pos.start - from, dy: box.top - top });
      }
    }
    inside = { anchor, points };
    this.#inside.set(block, inside);
    return inside;
  }

  // The scroll map: points {line, y} of the positioned blocks, y in the scroller's coordinates.
  #points() {
    if (this.#map) return this.#map;
    const base = this.scroller.getBoundingClientRect().top - this.scroller.scrollTop;
    const points = [{ line: 1, y: 0 }];
    const add = (block) => {
      const top = block.getBoundingClientRect().top;
      const { anchor, points: inside } = this.#geometry(block, top);
      if (inside.length === 0) return;
      const from = startLine(anchor.getAttribute("data-sourcepos"));
      for (const point of inside) points.push({ line: from + point.lines, y: top - base + point.dy });
    };
    if (this.#groups) {
      // A group out of the page gives one point, its first line at its top.
      for (const group of this.#groups.list) {
        if (group.live) {
          for (const block of group.el.children) add(block);
          continue;
        }
        const line = firstLine(group.nodes);
        if (line !== null) points.push({ line, y: group.el.getBoundingClientRect().top - base });
      }
    } else {
      for (const block of this.article.children) add(block);
    }
    this.#map = anchors(points);
    return this.#map;
  }

  /** The scroll position that puts the fractional source line `line` at the top. */
  scrollTopForLine(line) {
    if (this.#groups && !this.#allIn) this.#showLine(line);
    return Math.max(0, interpolate(this.#points(), line, "line", "y") - TOP_INSET);
  }

  // Puts into the page the group that holds source line `line` and the groups around the place
  // it then has, so that the line's position is measured, not estimated.
  #showLine(line) {
    let holder = null;
    for (const group of this.#groups.list) {
      const first = firstLine(group.nodes);
      if (first !== null && first > line) break;
      holder = group;
    }
    if (holder && !holder.live) {
      this.#groups.show(holder);
      this.#map = null;
    }
    const y = interpolate(this.#points(), line, "line", "y");
    if (this.#groups.fit(y - TOP_INSET, false)) this.#map = null;
    // The caller scrolls there.
    this.#remember(interpolate(this.#points(), line, "line", "y") - TOP_INSET);
  }

  /** The fractional source line at the top of the preview. */
  topLine() {
    this.#fitView();
    const top = this.scroller.scrollTop;
    if (top <= 0) return 1;
    return interpolate(this.#points(), top + TOP_INSET, "y", "line") ?? 1;
  }

  /** The preview is scrolled to its end (within 2 px). */
  atBottom() {
    const s = this.scroller;
    return isAtBottom(s.scrollTop, s.clientHeight, s.scrollHeight);
  }
}
