#include "render/syntax_start_table.hpp"

namespace scriptory::syntax {

StartTable::StartTable(const std::vector<const ByteSet*>& starts)
    : words_((starts.size() + 63) / 64), bits_(256 * words_) {
    for (std::size_t i = 0; i < starts.size(); ++i) {
        std::uint64_t bit = std::uint64_t{1} << (i % 64);
        for (unsigned byte = 0; byte < 256; ++byte)
            if (!starts[i] || starts[i]->has(static_cast<unsigned char>(byte))) bits_[byte * words_ + i / 64] |= bit;
    }
}

}  // namespace scriptory::syntax
