#include "render/nesting_limit.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include <gumbo.h>

#include "render/html_tag_reader.hpp"
#include "render/packed_name.hpp"

namespace scriptory {

namespace {

// Elements whose end tag the parser reads by its rule for formatting.
bool is_formatting(std::uint64_t name) {
    static constexpr auto kNames = packed_set(std::to_array<std::string_view>(
        {"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u"}));
    return in_set(kNames, name);
}

// Counted elements that the parser keeps open where a formatting element around them closes.
// Names the parser does not know (dialog, search) are ordinary elements to it.
bool is_block(std::uint64_t name) {
    static constexpr auto kNames = packed_set(std::to_array<std::string_view>({
        "address", "applet", "article", "aside", "button", "center", "details", "dir", "div", "dl",
        "fieldset", "figure", "footer", "form", "frameset", "h1", "h2", "h3", "h4", "h5", "h6", "header", "hgroup",
        "iframe", "listing",
        "main", "marquee", "menu", "nav", "noembed", "noframes", "noscript", "object", "ol", "pre", "script",
        "section", "select", "style", "summary", "table", "template", "textarea", "title", "ul", "xmp",
    }));
    return in_set(kNames, name);
}

// Elements that never hold others, or whose end tag the parser supplies by itself.
bool is_uncounted(std::uint64_t name) {
    static constexpr auto kNames = packed_set(std::to_array<std::string_view>({
        "area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source", "track", "wbr",
        "p", "li", "dt", "dd", "td", "th", "tr", "tbody", "thead", "tfoot", "option", "optgroup", "rb", "rt",
        "rtc", "rp", "colgroup", "caption", "html", "head", "body", "image", "param", "keygen", "basefont",
        "bgsound", "frame",
    }));
    return in_set(kNames, name);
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

// What of a start tag changes how the parser reads on.
struct TagEffects {
    bool self_closing = false;
    bool html_encoding = false;   // an encoding of HTML: such an annotation-xml holds HTML
    std::string_view identity;    // the attributes as written: alike formatting has the same
};

TagEffects effects_of(std::string_view html, const Tag& tag, std::string_view full_name) {
    TagEffects effects;
    effects.self_closing = tag.self_closing;
    effects.identity = html.substr(tag.name_end, tag.end - tag.name_end);
    // Only an annotation-xml's attributes matter.
    if (!equals_ascii_lower(full_name, "annotation-xml")) return effects;
    for (const AttributeSpan& attribute : tag.attributes) {
        std::string_view name = html.substr(attribute.begin, attribute.name_end - attribute.begin);
        if (equals_ascii_lower(name, "encoding")) {
            std::string_view value = attribute_value(html, attribute);
            effects.html_encoding = equals_ascii_lower(value, "text/html") || equals_ascii_lower(value, "application/xhtml+xml");
        }
    }
    return effects;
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
            // Its dashes may end it again at once: "<!-->" leaves the escape.
            state = Escaped;
            at += 1;
        } else if (html.compare(at, 2, "</") == 0 && is_tag_named(html, at + 2, "script")) {
            if (state != DoubleEscaped) return at;
            state = Escaped;
        } else if (state == Escaped && is_tag_named(html, at + 1, "script")) {
            state = DoubleEscaped;
        }
    }
    return html.size();
}

// Uncounted elements before which the parser opens the listed formatting again.
bool reopens_before(std::uint64_t name) {
    static constexpr auto kNames = packed_set(std::to_array<std::string_view>(
        {"area", "br", "embed", "image", "img", "input", "keygen", "wbr", "option", "optgroup"}));
    return in_set(kNames, name);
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
        packed_set(std::to_array<std::string_view>({"applet", "html", "marquee", "object", "table", "template"}));
    return in_set(kNames, name);
}

// Elements whose end tag closes the nearest one of its name within scope, whatever lies between.
bool closes_within_scope(std::uint64_t name) {
    static constexpr auto kNames = packed_set(std::to_array<std::string_view>({
        "address", "applet", "article", "aside", "button", "center", "details", "dir", "div", "dl",
        "fieldset", "figure", "footer", "header", "hgroup", "listing", "main", "marquee", "menu", "nav", "object",
        "ol", "pre", "section", "select", "summary", "table", "template", "ul",
    }));
    return in_set(kNames, name);
}

constexpr std::uint64_t kSelect = packed("select"), kForm = packed("form"), kSvg = packed("svg"),
                        kMath = packed("math"), kPlaintext = 0, kLi = packed("li"), kDd = packed("dd"),
                        kDt = packed("dt"), kP = packed("p"), kTd = packed("td"), kTh = packed("th"),
                        kCaption = packed("caption"), kDiv = packed("div"), kAddress = packed("address"),
                        kUl = packed("ul"), kOl = packed("ol"), kA = packed("a"), kNobr = packed("nobr"),
                        kButton = packed("button"), kHr = packed("hr");

// The elements open as the HTML parser keeps them, told by start and end tags alone, and a depth
// never below the parser's. Where the parser's rules depend on more than the tags, it keeps more
// open rather than fewer: fewer would let elements that do nest pass the limit.
class OpenElements {
public:
    // The root the parser puts the fragment in holds what is opened outside every element.
    OpenElements() { open_.push_back({packed("html"), "html", GUMBO_TAG_HTML, Space::Html, false, {}, false, true}); }

