#include "render/nesting_limit.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include <gumbo.h>

namespace scriptory {

namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A tag name of up to eight characters as one number, its first character lowest; every
// tag is measured, so names compare as numbers.
constexpr std::uint64_t packed(std::string_view name) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < name.size(); ++i) value |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * i);
    return value;
}

// The packed names, sorted for a binary search.
template <std::size_t N>
constexpr std::array<std::uint64_t, N> packed_set(const std::array<std::string_view, N>& names) {
    std::array<std::uint64_t, N> values{};
    for (std::size_t i = 0; i < N; ++i) values[i] = packed(names[i]);
    std::sort(values.begin(), values.end());
    return values;
}

template <std::size_t N>
bool in_set(const std::array<std::uint64_t, N>& set, std::uint64_t name) {
    return std::binary_search(set.begin(), set.end(), name);
}

// Elements whose end tag the parser reads by its rule for formatting.
bool is_formatting(std::uint64_t name) {
    static constexpr auto kNames = packed_set(std::to_array<std::string_view>(
        {"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u"}));
    return in_set(kNames, name);
}

// Counted elements that the parser keeps open where a formatting element around them closes
// (longer names, packed alike, count as such too).
bool is_block(std::uint64_t name) {
    static constexpr auto kNames = packed_set(std::to_array<std::string_view>({
        "", "address", "applet", "article", "aside", "button", "center", "details", "dialog", "dir", "div", "dl",
        "fieldset", "figure", "footer", "form", "frameset", "h1", "h2", "h3", "h4", "h5", "h6", "header", "hgroup",
        "iframe", "listing",
        "main", "marquee", "menu", "nav", "noembed", "noframes", "noscript", "object", "ol", "pre", "script",
        "search", "section", "select", "style", "summary", "table", "template", "textarea", "title", "ul", "xmp",
    }));
    return in_set(kNames, name);
}

// Elements that never hold others, or whose end tag the parser supplies by itself.
bool is_uncounted(std::uint64_t name) {
    static constexpr auto kNames = [] {
        constexpr auto names = std::to_array<std::string_view>({
            "area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source", "track", "wbr",
            "p", "li", "dt", "dd", "td", "th", "tr", "tbody", "thead", "tfoot", "option", "optgroup", "rb", "rt",
            "rtc", "rp", "colgroup", "caption", "html", "head", "body", "image", "param", "keygen", "basefont",
            "bgsound", "frame",
        });
        std::array<std::uint64_t, names.size()> values{};
        for (std::size_t i = 0; i < names.size(); ++i) values[i] = packed(names[i]);
        std::sort(values.begin(), values.end());
        return values;
    }();
    return std::binary_search(kNames.begin(), kNames.end(), name);
}

// True when the text holds more than `most` "<", each of which may begin a tag. Reads eight
// bytes at a time and stops once past `most`: most documents hold far more.
bool more_tags_than(std::string_view text, std::ptrdiff_t most) {
    constexpr std::uint64_t kOnes = 0x0101010101010101, kLow7 = 0x7F7F7F7F7F7F7F7F;
    std::size_t at = 0;
    for (; at + 8 <= text.size() && most >= 0; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + at, 8);
        word ^= kOnes * '<';  // a "<" is a zero byte now
        // The high bit of each zero byte, and of no other (no carry crosses a byte).
        std::uint64_t zero = ~(((word & kLow7) + kLow7) | word | kLow7);
        // Their count, summed into the top byte by one multiplication (at most 8, so no byte
        // overflows); without a popcount instruction in the target, std::popcount is a call.
        most -= static_cast<std::ptrdiff_t>(((zero >> 7) * kOnes) >> 56);
    }
    for (; at < text.size() && most >= 0; ++at) most -= text[at] == '<';
    return most < 0;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

bool ends_name(std::string_view html, std::size_t at) {
    return at == html.size() || is_space(html[at]) || html[at] == '/' || html[at] == '>';
}

