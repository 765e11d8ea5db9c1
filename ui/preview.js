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

  constructor(scroller, article, { onDecorate } = {}) {
    this.scroller = scroller;
    this.article = article;
    this.onDecorate = onDecorate;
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
    const batch = document.createDocumentFragment();
    for (const node of added) {
      // Taken before the page decorates the node; its key is derived from it when needed.
      this.#exact(node);
      batch.append(node);
    }
    this.article.insertBefore(batch, before);

    if (this.onDecorate) {
      for (const node of added) if (node.nodeType === Node.ELEMENT_NODE) this.onDecorate(node);
    }
    this.#shown = this.#offsets(html, exact && lead + trail > 0);
    // Kept blocks keep their inner geometry; only the blocks' tops are read again.
    this.#map = null;
    return { kept: lead + head + tail + trail, added: added.length };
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
