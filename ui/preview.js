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
// What waits for the next frame goes on after this long when no frame comes (a hidden window
// draws none).
const FRAME_WAIT_MAX_MS = 250;
const LONG_VALUE_CHARS = 4096;
const LONG_VALUE = new RegExp(`="[^"]{${LONG_VALUE_CHARS},}"`, "g");

// Above this much HTML the preview holds in the page only the blocks near its visible part. The
// others wait outside it in groups of consecutive blocks, each drawn meanwhile as an empty box of
// its last measured, else estimated, height: style, layout and paint then cost what the screen
// shows, not what the document holds. Once in this mode it is left only well below the bound,
// so that typing around it does not rebuild the page at every render.
const WINDOWED_ABOVE_CHARS = 2_000_000;
const WINDOWED_BELOW_CHARS = 1_800_000;
/** The length of a large preview's start from which `drawStart` draws its first screen. */
export const DRAWN_EARLY_CHARS = WINDOWED_ABOVE_CHARS + 1;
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
const NO_GROUP_START_TAG = /^<(?:h[1-6]|hr|section)[\s/>]/i;
// A block of HTML that holds elements that keep a block's positions out of the scroll map.
const HAS_OUT_OF_PLACE = /<(?:details|section)[\s>]/i;
export const GROUP_CLASS = "preview-group";
const HEADINGS = "h1, h2, h3, h4, h5, h6";

// Reading the renderer's HTML without parsing it: where its top-level nodes end, and the first
// source line one of them carries. A large document keeps the blocks it does not show as text,
// so this must agree with what the page's HTML parser makes of the same text; each block is
// checked against its parse when it is parsed.

// Elements that never have an end tag.
const VOID = new Set(["area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source", "track", "wbr"]);
// Elements whose content the parser does not read as markup; the renderer's HTML has none, and a
// text holding one is left to the parser.
const RAW_TEXT = new Set(["script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes", "noscript", "plaintext"]);
const SLASH = 0x2f;
const GT = 0x3e;
const QUOTE = 0x22;
// What ends a tag name: white space, "/" and ">".
const endsName = (c) => (c <= 0x20 ? c === 0x20 || c === 0x09 || c === 0x0a || c === 0x0c || c === 0x0d : c === SLASH || c === GT);
const isLetter = (c) => (c >= 0x41 && c <= 0x5a) || (c >= 0x61 && c <= 0x7a);

// Reads the ends of tags of one text from left to right: end(from) is the offset just past the
// ">" that ends a tag, read from `from` inside it (attribute values are double-quoted), or -1 when
// the text ends first. The native searches skip the text; the next quote found is kept for the
// later tags, so that tags without one never search the same stretch again.
function tagEnds(html) {
  let quoteAt = -1;
  const quoteFrom = (at) => {
    if (quoteAt < at) {
      quoteAt = html.indexOf('"', at);
      if (quoteAt < 0) quoteAt = Infinity;
    }
    return quoteAt;
  };
  return (from) => {
    let at = from;
    for (;;) {
      const gt = html.indexOf(">", at);
      if (gt < 0) return -1;
      // A quote before the ">" opens a value, which may hold one.
      const quote = quoteFrom(at);
      if (quote > gt) return gt + 1;
      const close = html.indexOf('"', quote + 1);
      if (close < 0) return -1;
      at = close + 1;
    }
  };
}
const SOURCEPOS_IN_TAG = /\sdata-sourcepos="(\d+):\d+-\d+:\d+"/;
const POSITIONED_TAG = /<[A-Za-z][^\s/>]*(?:[^>"]|"[^"]*")*?\sdata-sourcepos="[^"]*"(?:[^>"]|"[^"]*")*>/g;

// A tag name as a number, so that reading a tag copies nothing out of the text: the name in
// lower case, written in base 38 (letters, digits, "-"), or the name itself, lower-cased, when it
// is longer or holds other characters.
const NAME_DIGITS = 38;
const NUMBERED_NAME_CHARS = 10;
function nameDigit(c) {
  if (c >= 0x61 && c <= 0x7a) return c - 0x61 + 1;
  if (c >= 0x41 && c <= 0x5a) return c - 0x41 + 1;
  if (c >= 0x30 && c <= 0x39) return c - 0x30 + 27;
  return c === 0x2d ? 37 : -1;
}
function tagName(html, from, to) {
  if (to - from <= NUMBERED_NAME_CHARS) {
    let id = 0;
    for (let at = from; at < to; at++) {
      const digit = nameDigit(html.charCodeAt(at));
      if (digit < 0) return html.slice(from, to).toLowerCase();
      id = id * NAME_DIGITS + digit;
    }
    return id;
  }
  return html.slice(from, to).toLowerCase();
}
const nameOf = (name) => tagName(name, 0, name.length);
const VOID_NAMES = new Set([...VOID].map(nameOf));
const RAW_TEXT_NAMES = new Set([...RAW_TEXT].map(nameOf));
const HEADING_NAMES = new Set(["h1", "h2", "h3", "h4", "h5", "h6"].map(nameOf));

