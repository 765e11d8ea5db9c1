#pragma once
// Where a match and its groups lie in a line.
#include <cstddef>
#include <vector>

namespace scriptory::syntax {

// Byte offsets of a match and its groups; a group that took no part is {npos, npos}.
struct Span {
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    std::size_t start = npos;
    std::size_t end = npos;
    bool matched() const { return start != npos; }
};
using Groups = std::vector<Span>;

}  // namespace scriptory::syntax