// A tag name ends where the parser ends it: at a space, a "/" or a ">" ("div.x" is not a div).
std::size_t name_end(std::string_view html, std::size_t from) {
    while (!ends_name(html, from)) ++from;
    return from;
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_letters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}

// The name lowered and packed; 0 when it is longer than eight characters.
std::uint64_t lower_name(std::string_view name) {
    if (name.size() > 8) return 0;
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        value |= std::uint64_t{static_cast<unsigned char>(ascii_lower(name[i]))} << (8 * i);
    }
    return value;
}

struct Tag {
    std::size_t end = std::string_view::npos;  // just past its ">"; npos when it never ends
    bool self_closing = false;
    bool font_attribute = false;  // a color, face or size: such a font ends foreign content
    bool html_encoding = false;   // an encoding of HTML: such an annotation-xml holds HTML
};

// Reads a tag from its name's end as the parser's tokenizer does: quotes open a value only after
// "=", and a ">" anywhere else ends the tag.
Tag read_tag(std::string_view html, std::size_t at, bool read_attributes) {
    Tag tag;
    while (at < html.size()) {
        char c = html[at];
        if (is_space(c)) { ++at; continue; }
        if (c == '>') { tag.end = at + 1; return tag; }
        if (c == '/') {
            if (at + 1 < html.size() && html[at + 1] == '>') { tag.self_closing = true; tag.end = at + 2; return tag; }
            ++at;
            continue;
        }
        // An attribute's name (an "=" may be its first character), then perhaps its value.
        std::size_t name_at = at++;
        while (at < html.size() && !is_space(html[at]) && html[at] != '/' && html[at] != '>' && html[at] != '=') ++at;
        std::string_view name = html.substr(name_at, at - name_at);
        tag.font_attribute |= read_attributes && (same_letters(name, "color") || same_letters(name, "face") || same_letters(name, "size"));
        while (at < html.size() && is_space(html[at])) ++at;
        if (at >= html.size() || html[at] != '=') continue;
        ++at;
        while (at < html.size() && is_space(html[at])) ++at;
        if (at >= html.size()) break;
        std::size_t value_begin = at, value_end;
        if (html[at] == '"' || html[at] == '\'') {
            const void* close = std::memchr(html.data() + at + 1, html[at], html.size() - at - 1);
            if (!close) break;
            value_begin = at + 1;
            value_end = static_cast<std::size_t>(static_cast<const char*>(close) - html.data());
            at = value_end + 1;
        } else {
            while (at < html.size() && !is_space(html[at]) && html[at] != '>') ++at;
            value_end = at;
        }
        if (read_attributes && same_letters(name, "encoding")) {
            std::string_view value = html.substr(value_begin, value_end - value_begin);
            tag.html_encoding = same_letters(value, "text/html") || same_letters(value, "application/xhtml+xml");
        }
    }
    return tag;
}

// Where a comment that begins at `at` ("<!--") ends, as the parser ends it; npos when it does not.
std::size_t comment_end(std::string_view html, std::size_t at) {
    if (html.compare(at + 4, 1, ">") == 0) return at + 5;
    if (html.compare(at + 4, 2, "->") == 0) return at + 6;
    for (std::size_t dash = html.find("--", at + 4); dash != std::string_view::npos; dash = html.find("--", dash + 1)) {
        if (html.compare(dash + 2, 1, ">") == 0) return dash + 3;
        if (html.compare(dash + 2, 2, "!>") == 0) return dash + 4;
    }
    return std::string_view::npos;
}

// Where the text of a raw-text element named `name` ends: at the "<" of its end tag.
std::size_t raw_text_end(std::string_view html, std::size_t from, std::string_view name) {
    for (std::size_t at = html.find("</", from); at != std::string_view::npos; at = html.find("</", at + 1)) {
        std::size_t after = at + 2 + name.size();
        if (after <= html.size() && same_letters(html.substr(at + 2, name.size()), name) && ends_name(html, after))
            return at;
    }
    return std::string_view::npos;
}

