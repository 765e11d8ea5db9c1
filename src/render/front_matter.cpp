/*
 * Looks for the closing line first and only then overwrites bytes in place, so text without one
 * stays untouched and no byte changes its offset.
 */
#include "render/front_matter.hpp"

#include <string_view>

namespace scriptory {

namespace {

// Length of the line break at `at` (0 when there is none).
std::size_t line_break_length(std::string_view text, std::size_t at) {
    if (at >= text.size()) return 0;
    // A "\r\n" pair counts as one break, a lone "\r" as a break too.
    if (text[at] == '\r') return at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
    return text[at] == '\n' ? 1 : 0;
}

}  // namespace

void blank_front_matter(std::string& text) {
    std::string_view view = text;
    std::size_t start = view.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    if (view.substr(start, 3) != "---") return;
    std::size_t first_break = line_break_length(view, start + 3);
    if (first_break == 0) return;
    std::size_t line = start + 3 + first_break;
    while (line < view.size()) {
        std::size_t end = view.find_first_of("\r\n", line);
        if (end == std::string_view::npos) end = view.size();
        if (view.substr(line, end - line) == "---") {
            // Starts after any byte-order mark, which is kept.
            for (std::size_t i = start; i < end; ++i) {
                if (text[i] != '\n' && text[i] != '\r') text[i] = ' ';
            }
            return;
        }
        // At the end of the text the break length is 0, so `line` reaches the size and the loop
        // ends.
        line = end + line_break_length(view, end);
    }
}

}  // namespace scriptory
