#pragma once
// Test helpers for highlighted HTML: the text it shows, and whether its spans are well formed.
#include <string>
#include <string_view>

namespace scriptory::testing {

// The text a browser would show: tags dropped and the four references the writer uses decoded.
inline std::string shown_text(std::string_view html) {
    std::string text;
    for (std::size_t i = 0; i < html.size();) {
        if (html[i] == '<') {
            i = html.find('>', i);
            i = i == std::string_view::npos ? html.size() : i + 1;
            continue;
        }
        if (html[i] == '&') {
            static constexpr std::pair<std::string_view, char> references[] = {
                {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}};
            bool decoded = false;
            for (auto [reference, c] : references) {
                if (html.substr(i, reference.size()) == reference) {
                    text += c;
                    i += reference.size();
                    decoded = true;
                    break;
                }
            }
            if (decoded) continue;
        }
        text += html[i++];
    }
    return text;
}

// Every span opened is closed, none is closed that was not opened, no span is empty, and no
// other element appears.
inline bool spans_well_formed(std::string_view html) {
    long depth = 0;
    for (std::size_t i = html.find('<'); i != std::string_view::npos; i = html.find('<', i + 1)) {
        if (html.substr(i, 7) == "</span>") {
            if (--depth < 0) return false;
        } else if (html.substr(i, 13) == "<span class=\"") {
            std::size_t end = html.find("\">", i);
            if (end == std::string_view::npos) return false;
            if (html.substr(end + 2, 7) == "</span>") return false;
            ++depth;
        } else {
            return false;
        }
    }
    return depth == 0;
}

}  // namespace scriptory::testing
