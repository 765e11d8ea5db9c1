/*
 * Escapes text in one pass, copying each stretch between special characters whole.
 */
#include "render/html_escape.hpp"

namespace scriptory {

void append_html_escaped(std::string& out, std::string_view text) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char* reference = nullptr;
        switch (text[i]) {
            case '&': reference = "&amp;"; break;
            case '<': reference = "&lt;"; break;
            case '>': reference = "&gt;"; break;
            case '"': reference = "&quot;"; break;
            // This continues the for loop, so plain characters only lengthen the stretch: for a<b,
            // "a" is appended at i = 1 and "b" after the loop.
            default: continue;
        }
        out.append(text.substr(start, i - start));
        out.append(reference);
        start = i + 1;
    }
    out.append(text.substr(start));
}

}  // namespace scriptory