// Where a script's text ends. Inside "<!--" a "<script" makes the next "</script" part of the
// text, as the parser reads script text.
std::size_t script_end(std::string_view html, std::size_t from) {
    enum { Plain, Escaped, DoubleEscaped } state = Plain;
    for (std::size_t at = from; at < html.size(); ++at) {
        if (html[at] == '-' && html.compare(at, 3, "-->") == 0 && state != Plain) {
            state = Plain;
            at += 2;
        } else if (html[at] != '<') {
            continue;
        } else if (state == Plain && html.compare(at, 4, "<!--") == 0) {
            state = Escaped;
            at += 3;
        } else if (html.compare(at, 2, "</") == 0 && same_letters(html.substr(at + 2, 6), "script") && ends_name(html, at + 8)) {
            if (state != DoubleEscaped) return at;
            state = Escaped;
        } else if (state == Escaped && same_letters(html.substr(at + 1, 6), "script") && ends_name(html, at + 7)) {
            state = DoubleEscaped;
        }
    }
    return std::string_view::npos;
}

bool is_raw_text(std::uint64_t name) {
    static constexpr auto kNames = packed_set(std::to_array<std::string_view>(
        {"iframe", "noembed", "noframes", "script", "style", "textarea", "title", "xmp"}));
    return in_set(kNames, name);
}

// Uncounted elements that the parser keeps open and that stop the search for an end tag's element.
bool is_uncounted_special(std::uint64_t name) {
    static constexpr auto kNames = packed_set(std::to_array<std::string_view>(
        {"caption", "colgroup", "dd", "dt", "li", "p", "tbody", "td", "tfoot", "th", "thead", "tr"}));
    return in_set(kNames, name);
}

bool is_heading(std::uint64_t name) {
    static constexpr auto kNames = packed_set(std::to_array<std::string_view>({"h1", "h2", "h3", "h4", "h5", "h6"}));
    return in_set(kNames, name);
}

// Elements the parser looks for an end tag's element no further than.
bool is_scope_boundary(std::uint64_t name) {
    static constexpr auto kNames =
        packed_set(std::to_array<std::string_view>({"applet", "marquee", "object", "table", "template"}));
    return in_set(kNames, name);
}

// Elements whose end tag closes the nearest one of its name within scope, whatever lies between.
bool closes_within_scope(std::uint64_t name) {
    static constexpr auto kNames = packed_set(std::to_array<std::string_view>({
        "address", "applet", "article", "aside", "button", "center", "details", "dialog", "dir", "div", "dl",
        "fieldset", "figure", "footer", "header", "hgroup", "listing", "main", "marquee", "menu", "nav", "object",
        "ol", "pre", "search", "section", "select", "summary", "table", "template", "ul",
    }));
    return in_set(kNames, name);
}

// Start tags that end foreign content (an svg or a math element) and open an HTML element
// ("blockquote" too, too long to pack).
bool leaves_foreign_content(std::uint64_t name) {
    static constexpr auto kNames = packed_set(std::to_array<std::string_view>({
        "b", "big", "body", "br", "center", "code", "dd", "div", "dl", "dt", "em", "embed", "h1", "h2",
        "h3", "h4", "h5", "h6", "head", "hr", "i", "img", "li", "listing", "menu", "meta", "nobr", "ol", "p", "pre",
        "ruby", "s", "small", "span", "strike", "strong", "sub", "sup", "table", "tt", "u", "ul", "var",
    }));
    return in_set(kNames, name);
}

constexpr std::uint64_t kSelect = packed("select"), kForm = packed("form"), kSvg = packed("svg"),
                        kMath = packed("math"), kPlaintext = 0;

// The elements open as the HTML parser keeps them, told by start and end tags alone, and a depth
// never below the parser's. Where the parser's rules depend on more than the tags, it keeps more
// open rather than fewer: fewer would let elements that do nest pass the limit.
class OpenElements {
public:
    std::size_t depth() const { return depth_; }

    // True while the parser reads tags as SVG or MathML ones.
    bool in_foreign_content() const {
        return !open_.empty() && open_.back().space != Space::Html && !open_.back().integration;
    }