    std::size_t depth() const { return depth_; }

    // True while the parser reads tags as SVG or MathML ones.
    bool in_foreign_content() const {
        return !open_.empty() && open_.back().space != Space::Html && !open_.back().integration;
    }

    // True while the current element is an SVG or MathML one, one that holds HTML too: the
    // parser reads end tags there, and "<![CDATA[", by the rules for those.
    bool in_foreign_element() const {
        // An uncounted HTML element opened inside it (a p, say) is the current element then.
        return !open_.empty() && open_.back().space != Space::Html && open_.back().specials.empty();
    }

    // What a start tag does inside a select: most are ignored; some end the select first; a
    // select's own ends it and opens nothing.
    enum class InSelect { Ignored, Opens, EndsSelect };
    InSelect start_in_select(std::uint64_t name) const {
        auto select = open_select();
        if (select == open_.end()) return InSelect::Opens;
        if (name == packed("script") || name == packed("template")) return InSelect::Opens;
        if (name == kSelect) return InSelect::EndsSelect;
        bool in_table = std::any_of(open_.begin(), std::vector<Element>::const_iterator(select),
                                    [](const Element& e) { return is_html(e, packed("table")); });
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
        if (std::any_of(open_.cbegin(), select, [&](const Element& e) { return is_html(e, name); })) end_select();
    }

    void end_select() {
        auto select = open_select();
        erase(open_.begin() + (select - open_.cbegin()), open_.end());
    }

    // Notes a start tag that opens an element (none past the limit: the caller leaves those out);
    // true when the element is an SVG or MathML one.
    bool open(std::uint64_t name, std::string_view full_name, const TagEffects& tag) {
        // Inside foreign content an element takes the namespace around it; only an svg in an
        // annotation-xml, and an svg or a math in HTML, begin their own. The sanitiser parses a
        // fragment, and there no start tag ends foreign content (a p or a br inside an svg is an
        // SVG element); only end tags do.
        Space space = Space::Html;
        bool foreign = in_foreign_content();
        if (foreign)
            space = name == kSvg && equals_ascii_lower(open_.back().full_name, "annotation-xml") ? Space::Svg : open_.back().space;
        else if (name == kSvg)
            space = Space::Svg;
        else if (name == kMath)
            space = Space::MathMl;
        // An a opened while one is listed, or a nobr while one is open, closes that one first as
        // its end tag would.
        if (space == Space::Html && (name == kA || name == kNobr)) closes_element(name, full_name);
        if (space == Space::Html && name == kForm && !template_open()) form_pointer_ = true;
        if (space == Space::Html && closes_p(name, full_name)) close_p();
        // An svg or a math start tag is read by the HTML rules too: the parser opens the listed
        // formatting again before it.
        if (!foreign && reopens_formatting(name, full_name)) reopen_formatting();
        // A heading opened in a heading closes that one first.
        if (space == Space::Html && is_heading(name) && !open_.empty() && open_.back().space == Space::Html &&
            is_heading(open_.back().name))
            erase(open_.end() - 1, open_.end());
        ++depth_;
        open_.push_back({name, full_name, known_tag(full_name), space, holds_html(space, name, full_name, tag), {}, false});
        if (space == Space::Html && is_formatting(name)) {
            open_.back().order = note_formatting_opened(name);
            list_formatting(open_.back(), tag.identity);
        }
        if (space == Space::Html && is_marker(name)) entries_.push_back({++formatting_opened_, 0, {}, {}, true, false});
        if (is_select(open_.back())) ++selects_;
        return space != Space::Html;
    }

    // Notes a start tag of an element uncounted in HTML: the parser may keep it open until closed.
    void note_uncounted(std::uint64_t name) {
        if (!is_uncounted_special(name)) return;
        // The parts of a table open nothing outside one.
        if (is_table_part(name) && !table_in_scope()) return;
        if (is_list_item(name)) {
            making_room([&] { close_list_item(name); });
            close_p();
            open_.back().specials.push_back(name);
            return;
        }
        if (name == kP) {
            close_p();
            open_.back().specials.push_back(name);
            return;
        }
        // One opened in the same element closes the one before it (a p closes a p).
        std::vector<std::uint64_t>& specials = open_.back().specials;
        auto same = std::find(specials.begin(), specials.end(), name);
        if (same != specials.end() && closes_through(name)) erase_specials(specials, same);
        specials.push_back(name);
        if (is_cell_marker(name)) entries_.push_back({++formatting_opened_, 0, {}, {}, true, false});
    }

    // A form opened in one, outside a template, the parser ignores: it keeps one form at a time.
    bool ignores_form() const { return form_pointer_ && !template_open(); }

