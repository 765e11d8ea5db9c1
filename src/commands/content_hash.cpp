/*
 * Renders the hash state as fixed-width text and wraps the whole hashing of a string in one call.
 */
#include "commands/content_hash.hpp"

namespace scriptory {

std::string Fnv1a::hex() const {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex(16, '0');
    std::uint64_t value = value_;
    // Fills from the right, lowest four bits first, so leading zeros stay: 0x1f gives fourteen
    // zeros and then 1f.
    for (int i = 15; i >= 0; --i, value >>= 4) hex[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
    return hex;
}

std::string fnv1a_hex(std::string_view text) {
    Fnv1a hash;
    hash.add(text);
    return hash.hex();
}

}  // namespace scriptory