/**
 * The end offset of each top-level node of `html` (elements, the text between them, comments),
 * or null when the text holds markup this reader does not follow (an unbalanced end tag, an
 * element left open, a doctype, a raw-text element). When `headings` is given, it gets for each
 * node whether a heading's start tag is in it. Reading starts at `from`, where a node starts.
 * With `partial`, the text is the start of a longer one: reading stops, without failing, where
 * the text ends before it can tell where a node ends, and the nodes ended before are answered.
 */
export function topLevelEnds(html, headings = null, { from = 0, partial = false } = {}) {
  const tagEnd = tagEnds(html);
  const ends = [];
  const open = [];
  let heading = false;
  const end = (at) => {
    ends.push(at);
    if (headings) headings.push(heading);
    heading = false;
  };
  // Where the text runs out before it tells: the start of a longer text stops there.
  const cut = () => (partial ? ends : null);
  let at = from;
  while (at < html.length) {
    const lt = html.indexOf("<", at);
    if (lt < 0) break;
    // Too little is left to tell a comment, an end tag or a tag's name from text.
    if (partial && lt + 4 > html.length) return ends;
    if (html.startsWith("<!--", lt)) {
      const close = html.indexOf("-->", lt + 4);
      if (close < 0) return cut();
      if (open.length === 0) {
        if (lt > at) end(lt);
        end(close + 3);
      }
      at = close + 3;
      continue;
    }
    const closing = html.charCodeAt(lt + 1) === SLASH;
    const nameFrom = closing ? lt + 2 : lt + 1;
    if (!isLetter(html.charCodeAt(nameFrom))) {
      // A "<" that starts no tag is text to the parser, except these.
      if (closing || html.startsWith("<!", lt) || html.startsWith("<?", lt)) return null;
      at = lt + 1;
      continue;
    }
    let nameTo = nameFrom + 1;
    while (nameTo < html.length && !endsName(html.charCodeAt(nameTo))) nameTo++;
    const tagTo = tagEnd(nameTo);
    if (tagTo < 0) return cut();
    const name = tagName(html, nameFrom, nameTo);
    if (RAW_TEXT_NAMES.has(name)) return null;
    if (closing) {
      if (open.pop() !== name) return null;
      if (open.length === 0) end(tagTo);
    } else {
      if (open.length === 0 && lt > at) end(lt);
      if (HEADING_NAMES.has(name)) heading = true;
      if (VOID_NAMES.has(name) || html.charCodeAt(tagTo - 2) === SLASH) {
        if (!VOID_NAMES.has(name)) return null;
        if (open.length === 0) end(tagTo);
      } else {
        open.push(name);
      }
    }
    at = tagTo;
  }
  if (partial) return ends;
  if (open.length > 0) return null;
  if (at < html.length) end(html.length);
  return ends;
}

// A node that runs on from one piece into the next is read from as little of the next as it
// takes; past this much, such a node (a huge paragraph) is left to a reading of the whole text.
const JOINED_STEP_CHARS = 1024;
const CARRIED_MAX_CHARS = 1_000_000;

/**
 * The top-level nodes of the text made of `pieces`, each made by `make(html, heads)` (heads:
 * whether a heading's start tag is in it), read as topLevelEnds reads the whole text, or null
 * where it answers null or a node runs on through too much of the text. A node inside one piece
 * is a slice of that piece and one that runs on into the next is a copy of its own, so that no
 * node holds on to a text joined from the pieces, nor is such a text ever made.
 */
export function topLevelPieces(pieces, make = (html, heads) => ({ html, heads })) {
  const blocks = [];
  const parts = pieces.filter((piece) => piece.length > 0);
  // The start of a node the pieces before began and did not end.
  let carried = "";
  for (let p = 0; p < parts.length; p++) {
    const piece = parts[p];
    const last = p === parts.length - 1;
    let at = 0;
    for (let length = Math.min(piece.length, JOINED_STEP_CHARS); carried !== ""; length = Math.min(piece.length, 4 * length)) {
      if (carried.length > CARRIED_MAX_CHARS) return null;
      const heads = [];
      const ends = topLevelEnds(carried + piece.slice(0, length), heads, { partial: !(last && length === piece.length) });
      if (!ends) return null;
      let start = 0;
      let i = 0;
      for (; i < ends.length && ends[i] <= carried.length; i++) blocks.push(make(carried.slice(start, (start = ends[i])), heads[i]));
      if (start === carried.length) {
        carried = "";
      } else if (i < ends.length) {
        blocks.push(make(carried.slice(start) + piece.slice(0, ends[i] - carried.length), heads[i]));
        at = ends[i] - carried.length;
        carried = "";
      } else {
        carried = carried.slice(start);
        if (length === piece.length) {
          carried += piece;
          at = piece.length;
          break;
        }
      }
    }
    if (at === piece.length) continue;
    // The nodes after it are read off this piece itself.
    const heads = [];
    const ends = topLevelEnds(piece, heads, { from: at, partial: !last });
    if (!ends) return null;
    let start = at;
    ends.forEach((end, i) => blocks.push(make(piece.slice(start, (start = end)), heads[i])));
    carried = piece.slice(start);
  }
  return blocks;
}