    bool template_open() const {
        return std::any_of(open_.begin(), open_.end(), [](const Element& e) { return !e.phantom && is_html(e, packed("template")); });
    }

    // Whether a start tag opens an element: in foreign content one may close itself.
    bool opens(const TagEffects& tag) const { return !tag.self_closing || !in_foreign_content(); }

    // An end tag makes room for one element at most, and only when it closes one: an element the
    // parser closed by itself may still be here, and more room than one would be its.
    void close(std::uint64_t name, std::string_view full_name) {
        closed_counted_ = false;
        bool closed_foreign = in_foreign_element() && close_foreign(full_name);
        if (!closed_foreign && is_uncounted(name)) note_uncounted_end(name);
        else if (!closed_foreign) closes_element(name, full_name);
        // Copies the parser made were never counted: closing only those makes no room.
        if (closed_counted_ && depth_ > 0) --depth_;
    }

private:
    void note_uncounted_end(std::uint64_t name) {
        if (!is_uncounted_special(name) || open_.empty()) return;
        if (closes_through(name)) {
            close_in_scope(name);
            return;
        }
        // Any other closes one of its name opened in the current element, if one may still be open.
        std::vector<std::uint64_t>& specials = open_.back().specials;
        auto found = std::find(specials.rbegin(), specials.rend(), name);
        if (found != specials.rend()) {
            auto at = std::next(found).base();
            if (is_cell_marker(*at)) clear_to_marker();
            specials.erase(at);
        }
    }

    // Start tags of counted elements that close a p open around them first.
    static bool closes_p(std::uint64_t name, std::string_view full_name) {
        static constexpr auto kNames = packed_set(std::to_array<std::string_view>({
            "address", "article", "aside", "center", "details", "dialog", "dir", "div", "dl", "fieldset", "figure",
            "footer", "form", "h1", "h2", "h3", "h4", "h5", "h6", "header", "hgroup", "listing", "main", "menu",
            "nav", "ol", "pre", "search", "section", "summary", "table", "ul", "xmp",
        }));
        if (name == 0) {
            return equals_ascii_lower(full_name, "blockquote") || equals_ascii_lower(full_name, "figcaption") ||
                   equals_ascii_lower(full_name, "plaintext");
        }
        return in_set(kNames, name);
    }

public:
    // Closes the p open nearest, and all opened after it, unless an element that bounds the
    // scope or a button comes first. The elements it closes make room: that p is open, so the
    // parser closes them too.
    void close_p() { making_room([&] { close_p_in_scope(); }); }

private:
    template <class Close>
    void making_room(Close&& close) {
        std::size_t before = erased_counted_;
        close();
        depth_ -= std::min(depth_, erased_counted_ - before);
    }

    // Walks down the open elements and the uncounted ones each holds, the latest first: closes
    // the first uncounted one that `ends`, and all opened after it, unless an uncounted one that
    // `stops` or an element that `bounds` comes first. True when it closed one.
    template <class Ends, class Stops, class Bounds>
    bool close_uncounted(Ends&& ends, Stops&& stops, Bounds&& bounds) {
        auto [holder, at] = find_uncounted(ends, stops, bounds);
        if (holder == 0) return false;
        Element& e = open_[holder - 1];
        erase_specials(e.specials, e.specials.begin() + static_cast<std::ptrdiff_t>(at));
        erase(open_.begin() + static_cast<std::ptrdiff_t>(holder), open_.end());
        return true;
    }

    // Where close_uncounted finds the one it closes: one past the element that holds it, and
    // its place there; the first 0 when none.
    template <class Ends, class Stops, class Bounds>
    std::pair<std::size_t, std::size_t> find_uncounted(Ends&& ends, Stops&& stops, Bounds&& bounds) const {
        for (std::size_t i = open_.size(); i > 0; --i) {
            const Element& e = open_[i - 1];
            for (std::size_t k = e.specials.size(); k > 0; --k) {
                if (ends(e.specials[k - 1])) return {i, k - 1};
                if (stops(e.specials[k - 1])) return {0, 0};
            }
            if (!e.phantom && bounds(e)) return {0, 0};
        }
        return {0, 0};
    }

    static bool is_p(std::uint64_t name) { return name == kP; }
    // (A template only because the element's type is declared further down.)
    template <class E>
    static bool bounds_button_scope(const E& e) { return bounds_scope(e) || is_html(e, kButton); }

    void close_p_in_scope() { close_uncounted(is_p, is_cell_marker, bounds_button_scope<Element>); }

public:
    // Markup that closes all it opens begins: its first start tag, when a block's, closes a p
    // open around it.
    void start_balanced(std::string_view markup) {
        if (markup.size() < 2 || markup[0] != '<' || !is_ascii_alpha(markup[1])) return;
        std::size_t end = 1;
        while (end < markup.size() && is_ascii_alpha(markup[end])) ++end;
        if (end < markup.size() && markup[end] >= '1' && markup[end] <= '6') ++end;  // a heading
        std::string_view name = markup.substr(1, end - 1);
        std::uint64_t key = name.size() <= 8 ? packed_lower(name) : 0;
        if (in_foreign_content() || open_select() != open_.end()) return;
        if (closes_p(key, name) || key == kP || key == kHr) close_p();
    }

