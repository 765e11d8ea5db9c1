#include "render/html_tag_reader.hpp"

#include <algorithm>
#include <array>

namespace scriptory {

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ascii_lower(c);
    return out;
}

bool equals_ascii_lower(std::string_view text, std::string_view lower_name) {
    if (text.size() != lower_name.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (ascii_lower(text[i]) != lower_name[i]) return false;
    }
    return true;
}

bool is_tag_named(std::string_view html, std::size_t name_begin, std::string_view lower_name) {
    std::size_t after = name_begin + lower_name.size();
    if (after >= html.size() || !equals_ascii_lower(html.substr(name_begin, lower_name.size()), lower_name)) return false;
    return is_html_space(html[after]) || html[after] == '/' || html[after] == '>';
}

void read_tag(std::string_view html, std::size_t name_begin, Tag& tag) {
    tag.attributes.clear();
    tag.self_closing = false;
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
        if (j < n && html[j] == '=') {
            i = j + 1;
            while (i < n && is_html_space(html[i])) ++i;
            if (i >= n) return;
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

bool holds_text(std::string_view name) {
    static constexpr auto kNames = std::to_array<std::string_view>(
        {"script", "style", "xmp", "iframe", "noembed", "noframes", "noscript", "textarea", "title"});
    return std::any_of(kNames.begin(), kNames.end(), [&](std::string_view known) { return equals_ascii_lower(name, known); });
}

std::size_t text_end(std::string_view html, std::size_t from, std::string_view name) {
    std::string lowered = lower_ascii(name);
    for (std::size_t at = html.find("</", from); at != std::string_view::npos; at = html.find("</", at + 2)) {
        if (is_tag_named(html, at + 2, lowered)) return at;
    }
    return html.size();
}

std::size_t past(std::string_view html, std::size_t from, std::string_view terminator) {
    std::size_t at = html.find(terminator, from);
    return at == std::string_view::npos ? html.size() : at + terminator.size();
}

}  // namespace scriptory