/** The start line of the first readable source position in the tags of `html`, or null. */
export function firstSourceLine(html) {
  POSITIONED_TAG.lastIndex = 0;
  for (let tag; (tag = POSITIONED_TAG.exec(html)); ) {
    const found = SOURCEPOS_IN_TAG.exec(tag[0]);
    if (found) return Number(found[1]);
  }
  return null;
}

// A block that is one heading.
const HEADING_START = /^<h[1-6][\t\n\f\r />]/i;
const ANCHOR_CLASS = /(?:^|[\t\n\f\r ])anchor(?:[\t\n\f\r ]|$)/;
// The attributes read off a heading's tag and off its links' tags, in this order.
const HEADING_ATTRIBUTES = ["data-sourcepos", "data-heading-content", "id"];
const ANCHOR_ATTRIBUTES = ["class", "data-heading-content"];
const SOURCEPOS_ATTRIBUTE = ["data-sourcepos"];
const HEADING_TAG = /<h[1-6][\t\n\f\r />]/gi;
const EQUALS = 0x3d;

// Whether html[from, to) is `name` (lower case) in any ASCII case, as the parser reads names.
function isName(html, from, to, name) {
  if (to - from !== name.length) return false;
  for (let i = 0; i < name.length; i++) {
    const c = html.charCodeAt(from + i);
    if ((c >= 0x41 && c <= 0x5a ? c + 0x20 : c) !== name.charCodeAt(i)) return false;
  }
  return true;
}

// What ends an attribute's name: white space, "/", ">" and "=".
const endsAttributeName = (c) => c === 0x20 || c === SLASH || c === GT || c === EQUALS || (c >= 0x09 && c <= 0x0d && c !== 0x0b);

// The values of the attributes `names` (lower case) of the tag whose name ends at `from`, as
// written: {values (each undefined when the tag has no such attribute; the first of a name
// counts), end (just past its ">")}, or null for a tag written otherwise than the renderer
// writes (a value not in double quotes, a quote in a name, no ">"). One pass, and only the
// values asked for are copied out: a large document has a heading in every few blocks.
function tagValues(html, from, names) {
  const values = names.map(() => undefined);
  let at = from;
  while (at < html.length) {
    let c = html.charCodeAt(at);
    if (c === GT) return { values, end: at + 1 };
    if (endsAttributeName(c)) {
      if (c === EQUALS) return null;
      at++;
      continue;
    }
    let nameEnd = at;
    while (nameEnd < html.length && !endsAttributeName((c = html.charCodeAt(nameEnd)))) {
      if (c === QUOTE) return null;
      nameEnd++;
    }
    let wanted = -1;
    for (let i = 0; i < names.length && wanted < 0; i++) if (values[i] === undefined && isName(html, at, nameEnd, names[i])) wanted = i;
    let value = "";
    at = nameEnd;
    if (c === EQUALS) {
      if (html.charCodeAt(at + 1) !== QUOTE) return null;
      const close = html.indexOf('"', at + 2);
      if (close < 0) return null;
      if (wanted >= 0) value = html.slice(at + 2, close);
      at = close + 1;
    }
    if (wanted >= 0) values[wanted] = value;
  }
  return null;
}

// Whether a heading tag in `html` may carry a source position: one whose tag cannot be read counts.
// The start line of the source position of a held heading's HTML.
const sourceLine = (html) => parseSourcepos(tagValues(html, 3, HEADING_ATTRIBUTES).values[0])?.start;

function holdsPositionedHeading(html) {
  HEADING_TAG.lastIndex = 0;
  for (let found; (found = HEADING_TAG.exec(html)); ) {
    const tag = tagValues(html, found.index + 3, SOURCEPOS_ATTRIBUTE);
    if (!tag || parseSourcepos(tag.values[0])) return true;
  }
  return false;
}