    // Whether markup that closes all it opens leaves all here as it was: no formatting is listed
    // (it would be opened again inside it, or pushed out of the list by its own), no p is open
    // for its blocks to close, and no heading for its headings to.
    bool unchanged_by_balanced() const {
        if (std::any_of(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.marker; })) return false;
        if (is_heading(open_.back().name) && open_.back().space == Space::Html) return false;
        return find_uncounted(is_p, is_cell_marker, bounds_button_scope<Element>).first == 0;
    }

private:

    static bool is_list_item(std::uint64_t name) { return name == kLi || name == kDd || name == kDt; }

    // A list item's start tag closes the one open before it (an li an li, a dd or dt either), and
    // all opened after that one, unless a special element other than an address, div or p
    // comes first.
    void close_list_item(std::uint64_t name) {
        close_uncounted([&](std::uint64_t open) { return name == kLi ? open == kLi : open == kDd || open == kDt; },
                        [](std::uint64_t open) { return open != kP; },
                        [](const Element& e) { return is_special(e) && !is_html(e, kDiv) && !is_html(e, kAddress); });
    }

    // A list item's end tag closes the nearest one of its name and all opened after it, unless
    // an element that bounds the scope or a select comes first (for an li, a list too); inside
    // a select the parser ignores the tag. List items leave through their own tags, so each one
    // listed here is open.
    void close_list_item_in_scope(std::uint64_t name) {
        close_uncounted([&](std::uint64_t open) { return open == name; }, is_cell_marker, [&](const Element& e) {
            return bounds_scope(e) || is_select(e) || (name == kLi && (is_html(e, kUl) || is_html(e, kOl)));
        });
    }

    // Closes the nearest uncounted element of that name in scope and all opened after it. Past a
    // special element it may have been closed already (a div closes a p), so it is looked for
    // no further.
    void close_in_scope(std::uint64_t name) {
        if (is_list_item(name)) {
            close_list_item_in_scope(name);
            return;
        }
        if (name == kP) {
            close_p_in_scope();
            return;
        }
        for (std::size_t i = open_.size(); i > 0; --i) {
            Element& e = open_[i - 1];
            auto found = std::find(e.specials.rbegin(), e.specials.rend(), name);
            if (found != e.specials.rend()) {
                erase_specials(e.specials, std::next(found).base());
                erase(open_.begin() + static_cast<std::ptrdiff_t>(i), open_.end());
                return;
            }
            if (!e.phantom && is_special(e)) return;
        }
    }

    // Uncounted elements whose end tag closes all opened inside them.
    static bool closes_through(std::uint64_t name) {
        static constexpr auto kNames = packed_set(std::to_array<std::string_view>({"caption", "dd", "dt", "li", "p", "td", "th"}));
        return in_set(kNames, name);
    }

    static bool is_table_part(std::uint64_t name) {
        static constexpr auto kNames = packed_set(std::to_array<std::string_view>(
            {"caption", "colgroup", "tbody", "td", "tfoot", "th", "thead", "tr"}));
        return in_set(kNames, name);
    }

