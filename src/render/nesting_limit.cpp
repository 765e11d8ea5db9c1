#include "render/nesting_limit.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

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
        "fieldset", "footer", "form", "h1", "h2", "h3", "h4", "h5", "h6", "header", "hgroup", "iframe", "listing",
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

// End of the tag that starts at `open` (just past its ">"), quotes respected; npos when the
// tag does not end.
std::size_t tag_end(std::string_view html, std::size_t open) {
    for (std::size_t i = open + 1; i < html.size(); ++i) {
        char c = html[i];
        if (c == '>') return i + 1;
        if (c != '"' && c != '\'') continue;
        // A quoted value: on to its closing quote at once.
        const void* close = std::memchr(html.data() + i + 1, c, html.size() - i - 1);
        if (!close) return std::string_view::npos;
        i = static_cast<std::size_t>(static_cast<const char*>(close) - html.data());
    }
    return std::string_view::npos;
}

// The tag name from `from` on, lowered and packed; 0 when it is longer than eight characters.
std::uint64_t lower_name(std::string_view html, std::size_t from) {
    std::uint64_t name = 0;
    for (std::size_t i = from, length = 0; i < html.size(); ++i, ++length) {
        char c = html[i];
        if (!is_alpha(c) && !(c >= '0' && c <= '9') && c != '-') break;
        if (length == 8) return 0;
        char lowered = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        name |= std::uint64_t{static_cast<unsigned char>(lowered)} << (8 * length);
    }
    return name;
}

// Calls `cut(start, end)` for each start tag that would open an element deeper than the
// limit, in order, until it returns false; passes over the balanced parts it may.
template <class Cut>
void each_cut(std::string_view in, int limit, std::span<const MarkupRange> balanced, Cut&& cut) {
    // The elements open, by packed name (longer names all alike).
    std::vector<std::uint64_t> open;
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
            std::ptrdiff_t room = limit - static_cast<std::ptrdiff_t>(open.size());
            if (static_cast<std::ptrdiff_t>(markup.size() / 7) <= room || !more_tags_than(markup, room)) {
                from = part.end;
                continue;
            }
        }
        from = at + 1;
        if (in.compare(at, 4, "<!--") == 0) {
            std::size_t close = in.find("-->", at + 4);
            if (close == std::string_view::npos) break;
            from = close + 3;
            continue;
        }
        bool closing = at + 1 < in.size() && in[at + 1] == '/';
        std::size_t name_at = at + (closing ? 2 : 1);
        if (name_at >= in.size() || !is_alpha(in[name_at])) continue;
        std::size_t end = tag_end(in, at);
        if (end == std::string_view::npos) break;
        std::uint64_t name = lower_name(in, name_at);
        if (!is_uncounted(name)) {
            if (closing) {
                // An end tag closes the nearest open element of its name and all opened inside
                // it; one that closes nothing is ignored, as the parser ignores it (a misnested
                // end tag must not make room for elements that do nest).
                auto match = std::find(open.rbegin(), open.rend(), name);
                if (match != open.rend()) {
                    auto closed = std::next(match).base();
                    // A block inside the formatting element stays open: the parser moves it out.
                    auto block = is_formatting(name) ? std::find_if(closed + 1, open.end(), is_block) : open.end();
                    open.erase(closed, block);
                }
            } else if (in[end - 2] != '/') {
                if (static_cast<std::ptrdiff_t>(open.size()) < limit) open.push_back(name);
                else if (!cut(at, end)) return;
            }
        }
        from = end;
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