    // True while a select takes the tags: it ignores most of them, and reads few as raw text.
    bool in_select() const { return open_select() != open_.end(); }

    // What a start tag does inside a select: most are ignored; some end the select first; a
    // select's own ends it and opens nothing.
    enum class InSelect { Ignored, Opens, EndsSelect };
    InSelect start_in_select(std::uint64_t name) const {
        auto select = open_select();
        if (select == open_.end()) return InSelect::Opens;
        if (name == packed("script") || name == packed("template")) return InSelect::Opens;
        if (name == kSelect) return InSelect::EndsSelect;
        bool in_table = std::any_of(open_.begin(), std::vector<Element>::const_iterator(select),
                                    [](const Element& e) { return e.name == packed("table") && !e.phantom; });
        static constexpr auto kEnding = packed_set(std::to_array<std::string_view>({"input", "keygen", "textarea"}));
        static constexpr auto kTable = packed_set(std::to_array<std::string_view>(
            {"caption", "table", "tbody", "td", "tfoot", "th", "thead", "tr"}));
        if (in_set(kEnding, name) || (in_table && in_set(kTable, name))) return InSelect::EndsSelect;
        return InSelect::Ignored;
    }

    // A start tag a select ignores: counted, as though it were open, but holding nothing.
    void open_phantom(std::uint64_t name, std::string_view full_name) {
        ++depth_;
        open_.push_back({name, full_name, known_tag(full_name), Space::Html, false, {}, true});
    }

    // End tags of a table end a select inside it first.
    void end_tag_in_select(std::uint64_t name) {
        static constexpr auto kTable = packed_set(std::to_array<std::string_view>(
            {"caption", "table", "tbody", "td", "tfoot", "th", "thead", "tr"}));
        auto select = open_select();
        if (select == open_.end() || !in_set(kTable, name)) return;
        if (std::any_of(open_.cbegin(), select, [&](const Element& e) { return e.name == name && !e.phantom; })) end_select();
    }

    void end_select() {
        auto select = open_select();
        erase(open_.begin() + (select - open_.cbegin()), open_.end());
    }

    // Notes a start tag that opens an element (none past the limit: the caller leaves those out);
    // true when the element is an SVG or MathML one.
    bool open(std::uint64_t name, std::string_view full_name, const Tag& tag) {
        // Inside foreign content an element takes the namespace around it; only an svg in an
        // annotation-xml, and an svg or a math in HTML, begin their own.
        Space space = Space::Html;
        if (in_foreign_content() && !ends_foreign_content(name, full_name, tag))
            space = name == kSvg && same_letters(open_.back().full_name, "annotation-xml") ? Space::Svg : open_.back().space;
        else if (name == kSvg)
            space = Space::Svg;
        else if (name == kMath)
            space = Space::MathMl;
        if (space == Space::Html) leave_foreign_content();
        // A heading opened in a heading closes that one first.
        if (space == Space::Html && is_heading(name) && !open_.empty() && open_.back().space == Space::Html &&
            is_heading(open_.back().name))
            erase(open_.end() - 1, open_.end());
        ++depth_;
        open_.push_back({name, full_name, known_tag(full_name), space, holds_html(space, name, full_name, tag), {}, false});
        if (is_select(open_.back())) ++selects_;
        return space != Space::Html;
    }

    // Notes a start tag of an uncounted element: it may end foreign content, and the parser may
    // keep it open until closed.
    void note_uncounted(std::uint64_t name, std::string_view full_name, const Tag& tag) {
        if (in_foreign_content()) {
            if (!ends_foreign_content(name, full_name, tag)) return;
            leave_foreign_content();
        }
        if (open_.empty() || !is_uncounted_special(name)) return;
        open_.back().specials.push_back(name);
    }

    void note_uncounted_end(std::uint64_t name) {
        if (!is_uncounted_special(name)) return;
        // It closes one of its name opened in the current element, if one may still be open.
        if (open_.empty()) return;
        std::vector<std::uint64_t>& specials = open_.back().specials;
        auto found = std::find(specials.rbegin(), specials.rend(), name);
        if (found != specials.rend()) specials.erase(std::next(found).base());
    }