    // True when the nearest element that bounds scope is a table.
    bool table_in_scope() const {
        for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
            if (it->phantom) continue;
            if (bounds_scope(*it)) return is_html(*it, packed("table"));
        }
        return false;
    }

    bool closes_element(std::uint64_t name, std::string_view full_name) {
        if (is_heading(name)) return close_nearest([](const Element& e) { return e.space == Space::Html && is_heading(e.name); }, true);
        // A form's end tag takes the form off the parser's stack but leaves all it holds inside it.
        if (name == kForm) {
            if (!template_open()) form_pointer_ = false;
            return false;
        }
        GumboTag known = known_tag(full_name);
        auto same = [&](const Element& e) { return e.space == Space::Html && same_name(e, known); };
        // A template's end tag closes the nearest template wherever it is.
        if (name == packed("template")) {
            auto found = std::find_if(open_.rbegin(), open_.rend(), same);
            if (found == open_.rend()) return false;
            erase(std::next(found).base(), open_.end());
            return true;
        }
        if (is_formatting(name)) return close_listed(name);
        if (closes_within_scope(name) || equals_ascii_lower(full_name, "blockquote") || equals_ascii_lower(full_name, "figcaption"))
            return close_nearest(same, name != kSelect);
        // Any other end tag closes the nearest element of its name unless a block comes first.
        for (auto it = open_.rbegin(); it != open_.rend() && it->specials.empty(); ++it) {
            if (same(*it)) {
                erase(std::next(it).base(), open_.end());
                return true;
            }
            if (!it->phantom && is_special(*it)) return false;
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
        bool copy = false;     // a copy the parser made of a formatting element: not counted
        std::uint32_t order = 0;  // of a formatting element: its place among those opened
    };

    static bool is_select(const Element& e) { return is_html(e, kSelect); }

    // An HTML element of that name that the parser holds (not one a select ignored).
    static bool is_html(const Element& e, std::uint64_t name) { return e.name == name && e.space == Space::Html && !e.phantom; }

    // The parser's special elements, which stop the search for an end tag's element: HTML ones
    // by name, and the SVG and MathML ones that may hold HTML. An SVG or MathML element is never
    // one by its name alone (a MathML title or template is none).
    static bool is_special(const Element& e) {
        if (e.space != Space::Html) return e.integration || is_annotation(e);
        if (e.name == 0) return e.known == GUMBO_TAG_BLOCKQUOTE || e.known == GUMBO_TAG_FIGCAPTION || e.known == GUMBO_TAG_PLAINTEXT;
        return is_block(e.name) || is_scope_boundary(e.name);
    }

    static bool is_annotation(const Element& e) {
        return e.space == Space::MathMl && equals_ascii_lower(e.full_name, "annotation-xml");
    }

    // The elements a search for an element in scope stops at.
    static bool bounds_scope(const Element& e) {
        if (e.space != Space::Html) return e.integration || is_annotation(e);
        return is_scope_boundary(e.name);
    }

    // Every element leaves through here, so the count of selects stays true.
    void erase(std::vector<Element>::iterator from, std::vector<Element>::iterator to) {
        selects_ -= static_cast<std::size_t>(std::count_if(from, to, is_select));
        closed_counted_ = closed_counted_ || std::any_of(from, to, [](const Element& e) { return !e.copy; });
        erased_counted_ += static_cast<std::size_t>(std::count_if(from, to, [](const Element& e) { return !e.copy; }));
        // The latest first: each marker closed takes the list back to the one before it.
        for (auto it = to; it != from;) {
            --it;
            for (std::uint64_t special : it->specials) {
                if (is_cell_marker(special)) clear_to_marker();
            }
            if (it->space == Space::Html && !it->phantom && is_marker(it->name)) clear_to_marker();
            if (it->order != 0) {
                if (Entry* entry = entry_of(it->order)) entry->open = false;
            }
        }
        open_.erase(from, to);
    }

    // A formatting element's end tag: the latest listed of its name since the last marker is
    // adopted if open and in scope, and only unlisted if closed; with none listed, only a current
    // element of the name closes.
    bool close_listed(std::uint64_t name) {
        std::size_t listed = entries_.size();
        while (listed > 0 && !entries_[listed - 1].marker && entries_[listed - 1].name != name) --listed;
        if (listed == 0 || entries_[listed - 1].marker) {
            if (!open_.back().phantom && is_html(open_.back(), name) && open_.size() > 1) {
                erase(open_.end() - 1, open_.end());
                return true;
            }
            return false;
        }
        Entry& entry = entries_[listed - 1];
        std::uint32_t order = entry.order;
        if (!entry.open) {
            entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(listed - 1));
            return false;
        }
        auto found = find_within_scope([&](const Element& e) { return e.order == order; }, true);
        if (found == open_.end()) return false;
        if (!found->copy && !may_close_listed(name, *found, found + 1 == open_.end())) return false;
        bool closed = close_formatting(found);
        // A copy the adoption left holds the entry; else the element has left the list.
        bool held = std::any_of(open_.begin(), open_.end(), [&](const Element& e) { return e.order == order; });
        if (Entry* left = entry_of(order)) {
            if (held) left->open = true;
            else entries_.erase(entries_.begin() + (left - entries_.data()));
        }
        return closed;
    }

    void erase_specials(std::vector<std::uint64_t>& specials, std::vector<std::uint64_t>::iterator from) {
        for (auto it = specials.end(); it != from;) {
            if (is_cell_marker(*--it)) clear_to_marker();
        }
        specials.erase(from, specials.end());
    }

    // The parser's list of formatting elements: those opened and not yet closed by their end
    // tags, some no longer open, and markers where a cell, a template or the like began. The
    // ones no longer open since the last open one or marker it opens again, as copies, before
    // it puts in text or most inline elements.
    struct Entry {
        std::uint32_t order;  // the element's, or a marker's own: rising along the list
        std::uint64_t name;
        std::string_view full_name, identity;
        bool marker;
        bool open;
        GumboTag known = GUMBO_TAG_UNKNOWN;
    };

    static bool is_marker(std::uint64_t name) {
        return name == packed("applet") || name == packed("marquee") || name == packed("object") || name == packed("template");
    }
    static bool is_cell_marker(std::uint64_t name) { return name == kTd || name == kTh || name == kCaption; }

    Entry* entry_of(std::uint32_t order) {
        auto found = std::lower_bound(entries_.begin(), entries_.end(), order, [](const Entry& e, std::uint32_t wanted) {
            return e.order < wanted;
        });
        return found != entries_.end() && found->order == order && !found->marker ? &*found : nullptr;
    }

    void clear_to_marker() {
        while (!entries_.empty()) {
            bool marker = entries_.back().marker;
            entries_.pop_back();
            if (marker) return;
        }
    }

    // Lists a formatting element just opened; of three alike listed since the last marker, the
    // earliest leaves the list.
    void list_formatting(const Element& e, std::string_view identity) {
        std::size_t alike = 0;
        for (std::size_t i = entries_.size(); i > 0; --i) {
            const Entry& entry = entries_[i - 1];
            if (entry.marker) break;
            if (entry.name == e.name && entry.identity == identity && ++alike == 3) {
                entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i - 1));
                break;
            }
        }
        entries_.push_back({e.order, e.name, e.full_name, identity, false, true, e.known});
    }

    // Start tags before whose element the parser opens the listed formatting again.
    static bool reopens_formatting(std::uint64_t name, std::string_view full_name) {
        static constexpr auto kNot = packed_set(std::to_array<std::string_view>({
            "address", "article", "aside", "center", "details", "dialog", "dir", "div", "dl",
            "fieldset", "figure", "footer", "form", "h1", "h2", "h3", "h4", "h5", "h6", "header", "hgroup",
            "hr", "iframe", "listing", "main", "menu", "nav", "noembed", "noframes", "noscript", "ol", "pre",
            "script", "search", "section", "style", "summary", "table", "template", "textarea", "title", "ul",
        }));
        if (name == 0) {
            return !equals_ascii_lower(full_name, "blockquote") && !equals_ascii_lower(full_name, "figcaption") &&
                   !equals_ascii_lower(full_name, "plaintext");
        }
        return !in_set(kNot, name);
    }

