/*
 * Gathers gaps and replacements in a second string, so no tail is shifted at each match.
 */
#include "render/text_replace.hpp"

namespace scriptory {

void replace_all(std::string& text, std::string_view from, std::string_view to) {
    std::size_t at = text.find(from);
    if (at == std::string::npos) return;
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    for (; at != std::string::npos; at = text.find(from, start)) {
        out.append(text, start, at - start);
        out.append(to);
        // Resumes past the match, so "aa" to "b" turns "aaa" into "ba".
        start = at + from.size();
    }
    out.append(text, start, std::string::npos);
    text = std::move(out);
}

}  // namespace scriptory
