/*
 * Turns each pattern's byte set into per-byte rows of pattern bits, with a mask of each row's
 * nonzero words.
 */
#include "render/syntax_start_table.hpp"

#include <stdexcept>

namespace scriptory::syntax {

StartTable::StartTable(const std::vector<const ByteSet*>& starts)
    : words_((starts.size() + 63) / 64), bits_(256 * words_) {
    // A 65th word would push the shift by i / 64 below past filled_'s 64 bits.
    if (starts.size() > max_patterns) throw std::length_error("too many patterns for a start table");
    for (std::size_t i = 0; i < starts.size(); ++i) {
        std::uint64_t bit = std::uint64_t{1} << (i % 64);
        for (unsigned byte = 0; byte < 256; ++byte) {
            if (starts[i] && !starts[i]->has(static_cast<unsigned char>(byte))) continue;
            // Pattern 70 sets bit 6 of the row's word 1.
            bits_[byte * words_ + i / 64] |= bit;
            filled_[byte] |= std::uint64_t{1} << (i / 64);
        }
    }
}

}  // namespace scriptory::syntax
