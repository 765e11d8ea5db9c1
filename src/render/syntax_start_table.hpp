#pragma once
// For the patterns of one context, in the order a search tries them: by byte, the patterns whose
// match may begin with that byte, as bits. A search then looks at a position only with the few
// patterns that can start there instead of asking every pattern of the context.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/syntax_first_bytes.hpp"

namespace scriptory::syntax {

class StartTable {
public:
    StartTable() = default;
    // `starts[i]`: the bytes pattern i may begin with; nothing for a pattern that may begin
    // with any byte (or match empty).
    explicit StartTable(const std::vector<const ByteSet*>& starts);

    std::size_t words() const { return words_; }
    // The patterns that may begin with `byte`, `words()` words of bits, pattern i at bit i % 64
    // of word i / 64.
    const std::uint64_t* row(unsigned char byte) const { return bits_.data() + byte * words_; }

private:
    std::size_t words_ = 0;
    std::vector<std::uint64_t> bits_;
};

}  // namespace scriptory::syntax
