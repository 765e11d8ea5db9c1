/*
 * Builds a file dialog glob in which each ASCII letter becomes a bracketed pair of both cases.
 */
#include "commands/file_dialog.hpp"

namespace scriptory {

std::string case_insensitive_pattern(const std::string& extension) {
    if (extension == "*") return "*";
    std::string pattern = "*.";
    for (char c : extension) {
        char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        // Digits and non-ASCII bytes have no other case here and are copied: "mp3" gives
        // "*.[mM][pP]3".
        if (lower == upper) {
            pattern += c;
        } else {
            pattern += '[';
            pattern += lower;
            pattern += upper;
            pattern += ']';
        }
    }
    return pattern;
}

}  // namespace scriptory