// The character references an attribute value of the renderer's HTML holds: a few names and
// numbers of plain characters. Others the parser reads by rules of their own.
const NAMED_REFERENCES = new Map([
  ["amp", "&"],
  ["lt", "<"],
  ["gt", ">"],
  ["quot", '"'],
  ["apos", "'"],
  ["nbsp", "\u00a0"],
]);
const REFERENCE = /&(?:#([0-9]{1,7})|#[xX]([0-9a-fA-F]{1,6})|([a-z]{2,4}));/y;
const isPlainCode = (c) => (c >= 0x20 && c < 0x7f) || (c >= 0xa0 && c < 0xd800) || (c >= 0xe000 && c <= 0xfffd) || (c >= 0x10000 && c <= 0x10ffff);

/**
 * An attribute value as written, its character references decoded as the parser decodes them,
 * or undefined when it holds one this reader leaves to the parser.
 */
function attributeText(value) {
  let at = value.indexOf("&");
  if (at < 0) return value;
  let text = "";
  let from = 0;
  while (at >= 0) {
    REFERENCE.lastIndex = at;
    const found = REFERENCE.exec(value);
    if (!found) return undefined;
    let character;
    if (found[3] !== undefined) character = NAMED_REFERENCES.get(found[3]);
    else {
      const code = found[1] !== undefined ? parseInt(found[1], 10) : parseInt(found[2], 16);
      if (isPlainCode(code)) character = String.fromCodePoint(code);
    }
    if (character === undefined) return undefined;
    text += value.slice(from, at) + character;
    from = at + found[0].length;
    at = value.indexOf("&", from);
  }
  return text + value.slice(from);
}

// The HTML of an element, as opposed to that of a text or a comment.
const isElementHtml = (html) => html.startsWith("<") && !html.startsWith("<!--");

const TEXT_ESCAPES = { "&": "&amp;", "<": "&lt;", ">": "&gt;", "\u00a0": "&nbsp;" };

// The parser drops a line break right after the start tag of these; the renderer, as HTML
// serialisers long did, writes one more when their text starts with a line break, and some
// engines' serialisers no longer do.
const LEADING_BREAK_KEPT = "pre, listing, textarea";
let breakDropped = null;
function serialiserDropsLeadingBreak() {
  if (breakDropped === null) {
    const probe = "<pre>\n\nx</pre>";
    const template = document.createElement("template");
    template.innerHTML = probe;
    breakDropped = template.innerHTML !== probe;
  }
  return breakDropped;
}

// An element as the renderer writes it: with the line break such an element's text starts with
// written twice, where this engine writes it once.
function elementHtml(element) {
  const html = element.outerHTML;
  if (!/<(?:pre|listing|textarea)[\s>]/i.test(html) || !serialiserDropsLeadingBreak()) return html;
  const breaking = (root) =>
    [...(root.matches(LEADING_BREAK_KEPT) ? [root] : []), ...root.querySelectorAll(LEADING_BREAK_KEPT)].filter(
      (el) => el.firstChild?.nodeType === Node.TEXT_NODE && el.firstChild.data.startsWith("\n"),
    );
  if (breaking(element).length === 0) return html;
  const copy = element.cloneNode(true);
  for (const el of breaking(copy)) el.firstChild.data = "\n" + el.firstChild.data;
  return copy.outerHTML;
}

/** A top-level node as the renderer writes it. */
export function serialise(node) {
  switch (node.nodeType) {
    case Node.ELEMENT_NODE:
      return elementHtml(node);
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
// the blocks were when last measured, or as estimated from their HTML. A block is {html, node,
// group}: its exact HTML, its node once parsed (null until then), so that blocks never shown
// cost a string, not a tree, and the group that holds it (a property, not a map: a large
// document has hundreds of thousands of blocks).
class BlockGroups {
  #article;
  #scroller;
  // Gives every block in the list its node.
  #parse;
  // Called with top-level nodes just before they go into the page.
  #entering;
  // [{blocks, chars, el, live, measured}] in document order.
  list = [];
  // The measured heights and HTML sizes of groups so far, for estimating the others.
  #measuredPx = 0;
  #measuredChars = 0;

  constructor(article, scroller, parse, entering, blocks) {
    this.#article = article;
    this.#scroller = scroller;
    this.#parse = parse;
    this.#entering = entering;
    this.list = this.#make(blocks);
    article.replaceChildren(...this.list.map((group) => group.el));
  }

  /** The document's top-level blocks in order, in the page or not. */
  blocks() {
    return this.list.flatMap((group) => group.blocks);
  }

  /** The document's top-level nodes in order, each block parsed. */
  nodes() {
    const blocks = this.blocks();
    this.#parse(blocks);
    return blocks.map((block) => block.node);
  }

  /** The group that holds the block `block`. */
  groupOf(block) {
    return block?.group;
  }

  #estimate(chars) {
    const ratio = this.#measuredChars > 0 ? this.#measuredPx / this.#measuredChars : PX_PER_CHAR;
    return Math.max(1, Math.round(chars * ratio));
  }

  // Groups of about GROUP_CHARS of HTML from `blocks`, all held out of the page.
  #make(blocks) {
    const groups = [];
    let current = null;
    for (const block of blocks) {
      // Only a full group asks whether a block may start the next: most blocks are never asked.
      if (!current || (current.chars >= GROUP_CHARS && isElementHtml(block.html) && !NO_GROUP_START_TAG.test(block.html))) {
        const el = document.createElement("div");
        el.className = GROUP_CLASS;
        current = { blocks: [], chars: 0, el, live: false, measured: false };
        groups.push(current);
      }
      current.blocks.push(block);
      current.chars += block.html.length;
      block.group = current;
    }
    for (const group of groups) group.el.style.height = `${this.#estimate(group.chars)}px`;
    return groups;
  }

  // The nodes of `blocks`, parsed when not yet, about to go into the page.
  #enter(blocks) {
    this.#parse(blocks);
    const nodes = blocks.map((block) => block.node);
    this.#entering(nodes);
    return nodes;
  }

  /** Puts the group's blocks into the page. */
  show(group) {
    if (group.live) return;
    const nodes = this.#enter(group.blocks);
    group.el.style.height = "";
    group.el.append(...nodes);
    group.live = true;
  }

  // Takes the group's blocks out of the page, leaving a box of their height.
  #hide(group, height) {
    group.el.replaceChildren();
    group.el.style.height = `${height}px`;
    group.live = false;
  }

  showAll() {
    this.#parse(this.blocks());
    for (const group of this.list) this.show(group);
  }

  /**
   * Replaces `count` top-level blocks from index `from` by `added`. Live groups that keep their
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
    while (a < this.list.length - 1 && startA + this.list[a].blocks.length <= from) startA += this.list[a++].blocks.length;
    let b = a;
    let startB = startA;
    while (b < this.list.length - 1 && startB + this.list[b].blocks.length < from + count) startB += this.list[b++].blocks.length;
    const first = this.list[a];
    const last = this.list[b];
    const removed = [];
    for (let i = a; i <= b; i++) removed.push(...this.list[i].blocks.slice(i === a ? from - startA : 0, i === b ? from + count - startB : undefined));
    const merged = [...first.blocks.slice(0, from - startA), ...added, ...last.blocks.slice(from + count - startB)];
    for (const block of removed) block.node?.remove();
    const chars = merged.reduce((sum, block) => sum + block.html.length, 0);
    if (a === b && chars < 2 * GROUP_CHARS) {
      const after = first.blocks[from + count - startA] ?? null;
      if (!first.live) first.el.style.height = `${Math.max(1, Math.round((parseFloat(first.el.style.height) || 0) * (chars / Math.max(1, first.chars))))}px`;
      first.blocks = merged;
      first.chars = chars;
      first.measured = false;
      for (const block of added) block.group = first;
      if (first.live) {
        const batch = document.createDocumentFragment();
        batch.append(...this.#enter(added));
        first.el.insertBefore(batch, after?.node ?? null);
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

// The outline entry of a heading held out of the page as HTML: its element is parsed when first
// asked for.
class HeldEntry {
  #block;
  #parse;
  #html;
  #line;

  // Without `line`, it is read off the block's HTML of now when first asked for: typing moves
  // every heading after the caret, and the outline asks for the lines of few of them.
  constructor(block, parse, line = undefined) {
    const { level, text, id } = block.entry;
    this.level = level;
    this.text = text;
    this.id = id;
    this.#line = line;
    this.#html = block.html;
    this.#block = block;
    this.#parse = parse;
  }

  get line() {
    this.#line ??= sourceLine(this.#html);
    return this.#line;
  }

  get el() {
    this.#parse([this.#block]);
    return this.#block.node;
  }
}

// How many leading and trailing items of `fresh` equal those of `middle` by `same`; each such
// pair goes to `keep`, which answers whether the old item took the fresh one exactly. Answers
// {head, tail, exact}.
function matchEnds(fresh, middle, same, keep) {
  let head = 0;
  while (head < fresh.length && head < middle.length && same(fresh[head], middle[head])) head++;
  let tail = 0;
  while (tail < fresh.length - head && tail < middle.length - head && same(fresh[fresh.length - 1 - tail], middle[middle.length - 1 - tail])) tail++;
  let exact = true;
  for (let i = 0; i < head; i++) exact = keep(fresh[i], middle[i]) && exact;
  for (let t = 1; t <= tail; t++) exact = keep(fresh[fresh.length - t], middle[middle.length - t]) && exact;
  return { head, tail, exact };
}

/** Runs `fn` once, right after the next frame has been drawn; answers a function that cancels it. */
export function afterNextFrame(fn) {
  let timer = 0;
  const frame = requestAnimationFrame(() => {
    clearTimeout(timer);
    timer = setTimeout(run, 0);
  });
  const cancel = () => {
    cancelAnimationFrame(frame);
    clearTimeout(timer);
  };
  function run() {
    cancel();
    fn();
  }
  timer = setTimeout(run, FRAME_WAIT_MAX_MS);
  return cancel;
}

