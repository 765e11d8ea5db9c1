#include "render/nesting_limit.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>
#include "render/html_element_kinds.hpp"
#include "render/html_tag_reader.hpp"
#include "render/open_elements.hpp"
#include "render/packed_name.hpp"
#include "render/raw_text_end.hpp"

namespace scriptory {

namespace {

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

// The attributes of a formatting element as the parser compares them to tell alike ones: by
// name in lower case (the first of a name only) and value, in any order.
std::string identity_of(std::string_view html, const Tag& tag) {
    if (tag.attributes.empty()) return {};
    std::vector<std::pair<std::string, std::string_view>> attributes;
    for (const AttributeSpan& attribute : tag.attributes) {
        std::string name = lower_ascii(html.substr(attribute.begin, attribute.name_end - attribute.begin));
        if (std::none_of(attributes.begin(), attributes.end(), [&](const auto& a) { return a.first == name; }))
            attributes.emplace_back(std::move(name), attribute_value(html, attribute));
    }
    std::sort(attributes.begin(), attributes.end());
    std::string identity;
    for (const auto& [name, value] : attributes) {
        identity.append(name).push_back('=');
        identity.append(value).push_back('\0');
    }
    return identity;
}

// The value of the first attribute of that name, in lower case; empty when there is none.
std::string first_value(std::string_view html, const Tag& tag, std::string_view lower_name) {
    for (const AttributeSpan& attribute : tag.attributes) {
        if (equals_ascii_lower(html.substr(attribute.begin, attribute.name_end - attribute.begin), lower_name))
            return lower_ascii(attribute_value(html, attribute));
    }
    return {};
}

void read_start_tag(std::string_view html, const Tag& tag, std::string_view name, StartTag& start) {
    start.tag = html_tag_of(name);
    start.name = name;
    start.self_closing = tag.self_closing;
    start.html_encoding = false;
    start.hidden_input = false;
    start.identity.clear();
    if (start.tag == GUMBO_TAG_ANNOTATION_XML) {
        std::string encoding = first_value(html, tag, "encoding");
        start.html_encoding = encoding == "text/html" || encoding == "application/xhtml+xml";
    } else if (start.tag == GUMBO_TAG_INPUT) {
        start.hidden_input = first_value(html, tag, "type") == "hidden";
    } else if (kFormattingTags.has(start.tag)) {
        start.identity = identity_of(html, tag);
    }
}

// The parser's tag of the first start tag of markup, when it begins with one.
GumboTag first_tag(std::string_view markup) {
    if (markup.size() < 2 || markup[0] != '<' || !is_ascii_alpha(markup[1])) return GUMBO_TAG_UNKNOWN;
    std::size_t end = 1;
    while (end < markup.size() && (is_ascii_alpha(markup[end]) || (markup[end] >= '1' && markup[end] <= '6'))) ++end;
    return html_tag_of(markup.substr(1, end - 1));
}

// Calls `cut(start, end)` for each start tag that would open an element deeper than the
// limit, in order, until it returns false; passes over the balanced parts it may.
template <class Cut>
void each_cut(std::string_view in, int limit, std::span<const MarkupRange> balanced, Cut&& cut) {
    OpenElements open;
    Tag tag;
    StartTag start;
    std::size_t next_balanced = 0;
    auto full = [&] { return static_cast<std::ptrdiff_t>(open.depth()) >= limit; };
    for (std::size_t from = 0;;) {
        std::size_t at = std::min(in.find('<', from), in.size());
        if (at > from) open.text(in.substr(from, at - from));
        if (at == in.size()) break;
        // A part the reading is already inside (a tag ran into it) is read as it comes.
        while (next_balanced < balanced.size() && balanced[next_balanced].begin < from) ++next_balanced;
        if (next_balanced < balanced.size() && balanced[next_balanced].begin <= at) {
            const MarkupRange& part = balanced[next_balanced++];
            // Each element it opens closes within it: a start tag and its end tag are seven bytes
            // at least ("<b></b>"), and each begins with a "<".
            std::string_view markup = in.substr(part.begin, part.end - part.begin);
            // Its first tag, a block's, closes a p open around it, unless the limit leaves that
            // tag out.
            if (!full()) open.close_paragraph_before(first_tag(markup));
            std::ptrdiff_t room = limit - static_cast<std::ptrdiff_t>(open.depth());
            bool fits = static_cast<std::ptrdiff_t>(markup.size() / 7) <= room || !more_tags_than(markup, room);
            if (fits && open.unchanged_by_balanced()) {
                open.passed_over();
                from = part.end;
                continue;
            }
        }
        from = at + 1;
        if (at + 1 >= in.size()) {
            open.text(in.substr(at));
            break;
        }
        char next = in[at + 1];
        if (in.compare(at, 4, "<!--") == 0) {
            open.markup();
            from = comment_end(in, at);
            continue;
        }
        if (open.reads_cdata() && in.compare(at, 9, "<![CDATA[") == 0) {
            open.markup();
            from = past(in, at + 9, "]]>");
            continue;
        }
        bool closing = next == '/';
        std::size_t name_at = at + (closing ? 2 : 1);
        if (closing && name_at < in.size() && in[name_at] == '>') {
            from = name_at + 1;  // "</>" is nothing at all
            continue;
        }
        if (next == '!' || next == '?' || (closing && name_at < in.size() && !is_ascii_alpha(in[name_at]))) {
            // A bogus comment, up to the next ">".
            open.markup();
            from = past(in, at + 2, ">");
            continue;
        }
        if (name_at >= in.size() || !is_ascii_alpha(in[name_at])) {
            open.text(in.substr(at, name_at - at));
            from = name_at;
            continue;
        }
        read_tag(in, name_at, tag);
        if (tag.end == std::string_view::npos) break;
        from = tag.end;
        std::string_view name = in.substr(name_at, tag.name_end - name_at);
        if (closing) {
            open.end_tag(html_tag_of(name), name);
            continue;
        }
        read_start_tag(in, tag, name, start);
        if (full() && open.may_open_counted(start)) {
            if (!cut(at, tag.end)) return;
            continue;
        }
        TextState state = open.start_tag(start);
        if (state == TextState::Plaintext) break;
        if (state != TextState::Tags) from = raw_text_end(in, tag.end, name, state == TextState::ScriptData);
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
    bool cut_any = false;
    each_cut(in, limit, balanced, [&](std::size_t start, std::size_t end) {
        if (!cut_any) out.reserve(in.size());
        cut_any = true;
        // A "<" just before the tag left out is text; it stays text, and no tag begins there.
        if (start > copied && in[start - 1] == '<') {
            out.append(in.substr(copied, start - 1 - copied));
            out.append("&lt;");
        } else {
            out.append(in.substr(copied, start - copied));
        }
        copied = end;
        return true;
    });
    if (!cut_any) return std::nullopt;
    out.append(in.substr(copied));
    return out;
}

std::string limit_nesting(std::string html, int limit) {
    std::optional<std::string> limited = limited_nesting(html, {}, limit);
    return limited ? std::move(*limited) : std::move(html);
}

}  // namespace scriptory
