#pragma once
// UTF-8 of a code point.
#include <cstdint>
#include <string>

namespace scriptory::syntax {

// Appends the UTF-8 bytes of `c` (at most 0x10FFFF, not a surrogate).
void append_utf8(std::string& out, std::uint32_t c);

}  // namespace scriptory::syntax