export class Preview {
  scroller;
  article;
  onDecorate;
  // Called when the last slice of a large update is in.
  onFilled;
  // Called after the article changed its size by itself (an image loaded, a details element
  // toggled, blocks of a large document came in): lines may stand elsewhere in the pane now.
  onResized;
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
  // The block of each top-level node of a large document ({html, node}, see BlockGroups).
  #blockOf = new WeakMap();
  // Blocks whose parse did not give back their HTML, so far.
  #misreads = 0;
  // The blocks of a large document whose headings are read ahead of the outline, and how far.
  #readAhead = null;
  #parseHeld = (blocks) => this.#parseBlocks(blocks);

  constructor(scroller, article, { onDecorate, onFilled, onResized } = {}) {
    this.scroller = scroller;
    this.article = article;
    this.onDecorate = onDecorate;
    this.onFilled = onFilled;
    this.onResized = onResized;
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
      this.onResized?.();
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
   * shown ones and replacing only the middle. `edit`, when given, tells the lengths {head, tail}
   * of the start and end that `html` shares with the HTML of the last update (UTF-16 code units,
   * not overlapping), so that neither text is read to find them, and may give slice(from, to),
   * which reads a part of `html` without making all of it one string: a long text rebuilt from
   * its change is then never copied whole. `parts(from, to)`, when given, answers the part of
   * `html` from `from` to `to` as the texts it is made of, in order: a large document's blocks are
   * then read off those, and `html` itself is never read. Answers {kept, added}.
   */
  update(html, edit = null, parts = null) {
    // An update compares against everything the last one put in, and refreshes what depends on
    // the shown document itself.
    this.#flush(false);
    this.#readAhead = null;
    this.#allIn = false;
    const windowed = html.length > (this.#groups ? WINDOWED_BELOW_CHARS : WINDOWED_ABOVE_CHARS);
    if (this.#groups && !windowed) {
      const nodes = this.#groups.nodes();
      this.#decorateOnce(nodes);
      this.article.replaceChildren(...nodes);
      this.#groups = null;
      this.#blockOf = new WeakMap();
    }
    // The edit holds only against the HTML last given, when that is what the page shows.
    const known = this.#shown?.given ? edit : null;
    if (windowed) return this.#updateHeld(html, known, parts);
    const old = [...this.article.childNodes];
    let lead = 0;
    let trail = 0;
    let fresh = null;
    const shown = this.#shown;
    if (shown && shown.ends.length === old.length) {
      const span = unchangedBlocks(shown.html, shown.ends, html, (i) => old[i].nodeType === Node.ELEMENT_NODE, known);
      const part = known?.slice ? known.slice(span.from, span.to) : html.slice(span.from, span.to);
      fresh = parseFragment(part);
      if (fresh.map((node) => this.#exact(node)).join("") === part) ({ lead, trail } = span);
      else if (part.length !== html.length) fresh = null;
    }
    fresh ??= parseFragment(html);
    const middle = old.slice(lead, old.length - trail);
    const same = (a, b) => this.#exact(a) === this.#exact(b) || this.#key(a) === this.#key(b);

    const { head, tail, exact } = matchEnds(fresh, middle, same, (from, to) => this.#keep(from, to));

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

  // The update of a large document, made on its HTML block by block: blocks out of the page
  // are never parsed, and a kept one merely takes its new HTML (its source positions).
  #updateHeld(html, edit, parts) {
    const old = this.#groups ? this.#groups.blocks() : [...this.article.childNodes].map((node) => this.#blockFor(node));
    const misreads = this.#misreads;
    const whole = { lead: 0, trail: 0, from: 0, to: html.length };
    const shown = this.#shown;
    let span = shown && shown.ends.length === old.length ? unchangedBlocks(shown.html, shown.ends, html, (i) => isElementHtml(old[i].html), edit) : whole;
    const partOf = (from, to) => (parts ? parts(from, to) : [edit?.slice ? edit.slice(from, to) : html.slice(from, to)]);
    let { blocks: fresh, exact } = this.#split(partOf(span.from, span.to));
    if (!exact && span !== whole) {
      span = whole;
      ({ blocks: fresh, exact } = this.#split(partOf(0, html.length)));
    }
    const middle = old.slice(span.lead, old.length - span.trail);
    const same = (a, b) => a.html === b.html || this.#blockKey(a) === this.#blockKey(b);
    const matched = matchEnds(fresh, middle, same, (from, to) => this.#keepBlock(from, to));
    const { head, tail } = matched;
    exact = matched.exact && exact;
    const added = fresh.slice(head, fresh.length - tail);
    const removed = middle.length - head - tail;
    this.#hold(old, span.lead + head, removed, added);
    const blocks = this.#groups.blocks();
    const ends = [];
    let end = 0;
    for (const block of blocks) ends.push((end += block.html.length));
    // What the page shows, should a block not have taken the fresh HTML exactly.
    const given = exact && this.#misreads === misreads;
    this.#shown = { html: given ? html : blocks.map((block) => block.html).join(""), ends, given };
    this.#map = null;
    return { kept: old.length - removed, added: added.length };
  }

  // The top-level blocks of the text made of `pieces`: read off it when the reader follows it
  // (each then tells in `heads` whether a heading's start tag is in it), else parsed. Answers
  // {blocks, exact}: whether the blocks' HTML makes up the text.
  #split(pieces) {
    const read = topLevelPieces(pieces, (html, heads) => ({ html, node: null, group: null, heads }));
    if (read) return { blocks: read, exact: true };
    const part = pieces.join("");
    const blocks = parseFragment(part).map((node) => this.#blockFor(node));
    return { blocks, exact: blocks.map((block) => block.html).join("") === part };
  }

  // The block of a top-level node parsed before it had one.
  #blockFor(node) {
    let block = this.#blockOf.get(node);
    if (!block) {
      block = { html: this.#exact(node), node, group: null };
      this.#blockOf.set(node, block);
    }
    return block;
  }

  #blockKey(block) {
    block.key ??= isElementHtml(block.html) ? blockKey(block.html) : block.html;
    return block.key;
  }

  // Gives the kept block `to` the source positions of the equal fresh block `from`; answers
  // whether its HTML is now exactly the fresh block's.
  #keepBlock(from, to) {
    if (to.html === from.html) return true;
    if (!to.node) {
      this.#moved(to, from.html);
      return true;
    }
    this.#parseBlocks([from]);
    if (!this.#keep(from.node, to.node)) return false;
    this.#moved(to, from.html);
    return true;
  }

  // Gives a block the HTML of its new source positions, dropping what was read off its old.
  #moved(block, html) {
    block.html = html;
    block.first = undefined;
    block.outlined = undefined;
  }

  // Gives each of `blocks` its node, parsing those without one together. Every node must
  // serialise back to its block's HTML; a block the parser reads otherwise (HTML this reader
  // misjudged) takes the parser's node and its HTML, so that what is kept is what is shown.
  #parseBlocks(blocks) {
    const todo = blocks.filter((block) => !block.node);
    if (todo.length === 0) return;
    let nodes = parseFragment(todo.map((block) => block.html).join(""));
    const fits = nodes.length === todo.length && nodes.every((node, i) => serialise(node) === todo[i].html);
    if (!fits) {
      nodes = todo.map((block) => parseFragment(block.html)[0] ?? document.createTextNode(""));
      // The shown HTML is no longer the blocks' HTML; the next update compares them all.
      this.#misreads += 1;
      this.#shown = null;
    }
    todo.forEach((block, i) => {
      const node = nodes[i];
      if (!fits) block.html = serialise(node);
      block.node = node;
      this.#html.set(node, block.html);
      this.#blockOf.set(node, block);
    });
  }

  // Puts the new blocks of a large document into its groups, and what is in view into the page.
  #hold(old, from, count, added) {
    if (this.#groups) this.#groups.splice(from, count, added);
    else {
      // The blocks already in the page were decorated when they went in.
      for (const block of old) if (block.node) this.#decorated.add(block.node);
      const entering = (nodes) => this.#decorateOnce(nodes);
      this.#groups = new BlockGroups(this.article, this.scroller, this.#parseHeld, entering, [...old.slice(0, from), ...added, ...old.slice(from + count)]);
    }
    this.#groups.fit(null, true);
    this.#remember(this.scroller.scrollTop);
  }

  /**
   * Draws the first blocks of a large `html` into an empty preview, so that they can show before
   * its update. They are the blocks a parse of its start gives, less the last, which may be cut
   * short; the update keeps those that equal its own. `parts` as in `update`. Answers whether it
   * drew any.
   */
  drawStart(html, parts = null) {
    if (this.#groups || this.article.firstChild || this.#pending || html.length <= WINDOWED_ABOVE_CHARS) return false;
    const nodes = parseFragment(parts ? parts(0, START_CHARS).join("") : html.slice(0, START_CHARS));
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
    const group = this.#groups?.groupOf(this.#blockOf.get(block));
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
      // Only blocks whose HTML may hold the id are parsed: the longest part of it that HTML
      // writes as it stands.
      const needle = id.split(/[&<>"'\u00a0]/).reduce((a, b) => (b.length > a.length ? b : a), "");
      for (const block of this.#groups.blocks()) {
        if (!isElementHtml(block.html) || !block.html.includes(needle)) continue;
        this.#parseBlocks([block]);
        const node = block.node;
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
    while (end < nodes.length && (end === from || size < chars)) size += this.#weight(nodes[end++]);
    return end;
  }

  // The HTML a slice counts of a node: less its long attribute values, since an image's data
  // URL costs its decoding once, not layout by the character.
  #weight(node) {
    const html = this.#exact(node);
    let size = html.length;
    if (size > LONG_VALUE_CHARS) for (const [value] of html.matchAll(LONG_VALUE)) size -= value.length;
    return size;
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

  // A slice goes in after the next frame was drawn.
  #schedule(pending) {
    pending.cancel = afterNextFrame(() => this.#slice(pending));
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
    for (const node of this.article.childNodes) {
      const exact = this.#exact(node);
      if (!partial) {
        if (!html.startsWith(exact, end)) return null;
        this.#html.set(node, html.slice(end, end + exact.length));
      }
      end += exact.length;
      ends.push(end);
    }
    if (end !== html.length) return null;
    return { html, ends, given: true };
  }

  /**
   * The headings of the shown document in order, each {level, text, line, id, el}. Headings
   * without a source position (raw HTML in the document) and headings inside details elements
   * are left out.
   */
  outline() {
    const entries = [];
    const addOf = (node) => {
      if (node.nodeType !== Node.ELEMENT_NODE) return;
      let inside = this.#outlineIn.get(node);
      if (!inside) {
        inside = this.#outlineOf(node);
        this.#outlineIn.set(node, inside);
      }
      for (const entry of inside) entries.push(entry);
    };
    if (!this.#groups) {
      for (const node of this.article.childNodes) addOf(node);
      return entries;
    }
    // A large document's headings are read off the HTML of blocks not parsed where they can be;
    // only the others are parsed, all at once.
    const blocks = this.#groups.blocks();
    const holding = blocks.filter((block) => block.node || block.heads);
    this.#parseBlocks(holding.filter((block) => !block.node && this.#headingEntry(block) === undefined));
    for (const block of holding) {
      if (block.node) addOf(block.node);
      else {
        const entry = this.#headingEntry(block) && this.#heldEntry(block);
        if (entry) entries.push(entry);
      }
    }
    return entries;
  }

  /**
   * Reads the headings of a large document held out of the page for its outline, for about `ms`
   * milliseconds, so that `outline` finds them read; answers whether all are read.
   */
  readOutlineAhead(ms) {
    if (!this.#groups) return true;
    this.#readAhead ??= { blocks: this.#groups.blocks(), next: 0 };
    const ahead = this.#readAhead;
    const end = performance.now() + ms;
    const { blocks } = ahead;
    while (ahead.next < blocks.length) {
      const block = blocks[ahead.next++];
      if (!block.node && block.heads && block.entry === undefined) this.#headingEntry(block);
      if (ahead.next % 256 === 0 && performance.now() > end) return false;
    }
    this.#readAhead = null;
    return true;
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

  // The outline entry of a block not parsed that is one heading, without its line, read off its
  // HTML: null when the outline leaves the heading out, undefined when only a parse can tell.
  #headingEntry(block) {
    if (block.entry !== undefined) return block.entry;
    const html = block.html;
    let entry;
    const one = HEADING_START.test(html);
    const heading = one ? tagValues(html, 3, HEADING_ATTRIBUTES) : null;
    const line = heading && parseSourcepos(heading.values[0])?.start;
    // Headings inside a block (raw HTML ones mostly) count only with a source position.
    if (!one && !holdsPositionedHeading(html)) entry = null;
    else if (heading && !line) entry = null;
    else if (heading) {
      // Its first link of class "anchor".
      let anchor = null;
      for (let at = html.indexOf("<a", heading.end); at >= 0 && anchor === null; at = html.indexOf("<a", at + 2)) {
        if (!endsName(html.charCodeAt(at + 2))) continue;
        const link = tagValues(html, at + 2, ANCHOR_ATTRIBUTES);
        if (!link) break;
        const linkClass = attributeText(link.values[0] ?? "");
        if (linkClass === undefined) anchor = undefined;
        else if (ANCHOR_CLASS.test(linkClass)) anchor = attributeText(link.values[1] ?? "");
      }
      const own = heading.values[1] === undefined ? null : attributeText(heading.values[1]);
      const id = attributeText(heading.values[2] ?? "");
      const text = own === undefined || anchor === undefined ? "" : headingText(own, anchor, null);
      // A reference the reader leaves, and a heading named by its text alone, go to the parser.
      if (text && id !== undefined) entry = { level: Number(html[2]), text, id };
    }
    block.entry = entry;
    if (entry) block.outlined = new HeldEntry(block, this.#parseHeld, line);
    return entry;
  }

  // The outline entry of a heading out of the page, kept while its line stays: its element is
  // parsed when asked for. A block that moved is the same heading with other source positions,
  // which it has as surely as the block it was.
  #heldEntry(block) {
    block.outlined ??= new HeldEntry(block, this.#parseHeld);
    return block.outlined;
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
    this.#blockOf = new WeakMap();
    this.#readAhead = null;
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
        const line = this.#groupLine(group);
        if (line !== null) points.push({ line, y: group.el.getBoundingClientRect().top - base });
      }
    } else {
      for (const block of this.article.children) add(block);
    }
    this.#map = anchors(points);
    return this.#map;
  }

  // The first source line of a group's blocks that lie in their place, or null; read off the
  // HTML of blocks not parsed, unless they hold elements that keep lines out of place.
  #groupLine(group) {
    for (const block of group.blocks) {
      if (!isElementHtml(block.html)) continue;
      if (!block.node && (block.nested ??= HAS_OUT_OF_PLACE.test(block.html))) this.#parseBlocks([block]);
      // A parsed block's details may have been opened or closed since.
      const line = block.node ? firstLine([block.node]) : (block.first ??= firstSourceLine(block.html));
      if (line !== null) return line;
    }
    return null;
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
      const first = this.#groupLine(group);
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