public:
    // Text: the parser opens the listed formatting again before it, in HTML outside a select.
    void text() {
        if (in_foreign_content() || open_select() != open_.end()) return;
        reopen_formatting();
    }

    // Whether any formatting is listed but not open, which text would open again.
    bool reopens_pending() const {
        return !entries_.empty() && !entries_.back().marker && !entries_.back().open;
    }

private:
    void reopen_formatting() {
        if (!reopens_pending()) return;
        std::size_t first = entries_.size();
        while (first > 0 && !entries_[first - 1].marker && !entries_[first - 1].open) --first;
        for (std::size_t i = first; i < entries_.size(); ++i) {
            Entry& entry = entries_[i];
            open_.push_back({entry.name, entry.full_name, entry.known, Space::Html, false, {}, false, true, entry.order});
            entry.open = true;
        }
    }

    std::vector<Element>::const_iterator open_select() const {
        // Most documents hold no select: then no tag needs the search.
        if (selects_ == 0) return open_.end();
        for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
            if (it->phantom) continue;
            if (it->name == kSelect && it->space == Space::Html) return std::next(it).base();
            if (bounds_scope(*it)) break;
        }
        return open_.end();
    }

    static bool holds_html(Space space, std::uint64_t name, std::string_view full_name, const TagEffects& tag) {
        if (space == Space::Svg) return name == packed("desc") || name == packed("title") || equals_ascii_lower(full_name, "foreignobject");
        if (space != Space::MathMl) return false;
        if (equals_ascii_lower(full_name, "annotation-xml")) return tag.html_encoding;
        return name == packed("mi") || name == packed("mo") || name == packed("mn") || name == packed("ms") ||
               name == packed("mtext");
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
            if (bounds_scope(*it) || (select_stops && is_html(*it, kSelect))) break;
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

    // The parser's adoption of a formatting element's end tag, round by round. With no special
    // element inside the formatting element, it closes with all inside it. Else the special
    // element nearest to it stays open, what lay between them goes but other formatting, and a
    // copy of the formatting element inside that special one holds all that was above it; the
    // next round adopts the copy the same way, up to eight rounds. An uncounted element (a p,
    // say) may be that special one.
    bool close_formatting(std::vector<Element>::iterator found_at) {
        if (found_at == open_.end()) return false;
        std::size_t found = static_cast<std::size_t>(found_at - open_.begin());
        for (int round = 0; round < 8; ++round) {
            std::size_t block = found + 1;
            bool held = !open_[found].specials.empty();
            for (; !held && block < open_.size(); ++block) {
                const Element& e = open_[block];
                if (!e.phantom && is_special(e)) break;
                held = !e.specials.empty();
            }
            if (!held && block == open_.size()) {
                erase(open_.begin() + static_cast<std::ptrdiff_t>(found), open_.end());
                return true;
            }
            Element copy{open_[found].name, open_[found].full_name, open_[found].known, Space::Html, false, {}, false, true,
                         open_[found].order};
            if (held) {
                // The uncounted element stays where it was, and what was opened after it goes
                // into the copy; the holder goes with the rest between, but formatting.
                std::size_t holder = block - 1;
                std::vector<std::uint64_t>& specials = open_[holder].specials;
                copy.specials.assign(specials.begin() + 1, specials.end());
                specials.resize(1);
            } else {
                copy.specials = std::move(open_[block].specials);
                open_[block].specials.clear();
                ++block;
            }
            // [found, block) goes but formatting; uncounted elements it held stay open below.
            auto first = open_.begin() + static_cast<std::ptrdiff_t>(found);
            auto last = open_.begin() + static_cast<std::ptrdiff_t>(block);
            auto kept = std::stable_partition(first + 1, last, [](const Element& e) { return e.space == Space::Html && is_formatting(e.name); });
            std::vector<std::uint64_t> moved = std::move(first->specials);
            for (auto it = kept; it != last; ++it) {
                moved.insert(moved.end(), it->specials.begin(), it->specials.end());
                it->specials.clear();
            }
            bool special_kept = !held;  // the special element itself is the last of [first, last)
            if (special_kept) {
                // It is not formatting, so it sits at the end of the part that goes: keep it.
                --last;
            }
            std::size_t below_count = static_cast<std::size_t>(kept - first);  // formatting kept, from first + 1
            erase(kept, last);
            first = open_.begin() + static_cast<std::ptrdiff_t>(found);
            // The uncounted element stays above the formatting kept.
            if (below_count > 1 || found > 0) {
                std::vector<std::uint64_t>& below = open_[below_count > 1 ? found + below_count - 1 : found - 1].specials;
                below.insert(below.end(), moved.begin(), moved.end());
            }
            erase(first, first + 1);
            // The copy goes right above the special element: after the kept formatting and it.
            std::size_t at = found + below_count - 1 + (special_kept ? 1 : 0);
            if (found == 0 && !special_kept) return true;  // nothing holds the uncounted one
            open_.insert(open_.begin() + static_cast<std::ptrdiff_t>(at), std::move(copy));
            found = at;
        }
        return true;
    }

    // An end tag in foreign content closes the nearest foreign element of its name, if no HTML
    // element comes first; then it is read by the HTML rules.
    bool close_foreign(std::string_view full_name) {
        for (auto it = open_.rbegin(); it != open_.rend() && it->space != Space::Html; ++it) {
            if (equals_ignoring_ascii_case(it->full_name, full_name)) {
                erase(std::next(it).base(), open_.end());
                return true;
            }
            // An uncounted HTML element it holds (a p in a foreignObject) lies between.
            if (std::next(it) != open_.rend() && !std::next(it)->specials.empty()) break;
        }
        return false;
    }

    // The parser finds a formatting element's end tag's element by its list of formatting
    // elements: the latest listed of the name. That list is followed here by what may be in it,
    // by name: each formatting element opened, until its end tag closes it, and whether it may
    // have been pushed out, the list keeping three alike at most.
    struct Listed {
        std::uint64_t name;
        std::vector<std::uint32_t> orders;  // in the order opened
        std::size_t pushed_out = 0;         // the first these many may be out of the list
    };

    Listed& listed(std::uint64_t name) {
        auto found = std::find_if(listed_.begin(), listed_.end(), [&](const Listed& l) { return l.name == name; });
        if (found != listed_.end()) return *found;
        return listed_.emplace_back(Listed{name, {}, 0});
    }

    std::uint32_t note_formatting_opened(std::uint64_t name) {
        Listed& same = listed(name);
        // Of three or more alike, the parser lets the earliest go: any but the latest two may be it.
        if (same.orders.size() >= 3) same.pushed_out = std::max(same.pushed_out, same.orders.size() - 2);
        same.orders.push_back(++formatting_opened_);
        return formatting_opened_;
    }

    // Whether the end tag surely closes `found`, the nearest open element of its name. A later one
    // of the name closed by another tag may be listed still, and the end tag then only unlists
    // it; one pushed out of the list the end tag closes only as the current element.
    bool may_close_listed(std::uint64_t name, const Element& found, bool current) {
        Listed& same = listed(name);
        if (same.orders.empty()) return false;
        bool latest = same.orders.back() == found.order;
        if (latest && (current || same.orders.size() > same.pushed_out)) {
            same.orders.pop_back();
            same.pushed_out = std::min(same.pushed_out, same.orders.size());
            return true;
        }
        if (!latest) {
            same.orders.pop_back();
            same.pushed_out = std::min(same.pushed_out, same.orders.size());
        }
        return false;
    }

    std::vector<Element> open_;
    std::uint32_t formatting_opened_ = 0;
    std::vector<Listed> listed_;  // few: one for each formatting name met
    std::vector<Entry> entries_;
    std::size_t depth_ = 0;
    std::size_t selects_ = 0;  // selects in open_, neither foreign nor ignored
    bool closed_counted_ = false;  // since the last end tag, a counted element left
    std::size_t erased_counted_ = 0;  // counted elements that have left, in all
    bool form_pointer_ = false;  // a form was opened and no form end tag came since
};

