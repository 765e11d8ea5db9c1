#include "commands/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace scriptory {

namespace {

// Length of the valid sequence at `at`, or the length of its maximal invalid subpart negated.
int sequence_length(std::string_view s, std::size_t at) {
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
    std::uint8_t lead = byte(at);
    if (lead < 0x80) return 1;
    int need;
    std::uint8_t low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) need = 1;
    else if (lead == 0xE0) need = 2, low = 0xA0;
    else if (lead == 0xED) need = 2, high = 0x9F;
    else if (lead >= 0xE1 && lead <= 0xEF) need = 2;
    else if (lead == 0xF0) need = 3, low = 0x90;
    else if (lead == 0xF4) need = 3, high = 0x8F;
    else if (lead >= 0xF1 && lead <= 0xF3) need = 3;
    else return -1;
    for (int k = 1; k <= need; ++k) {
        std::size_t i = at + static_cast<std::size_t>(k);
        if (i >= s.size()) return -k;
        std::uint8_t b = byte(i);
        std::uint8_t lo = k == 1 ? low : 0x80, hi = k == 1 ? high : 0xBF;
        if (b < lo || b > hi) return -k;
    }
    return need + 1;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        // Documents are mostly ASCII: skip it eight bytes at a time.
        while (at + 8 <= bytes.size()) {
            std::uint64_t word;
            std::memcpy(&word, bytes.data() + at, 8);
            if (word & 0x8080808080808080ull) break;
            at += 8;
        }
        if (at >= bytes.size()) break;
        int n = sequence_length(bytes, at);
        if (n < 0) return false;
        at += static_cast<std::size_t>(n);
    }
    return true;
}

std::string lossy_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        int n = sequence_length(bytes, at);
        if (n > 0) {
            out.append(bytes.substr(at, static_cast<std::size_t>(n)));
            at += static_cast<std::size_t>(n);
        } else {
            out.append("\xEF\xBF\xBD");
            at += static_cast<std::size_t>(-n);
        }
    }
    return out;
}

namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

bool continues(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// How many bytes of `marks` (each 0x80 or 0) are set. A multiplication adds the bytes up: the
// machine the program is built for need not have a population count instruction.
std::size_t marked_bytes(std::uint64_t marks) {
    return static_cast<std::size_t>(((marks >> 7) * 0x0101010101010101ull) >> 56);
}

// Eight bytes of plain ASCII at `at`: eight code units, skipped at once (most of a document).
bool ascii_word(std::string_view text, std::size_t at) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, 8);
    return (word & kHighBits) == 0;
}

std::size_t lead_length(unsigned char lead) {
    return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

}  // namespace

// Eight bytes at a time: a byte 10xxxxxx continues a sequence, a byte 11110xxx starts a
// four-byte one.
std::size_t utf16_units(std::string_view bytes) {
    std::size_t units = 0;
    std::size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + at, 8);
        std::uint64_t continuing = word & ~(word << 1) & kHighBits;
        std::uint64_t four = word & (word << 1) & (word << 2) & (word << 3) & kHighBits;
        units += 8 - marked_bytes(continuing) + marked_bytes(four);
    }
    for (unsigned char byte : bytes.substr(at)) units += !continues(byte) + (byte >= 0xF0);
    return units;
}

std::optional<std::size_t> bytes_of_utf16_units(std::string_view text, std::uint64_t units) {
    std::size_t at = 0;
    while (units > 0) {
        if (units >= 8 && at + 8 <= text.size() && ascii_word(text, at)) {
            at += 8;
            units -= 8;
            continue;
        }
        if (at >= text.size()) return std::nullopt;
        std::size_t length = lead_length(static_cast<unsigned char>(text[at]));
        std::uint64_t counted = length == 4 ? 2 : 1;
        if (counted > units || at + length > text.size()) return std::nullopt;
        units -= counted;
        at += length;
    }
    return at;
}

std::optional<std::size_t> bytes_of_last_utf16_units(std::string_view text, std::uint64_t units) {
    std::size_t end = text.size();
    while (units > 0) {
        if (units >= 8 && end >= 8 && ascii_word(text, end - 8)) {
            end -= 8;
            units -= 8;
            continue;
        }
        // Back over the continuation bytes to the sequence's lead, which must say that length.
        std::size_t start = end;
        do {
            if (start == 0 || end - start == 4) return std::nullopt;
            start--;
        } while (continues(static_cast<unsigned char>(text[start])));
        std::size_t length = end - start;
        if (lead_length(static_cast<unsigned char>(text[start])) != length) return std::nullopt;
        std::uint64_t counted = length == 4 ? 2 : 1;
        if (counted > units) return std::nullopt;
        units -= counted;
        end = start;
    }
    return text.size() - end;
}

}  // namespace scriptory
