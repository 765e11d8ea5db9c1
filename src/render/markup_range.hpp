#pragma once
#include <cstddef>

namespace scriptory {

// A part of some markup, by byte offsets.
struct MarkupRange {
    std::size_t begin = 0, end = 0;
};

// A part of our own markup that its sanitised form would change: a start tag whose attributes
// the sanitiser rewrites (ids, links, image sources), or the inside of a code element.
struct UnsettledPart {
    MarkupRange range;
    bool code = false;
};

}  // namespace scriptory
