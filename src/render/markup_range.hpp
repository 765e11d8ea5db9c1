#pragma once
#include <cstddef>

namespace scriptory {

// A part of some markup, by byte offsets.
struct MarkupRange {
    std::size_t begin = 0, end = 0;
};

}  // namespace scriptory
