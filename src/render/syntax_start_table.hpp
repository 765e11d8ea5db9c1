#pragma once
// For the patterns of one context, in the order a search tries them: by byte, the patterns whose
// match may begin with that byte, as bits. A search then looks at a position only with the few
// patterns that can start there instead of asking every pattern of the context.
#include <cstddef>
#include <array>
#include <cstdint>
#include <vector>

#include "render/syntax_first_bytes.hpp"

namespace scriptory::syntax {

class StartTable {
public:
    StartTable() = default;
    // `starts[i]`: the bytes pattern i may begin with; nothing for a pattern that may begin
    // with any byte (or match empty). At most `max_patterns` of them.
    explicit StartTable(const std::vector<const ByteSet*>& starts);
    static constexpr std::size_t max_patterns = 64 * 64;

    std::size_t words() const { return words_; }
    // The patterns that may begin with `byte`, `words()` words of bits, pattern i at bit i % 64
    // of word i / 64.
    const std::uint64_t* row(unsigned char byte) const { return bits_.data() + byte * words_; }
    // Which words of that row hold any bit, word i at bit i: most rows of a long list are empty
    // but for a few words.
    std::uint64_t filled_words(unsigned char byte) const { return filled_[byte]; }

private:
    std::size_t words_ = 0;
    std::vector<std::uint64_t> bits_;
    std::array<std::uint64_t, 256> filled_{};
};

}  // namespace scriptory::syntax