    // Whether a start tag opens an element: in foreign content one may close itself.
    bool opens(std::uint64_t name, std::string_view full_name, const Tag& tag) const {
        return !tag.self_closing || !in_foreign_content() || ends_foreign_content(name, full_name, tag);
    }

    // An end tag makes room for one element at most, and only when it closes one: an element the
    // parser closed by itself may still be here, and more room than one would be its.
    void close(std::uint64_t name, std::string_view full_name) {
        if (closes_element(name, full_name) && depth_ > 0) --depth_;
    }

private:
    bool closes_element(std::uint64_t name, std::string_view full_name) {
        if (in_foreign_content() && close_foreign(full_name)) return true;
        if (is_heading(name)) return close_nearest([](const Element& e) { return is_heading(e.name); }, true);
        // A form's end tag takes the form off the parser's stack but leaves all it holds inside it.
        if (name == kForm) return false;
        GumboTag known = known_tag(full_name);
        auto same = [&](const Element& e) { return e.space == Space::Html && same_name(e, known); };
        // A template's end tag closes the nearest template wherever it is.
        if (name == packed("template")) {
            auto found = std::find_if(open_.rbegin(), open_.rend(), same);
            if (found == open_.rend()) return false;
            erase(std::next(found).base(), open_.end());
            return true;
        }
        if (is_formatting(name)) return close_formatting(find_within_scope(same, true));
        if (closes_within_scope(name) || same_letters(full_name, "blockquote") || same_letters(full_name, "figcaption"))
            return close_nearest(same, name != kSelect);
        // Any other end tag closes the nearest element of its name unless a block comes first.
        for (auto it = open_.rbegin(); it != open_.rend() && it->specials.empty(); ++it) {
            if (same(*it)) {
                erase(std::next(it).base(), open_.end());
                return true;
            }
            if (!it->phantom && (is_block(it->name) || is_scope_boundary(it->name) || it->integration)) return false;
        }
        return false;
    }

    enum class Space { Html, Svg, MathMl };

    struct Element {
        std::uint64_t name;
        std::string_view full_name;
        GumboTag known = GUMBO_TAG_UNKNOWN;  // the parser's own tag for the name
        Space space;
        bool integration;  // an SVG or MathML element whose content is read as HTML
        // Uncounted elements opened inside it that may still be open, by name: the parser lets
        // no end tag of another name close anything past one.
        std::vector<std::uint64_t> specials;
        bool phantom = false;  // opened inside a select, which ignores it: it holds nothing
    };

    static bool is_select(const Element& e) { return e.name == kSelect && e.space == Space::Html && !e.phantom; }

    // Every element leaves through here, so the count of selects stays true.
    void erase(std::vector<Element>::iterator from, std::vector<Element>::iterator to) {
        selects_ -= static_cast<std::size_t>(std::count_if(from, to, is_select));
        open_.erase(from, to);
    }

