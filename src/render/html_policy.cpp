/*
 * Answers questions about element and attribute names from fixed tables. The list of elements and
 * the list of attributes that go on any element are sorted at build time and searched by halves;
 * the attributes of single elements are found by walking a short table. Names are compared by
 * bytes, so they must come in lower case.
 */
#include "render/html_policy.hpp"

#include <algorithm>
#include <array>

namespace scriptory {

namespace {

constexpr auto kElements = std::to_array<std::string_view>({
    "a", "abbr", "acronym", "area", "article", "aside", "b", "bdi", "bdo", "blockquote", "br", "caption", "center",
    "cite", "code", "col", "colgroup", "data", "dd", "del", "details", "dfn", "div", "dl", "dt", "em", "figcaption",
    "figure", "footer", "h1", "h2", "h3", "h4", "h5", "h6", "header", "hgroup", "hr", "i", "img", "ins", "kbd", "li",
    "map", "mark", "nav", "ol", "p", "pre", "q", "rp", "rt", "rtc", "ruby", "s", "samp", "small", "span", "strike",
    "strong", "sub", "summary", "sup", "table", "tbody", "td", "th", "thead", "time", "tr", "tt", "u", "ul", "var",
    "wbr", "input", "section", "picture",
});

constexpr auto kGeneralAttributes = std::to_array<std::string_view>({
    "lang", "title", "class", "id", "align", "aria-label", "aria-hidden", "dir", "data-sourcepos",
    "data-heading-content", "data-footnotes", "data-footnote-ref", "data-footnote-backref",
    "data-footnote-backref-idx",
});

struct ElementAttributes {
    std::string_view element;
    // Seven slots, as many as th needs; shorter lists leave empty views at the end, and a longer
    // one does not compile.
    std::array<std::string_view, 7> attributes;
};

// One entry per element: is_allowed_attribute stops at the first whose name matches, so a second
// for the same element would go unread.
constexpr std::array<ElementAttributes, 18> kElementAttributes = {{
    {"a", {"href", "hreflang"}},
    {"bdo", {"dir"}},
    {"blockquote", {"cite"}},
    {"col", {"align", "char", "charoff", "span"}},
    {"colgroup", {"align", "char", "charoff", "span"}},
    {"del", {"cite", "datetime"}},
    {"ins", {"cite", "datetime"}},
    {"hr", {"align", "size", "width"}},
    {"img", {"align", "alt", "height", "src", "width", "loading"}},
    {"input", {"checked", "disabled", "type"}},
    {"ol", {"start", "type"}},
    {"q", {"cite"}},
    {"table", {"align", "char", "charoff", "summary"}},
    {"tbody", {"align", "char", "charoff"}},
    {"thead", {"align", "char", "charoff"}},
    {"tr", {"align", "char", "charoff"}},
    {"td", {"align", "char", "charoff", "colspan", "headers", "rowspan"}},
    {"th", {"align", "char", "charoff", "colspan", "headers", "rowspan", "scope"}},
}};

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& list, std::string_view name) {
    // An empty name is refused first, as it would equal the unused slots of a shorter list.
    return !name.empty() && std::find(list.begin(), list.end(), name) != list.end();
}

// Shorter names first, then by bytes: most comparisons of a look-up are of lengths alone.
constexpr bool name_before(std::string_view a, std::string_view b) {
    // hr comes before bdo here, 2 letters against 3, though bytes alone would put bdo first. The
    // sort and the search must both use this order.
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// A list ordered once, when the program is built, for look-ups of every tag the sanitiser meets.
template <std::size_t N>
constexpr std::array<std::string_view, N> ordered(std::array<std::string_view, N> names) {
    std::sort(names.begin(), names.end(), name_before);
    return names;
}

template <std::size_t N>
bool contains_ordered(const std::array<std::string_view, N>& names, std::string_view name) {
    auto it = std::lower_bound(names.begin(), names.end(), name, name_before);
    // lower_bound gives the first name not ordered before the one sought, which may be another:
    // main lands on mark, so equality decides.
    return it != names.end() && *it == name;
}

constexpr auto kOrderedElements = ordered(kElements);
constexpr auto kOrderedGeneralAttributes = ordered(kGeneralAttributes);

}  // namespace

bool is_allowed_element(std::string_view name) { return contains_ordered(kOrderedElements, name); }

bool drops_content(std::string_view name) { return name == "script" || name == "style"; }

bool is_allowed_attribute(std::string_view element, std::string_view attribute) {
    if (contains_ordered(kOrderedGeneralAttributes, attribute)) return true;
    for (const auto& entry : kElementAttributes) {
        if (entry.element == element) return contains(entry.attributes, attribute);
    }
    return false;
}

// True for href although p may not have it: this is a quick no for names that no element keeps,
// while is_allowed_attribute decides for one element.
bool may_keep_attribute(std::string_view attribute) {
    if (contains_ordered(kOrderedGeneralAttributes, attribute)) return true;
    return std::any_of(kElementAttributes.begin(), kElementAttributes.end(),
                       [&](const ElementAttributes& entry) { return contains(entry.attributes, attribute); });
}

// An attribute added to the tables that holds a URL must be named here too, or the scheme check
// passes it by.
bool is_url_attribute(std::string_view attribute) { return attribute == "href" || attribute == "src" || attribute == "cite"; }

bool is_void_element(std::string_view name) {
    // Sorted when the program is built, since contains_ordered finds names only in an ordered
    // list.
    static constexpr auto kVoid = ordered(std::to_array<std::string_view>({"br", "hr", "img", "input", "wbr", "col", "area"}));
    return contains_ordered(kVoid, name);
}

}  // namespace scriptory
