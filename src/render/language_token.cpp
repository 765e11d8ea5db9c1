/*
 * Takes the part of a code block's language string before the first comma and trims it by moving
 * two offsets inward, one from each end. Both loops step by decoded UTF-8 characters rather than
 * bytes, since many of the spaces take several bytes. The result is a view into the caller's text,
 * which must outlive it.
 */
#include "render/language_token.hpp"

#include <cstdint>

namespace scriptory {

namespace {

bool is_unicode_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// Decodes the character starting at `at`; invalid bytes decode as themselves (never spaces).
char32_t decode_at(std::string_view text, std::size_t at, std::size_t& length) {
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    std::uint8_t lead = byte(at);
    std::size_t need = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (need <= 1 || at + need > text.size()) {
        length = 1;
        return lead < 0x80 ? lead : 0xFFFD;
    }
    // Keeps the lead byte's payload bits: for E3 80 80 the mask is 0x0F, giving 3, which the loop
    // turns into 0x3000.
    char32_t c = lead & (0x7F >> need);
    for (std::size_t i = 1; i < need; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            length = 1;
            return 0xFFFD;
        }
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    length = need;
    return c;
}

// The start of the character that ends just before `end`.
std::size_t previous_start(std::string_view text, std::size_t end) {
    // Needs `end` above zero, or the subtraction wraps.
    std::size_t at = end - 1;
    while (at > 0 && end - at < 4 && (static_cast<std::uint8_t>(text[at]) & 0xC0) == 0x80) --at;
    return at;
}

}  // namespace

std::string_view language_token(std::string_view language) {
    std::string_view token = language.substr(0, language.find(','));
    std::size_t begin = 0;
    while (begin < token.size()) {
        std::size_t length = 1;
        if (!is_unicode_space(decode_at(token, begin, length))) break;
        begin += length;
    }
    std::size_t end = token.size();
    while (end > begin) {
        std::size_t start = previous_start(token, end);
        std::size_t length = 1;
        char32_t c = decode_at(token, start, length);
        // Decoding forward must land exactly on `end`; otherwise the last bytes are no whole
        // character and trimming stops.
        if (start + length != end || !is_unicode_space(c)) break;
        end = start;
    }
    return token.substr(begin, end - begin);
}

}  // namespace scriptory
