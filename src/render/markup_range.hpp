#pragma once
#include <cstddef>
#include <cstdint>

namespace scriptory {

// A part of some markup, by byte offsets.
struct MarkupRange {
    std::size_t begin = 0, end = 0;
};

// A part of our own markup that its sanitised form would change: a start tag whose attributes
// the sanitiser rewrites (ids, links, image sources), or the inside of a code element. Offsets
// from the beginning of its block's markup, kept small as there may be millions of them.
struct UnsettledPart {
    std::uint32_t begin = 0, end = 0;
    bool code = false;
};

}  // namespace scriptory