    std::vector<Element>::const_iterator open_select() const {
        // Most documents hold no select: then no tag needs the search.
        if (selects_ == 0) return open_.end();
        for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
            if (it->phantom) continue;
            if (it->name == kSelect && it->space == Space::Html) return std::next(it).base();
            if (is_scope_boundary(it->name)) break;
        }
        return open_.end();
    }

    static bool holds_html(Space space, std::uint64_t name, std::string_view full_name, const Tag& tag) {
        if (space == Space::Svg) return name == packed("desc") || name == packed("title") || same_letters(full_name, "foreignObject");
        if (space != Space::MathMl) return false;
        if (same_letters(full_name, "annotation-xml")) return tag.html_encoding;
        return name == packed("mi") || name == packed("mo") || name == packed("mn") || name == packed("ms") ||
               name == packed("mtext");
    }

    static bool ends_foreign_content(std::uint64_t name, std::string_view full_name, const Tag& tag) {
        if (name == packed("font")) return tag.font_attribute;
        return name == 0 ? same_letters(full_name, "blockquote") : leaves_foreign_content(name);
    }

    // Names match as the HTML parser matches them: by its own list of tags, every name it does
    // not know matching every other.
    static bool same_name(const Element& e, GumboTag known) { return e.known == known; }

    static GumboTag known_tag(std::string_view name) {
        return gumbo_tagn_enum(name.data(), static_cast<unsigned>(name.size()));
    }

    template <class Match>
    std::vector<Element>::iterator find_within_scope(Match match, bool select_stops) {
        for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
            if (match(*it)) return std::next(it).base();
            if (it->phantom) continue;
            if (is_scope_boundary(it->name) || it->integration || (select_stops && it->name == kSelect)) break;
        }
        return open_.end();
    }

    template <class Match>
    bool close_nearest(Match match, bool select_stops) {
        auto found = find_within_scope(match, select_stops);
        if (found == open_.end()) return false;
        erase(found, open_.end());
        return true;
    }

    // The formatting element goes, and what lay between it and the first block inside it but
    // other formatting; the block and all inside it stay, as the parser moves them out. An
    // uncounted block (a p, say) may be that first block.
    bool close_formatting(std::vector<Element>::iterator found) {
        if (found == open_.end()) return false;
        auto block = found;
        while (block != open_.end() && (block == found || block->phantom || !is_block(block->name)) && block->specials.empty())
            ++block;
        if (block != open_.end() && !block->specials.empty()) ++block;
        if (block == open_.end()) {
            erase(found, open_.end());
            return true;
        }
        // An uncounted block stays open where the elements taken out were.
        auto kept = std::stable_partition(found + 1, block, [](const Element& e) { return is_formatting(e.name); });
        if (found != open_.begin()) {
            std::vector<std::uint64_t>& below = (found - 1)->specials;
            below.insert(below.end(), found->specials.begin(), found->specials.end());
            for (auto it = kept; it != block; ++it) below.insert(below.end(), it->specials.begin(), it->specials.end());
        }
        erase(kept, block);
        erase(found, found + 1);
        return true;
    }

    // An end tag in foreign content closes the nearest foreign element of its name, if no HTML
    // element comes first; then it is read by the HTML rules.
    bool close_foreign(std::string_view full_name) {
        for (auto it = open_.rbegin(); it != open_.rend() && it->space != Space::Html; ++it) {
            if (same_letters(it->full_name, full_name)) {
                erase(std::next(it).base(), open_.end());
                return true;
            }
        }
        return false;
    }

    void leave_foreign_content() {
        while (in_foreign_content()) erase(open_.end() - 1, open_.end());
    }

    std::vector<Element> open_;
    std::size_t depth_ = 0;
    std::size_t selects_ = 0;  // selects in open_, neither foreign nor ignored
};

