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

// The first element of a top-level block, itself included, with a readable source position.
function firstPositioned(block) {
  if (!Number.isNaN(startLine(block.getAttribute("data-sourcepos")))) return block;
  for (const element of block.querySelectorAll("[data-sourcepos]")) {
    if (!Number.isNaN(startLine(element.getAttribute("data-sourcepos")))) return element;
  }
  return null;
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
    }).observe(article);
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
    let block = node instanceof Node ? node : null;
    while (block && block.parentNode !== this.article) block = block.parentNode;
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
    const old = [...this.article.childNodes];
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
    const now = this.#sliceEnd(added, 0, FIRST_SLICE_CHARS);
    this.#insert(added.slice(0, now), before);
    if (now < added.length) this.#defer({ nodes: added, next: now, before, html, partial, chars: NEXT_SLICE_CHARS });
    else this.#shown = this.#offsets(html, partial);
    // Kept blocks keep their inner geometry; only the blocks' tops are read again.
    this.#map = null;
    return { kept: lead + head + tail + trail, added: added.length };
  }

  /** Puts in at once whatever a large update has still to put in. */
  flush() {
    this.#flush(true);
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
  #offsets(html, partial) {
    const ends = [];
    const parts = [];
    let end = 0;
    for (const node of this.article.childNodes) {
      const exact = this.#exact(node);
      if (!partial) parts.push(exact);
      end += exact.length;
      ends.push(end);
    }
    if (end !== html.length || (!partial && parts.join("") !== html)) return null;
    return { html, ends };
  }

  /**
   * The headings of the shown document in order, each {level, text, line, id, el}. Headings
   * without a source position (raw HTML in the document) and headings inside details elements
   * are left out.
   */
  outline() {
    const entries = [];
    for (const heading of this.article.querySelectorAll("h1, h2, h3, h4, h5, h6")) {
      const pos = parseSourcepos(heading.getAttribute("data-sourcepos"));
      if (!pos || heading.closest("details")) continue;
      const anchor = heading.querySelector("a.anchor");
      const text = headingText(heading.getAttribute("data-heading-content"), anchor?.getAttribute("data-heading-content") ?? null, heading.textContent);
      entries.push({ level: Number(heading.tagName[1]), text, line: pos.start, id: heading.id, el: heading });
    }
    return entries;
  }

  /** Removes all content. */
  clear() {
    this.#pending?.cancel();
    this.#pending = null;
    this.#settle();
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
    for (const block of this.article.children) {
      const top = block.getBoundingClientRect().top;
      const { anchor, points: inside } = this.#geometry(block, top);
      if (inside.length === 0) continue;
      const from = startLine(anchor.getAttribute("data-sourcepos"));
      for (const point of inside) points.push({ line: from + point.lines, y: top - base + point.dy });
    }
    this.#map = anchors(points);
    return this.#map;
  }

  /** The scroll position that puts the fractional source line `line` at the top. */
  scrollTopForLine(line) {
    return Math.max(0, interpolate(this.#points(), line, "line", "y") - TOP_INSET);
  }

  /** The fractional source line at the top of the preview. */
  topLine() {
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