// Calls `cut(start, end)` for each start tag that would open an element deeper than the
// limit, in order, until it returns false; passes over the balanced parts it may.
template <class Cut>
void each_cut(std::string_view in, int limit, std::span<const MarkupRange> balanced, Cut&& cut) {
    OpenElements open;
    Tag tag;
    std::size_t next_balanced = 0;
    for (std::size_t from = 0;;) {
        std::size_t at = in.find('<', from);
        if (at != from && from < in.size()) open.text();
        if (at == std::string_view::npos) break;
        // A part the reading is already inside (a tag ran into it) is read as it comes.
        while (next_balanced < balanced.size() && balanced[next_balanced].begin < from) ++next_balanced;
        if (next_balanced < balanced.size() && balanced[next_balanced].begin <= at) {
            const MarkupRange& part = balanced[next_balanced++];
            // Each element it opens closes within it: a start tag and its end tag are seven bytes
            // at least ("<b></b>"), and each begins with a "<".
            std::string_view markup = in.substr(part.begin, part.end - part.begin);
            // Its first tag, a block's, closes a p open around it as it would read, unless the
            // limit leaves that tag out.
            if (static_cast<std::ptrdiff_t>(open.depth()) < limit) open.start_balanced(markup);
            std::ptrdiff_t room = limit - static_cast<std::ptrdiff_t>(open.depth());
            bool fits = static_cast<std::ptrdiff_t>(markup.size() / 7) <= room || !more_tags_than(markup, room);
            if (fits && open.unchanged_by_balanced()) {
                from = part.end;
                continue;
            }
        }
        from = at + 1;
        if (at + 1 >= in.size()) break;
        char next = in[at + 1];
        if (in.compare(at, 4, "<!--") == 0) {
            from = comment_end(in, at);
            continue;
        }
        if (open.in_foreign_element() && in.compare(at, 9, "<![CDATA[") == 0) {
            from = past(in, at + 9, "]]>");
            continue;
        }
        bool closing = next == '/';
        std::size_t name_at = at + (closing ? 2 : 1);
        if (next == '!' || next == '?' || (closing && name_at < in.size() && !is_ascii_alpha(in[name_at]) && in[name_at] != '>')) {
            // A bogus comment, up to the next ">".
            from = past(in, at + 2, ">");
            continue;
        }
        if (name_at >= in.size() || !is_ascii_alpha(in[name_at])) {
            open.text();
            continue;
        }
        read_tag(in, name_at, tag);
        if (tag.end == std::string_view::npos) break;
        from = tag.end;
        std::string_view full_name = in.substr(name_at, tag.name_end - name_at);
        std::uint64_t name = packed_lower(full_name);
        if (closing) {
            open.end_tag_in_select(name);
            open.close(name, full_name);
            continue;
        }
        TagEffects effects = effects_of(in, tag, full_name);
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
        // An SVG or MathML element of any name nests (an SVG td or br holds what follows it).
        if (is_uncounted(name) && !open.in_foreign_content()) {
            if (reopens_before(name)) open.text();
            if (name == kHr) open.close_p();
            open.note_uncounted(name);
            continue;
        }
        if (!open.opens(effects)) continue;
        if (name == kForm && !open.in_foreign_content() && open.ignores_form()) continue;
        if (static_cast<std::ptrdiff_t>(open.depth()) >= limit) {
            if (!cut(at, tag.end)) return;
            continue;
        }
        if (open.open(name, full_name, effects)) continue;
        // No select takes the tags here: one ignores the start tags of raw text but a script's,
        // and a textarea ends it.
        if (name == kPlaintext && equals_ascii_lower(full_name, "plaintext")) break;
        if (is_raw_text(name)) from = name == packed("script") ? script_end(in, tag.end) : text_end(in, tag.end, full_name);
    }
}

}  // namespace

