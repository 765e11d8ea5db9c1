/*
 * Reads tags, raw text and comments straight from HTML by position, without building a tree.
 * read_tag records offsets and no text, so a Tag has meaning only beside the same HTML, from which
 * attribute_value later takes a value. text_end, past and comment_end tell where to go on after
 * raw text or a comment, and give the end of the HTML when nothing closes it.
 */
#include "render/html_tag_reader.hpp"

#include <algorithm>
#include <array>

namespace scriptory {

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ascii_lower(c);
    return out;
}

// Only text is lowered, so a capital in lower_name would never match.
bool equals_ascii_lower(std::string_view text, std::string_view lower_name) {
    if (text.size() != lower_name.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (ascii_lower(text[i]) != lower_name[i]) return false;
    }
    return true;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    }
    return true;
}

bool is_tag_named(std::string_view html, std::size_t name_begin, std::string_view lower_name) {
    std::size_t after = name_begin + lower_name.size();
    // The length is tested first, which keeps substr in range; a name that reaches the end of the
    // HTML is no match, since nothing ends it.
    if (after >= html.size() || !equals_ascii_lower(html.substr(name_begin, lower_name.size()), lower_name)) return false;
    return is_html_space(html[after]) || html[after] == '/' || html[after] == '>';
}

void read_tag(std::string_view html, std::size_t name_begin, Tag& tag) {
    // Each field is set anew, so one Tag can serve many calls and keep its vector's memory.
    tag.attributes.clear();
    tag.self_closing = false;
    // Stays npos when the HTML runs out inside the tag; the attributes completed before that
    // remain.
    tag.end = std::string_view::npos;
    tag.name_begin = name_begin;
    std::size_t i = name_begin, n = html.size();
    while (i < n && !is_html_space(html[i]) && html[i] != '/' && html[i] != '>') ++i;
    tag.name_end = i;
    while (true) {
        while (i < n && is_html_space(html[i])) ++i;
        if (i >= n) return;
        if (html[i] == '/') {
            if (i + 1 < n && html[i + 1] == '>') {
                tag.self_closing = true;
                tag.end = i + 2;
                return;
            }
            ++i;
            continue;
        }
        if (html[i] == '>') {
            tag.end = i + 1;
            return;
        }
        std::size_t begin = i++;  // a name may begin with "="
        while (i < n && !is_html_space(html[i]) && html[i] != '/' && html[i] != '>' && html[i] != '=') ++i;
        std::size_t name_end = i;
        std::size_t j = i;
        while (j < n && is_html_space(html[j])) ++j;
        // i stays at the end of the name while j looks ahead, so an attribute without = gets an
        // end equal to name_end, which attribute_value reads as no value.
        if (j < n && html[j] == '=') {
            i = j + 1;
            while (i < n && is_html_space(html[i])) ++i;
            if (i >= n) return;
            // An unquoted value stops at white space or > but not at a slash: src=a/> has the
            // value a/ and is not self-closing.
            if (html[i] == '"' || html[i] == '\'') {
                std::size_t close = html.find(html[i], i + 1);
                if (close == std::string_view::npos) return;
                i = close + 1;
            } else if (html[i] != '>') {
                while (i < n && !is_html_space(html[i]) && html[i] != '>') ++i;
            }
        }
        tag.attributes.push_back({begin, name_end, i});
    }
}

std::string_view attribute_value(std::string_view html, const AttributeSpan& attribute) {
    // Starts at name_end because the name itself may begin with =. For a = "x" at 0 the span is 0,
    // 1, 7: the = is found at 2, the quote at 4, and x is left.
    std::size_t at = attribute.name_end;
    while (at < attribute.end && html[at] != '=') ++at;
    if (at == attribute.end) return {};
    ++at;
    while (at < attribute.end && is_html_space(html[at])) ++at;
    std::string_view value = html.substr(at, attribute.end - at);
    if (!value.empty() && (value[0] == '"' || value[0] == '\'')) value = value.substr(1, value.size() - 2);
    return value;
}

bool holds_text(std::string_view name) {
    static constexpr auto kNames = std::to_array<std::string_view>(
        {"script", "style", "xmp", "iframe", "noembed", "noframes", "noscript", "textarea", "title"});
    return std::any_of(kNames.begin(), kNames.end(), [&](std::string_view known) { return equals_ascii_lower(name, known); });
}

std::size_t text_end(std::string_view html, std::size_t from, std::string_view name) {
    for (std::size_t at = html.find("</", from); at != std::string_view::npos; at = html.find("</", at + 2)) {
        // What follows the name counts too: for title, an end tag named titles does not end the
        // text.
        std::size_t after = at + 2 + name.size();
        if (after < html.size() && equals_ignoring_ascii_case(html.substr(at + 2, name.size()), name) &&
            (is_html_space(html[after]) || html[after] == '/' || html[after] == '>'))
            return at;
    }
    return html.size();
}

std::size_t past(std::string_view html, std::size_t from, std::string_view terminator) {
    std::size_t at = html.find(terminator, from);
    return at == std::string_view::npos ? html.size() : at + terminator.size();
}

std::size_t comment_end(std::string_view html, std::size_t open) {
    if (html.compare(open + 4, 1, ">") == 0) return open + 5;
    if (html.compare(open + 4, 2, "->") == 0) return open + 6;
    // Steps by one dash, not two: in a---> the pair at 1 is followed by a dash, but the pair at 2
    // by >, which ends the comment.
    for (std::size_t dash = html.find("--", open + 4); dash != std::string_view::npos; dash = html.find("--", dash + 1)) {
        if (html.compare(dash + 2, 1, ">") == 0) return dash + 3;
        if (html.compare(dash + 2, 2, "!>") == 0) return dash + 4;
    }
    return html.size();
}

}  // namespace scriptory