// Calls `cut(start, end)` for each start tag that would open an element deeper than the
// limit, in order, until it returns false; passes over the balanced parts it may.
template <class Cut>
void each_cut(std::string_view in, int limit, std::span<const MarkupRange> balanced, Cut&& cut) {
    OpenElements open;
    std::size_t next_balanced = 0;
    for (std::size_t from = 0;;) {
        std::size_t at = in.find('<', from);
        if (at == std::string_view::npos) break;
        // A part the reading is already inside (a tag ran into it) is read as it comes.
        while (next_balanced < balanced.size() && balanced[next_balanced].begin < from) ++next_balanced;
        if (next_balanced < balanced.size() && balanced[next_balanced].begin <= at) {
            const MarkupRange& part = balanced[next_balanced++];
            // Each element it opens closes within it: a start tag and its end tag are seven bytes
            // at least ("<b></b>"), and each begins with a "<".
            std::string_view markup = in.substr(part.begin, part.end - part.begin);
            std::ptrdiff_t room = limit - static_cast<std::ptrdiff_t>(open.depth());
            if (static_cast<std::ptrdiff_t>(markup.size() / 7) <= room || !more_tags_than(markup, room)) {
                from = part.end;
                continue;
            }
        }
        from = at + 1;
        if (at + 1 >= in.size()) break;
        char next = in[at + 1];
        if (in.compare(at, 4, "<!--") == 0) {
            from = comment_end(in, at);
            if (from == std::string_view::npos) break;
            continue;
        }
        if (open.in_foreign_content() && in.compare(at, 9, "<![CDATA[") == 0) {
            from = in.find("]]>", at + 9);
            if (from == std::string_view::npos) break;
            from += 3;
            continue;
        }
        bool closing = next == '/';
        std::size_t name_at = at + (closing ? 2 : 1);
        if (next == '!' || next == '?' || (closing && name_at < in.size() && !is_alpha(in[name_at]) && in[name_at] != '>')) {
            // A bogus comment, up to the next ">".
            from = in.find('>', at + 2);
            if (from == std::string_view::npos) break;
            ++from;
            continue;
        }
        if (name_at >= in.size() || !is_alpha(in[name_at])) continue;
        std::size_t name_stop = name_end(in, name_at);
        std::string_view full_name = in.substr(name_at, name_stop - name_at);
        // Only a font's and an annotation-xml's attributes change how the parser reads on.
        Tag tag = read_tag(in, name_stop, !closing && (same_letters(full_name, "font") || same_letters(full_name, "annotation-xml")));
        if (tag.end == std::string_view::npos) break;
        from = tag.end;
        std::uint64_t name = lower_name(full_name);
        if (closing) {
            open.end_tag_in_select(name);
            if (is_uncounted(name)) open.note_uncounted_end(name);
            else open.close(name, full_name);
            continue;
        }
        auto in_select = open.in_foreign_content() ? OpenElements::InSelect::Opens : open.start_in_select(name);
        if (in_select == OpenElements::InSelect::Ignored) {
            if (is_uncounted(name)) continue;
            if (static_cast<std::ptrdiff_t>(open.depth()) >= limit) {
                if (!cut(at, tag.end)) return;
            } else {
                open.open_phantom(name, full_name);
            }
            continue;
        }
        if (in_select == OpenElements::InSelect::EndsSelect) {
            open.end_select();
            if (name == kSelect) continue;
        }
        if (is_uncounted(name)) {
            open.note_uncounted(name, full_name, tag);
            continue;
        }
        if (!open.opens(name, full_name, tag)) continue;
        if (static_cast<std::ptrdiff_t>(open.depth()) >= limit) {
            if (!cut(at, tag.end)) return;
            continue;
        }
        if (open.open(name, full_name, tag)) continue;
        bool select = open.in_select();
        if (name == kPlaintext && same_letters(full_name, "plaintext") && !select) break;
        if (is_raw_text(name) && (!select || name == packed("script") || name == packed("textarea"))) {
            from = name == packed("script") ? script_end(in, tag.end) : raw_text_end(in, tag.end, full_name);
            if (from == std::string_view::npos) break;
        }
    }
}

}  // namespace

bool nesting_exceeds(std::string_view html, int limit) { return nesting_exceeds(html, {}, limit); }

bool nesting_exceeds(std::string_view html, std::span<const MarkupRange> balanced, int limit) {
    if (!more_tags_than(html, limit)) return false;
    bool exceeds = false;
    each_cut(html, limit, balanced, [&](std::size_t, std::size_t) { return !(exceeds = true); });
    return exceeds;
}

std::string limit_nesting(std::string html, int limit) {
    // Fewer tags than the limit cannot nest deeper than it.
    if (!more_tags_than(html, limit)) return html;
    std::string_view in = html;
    std::string out;
    std::size_t copied = 0;
    each_cut(in, limit, {}, [&](std::size_t start, std::size_t end) {
        if (copied == 0) out.reserve(in.size());
        out.append(in.substr(copied, start - copied));
        copied = end;
        return true;
    });
    if (copied == 0) return html;
    out.append(in.substr(copied));
    return out;
}

}  // namespace scriptory