bool counts_toward_nesting(std::string_view name) { return name.size() > 8 || !is_uncounted(packed_lower(name)); }

bool nesting_exceeds(std::string_view html, int limit) { return nesting_exceeds(html, {}, limit); }

bool nesting_exceeds(std::string_view html, std::span<const MarkupRange> balanced, int limit) {
    if (!more_tags_than(html, limit)) return false;
    bool exceeds = false;
    each_cut(html, limit, balanced, [&](std::size_t, std::size_t) { return !(exceeds = true); });
    return exceeds;
}

std::optional<std::string> limited_nesting(std::string_view in, std::span<const MarkupRange> balanced, int limit) {
    // Fewer tags than the limit cannot nest deeper than it.
    if (!more_tags_than(in, limit)) return std::nullopt;
    std::string out;
    std::size_t copied = 0;
    each_cut(in, limit, balanced, [&](std::size_t start, std::size_t end) {
        if (copied == 0) out.reserve(in.size());
        out.append(in.substr(copied, start - copied));
        copied = end;
        return true;
    });
    if (copied == 0) return std::nullopt;
    out.append(in.substr(copied));
    return out;
}

std::string limit_nesting(std::string html, int limit) {
    std::optional<std::string> limited = limited_nesting(html, {}, limit);
    return limited ? std::move(*limited) : std::move(html);
}

}  // namespace scriptory
