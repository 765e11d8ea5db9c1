#pragma once
// The content hash that tells whether a file on disk still holds a given text.
#include <string>
#include <string_view>

namespace scriptory {

// FNV-1a 64 over the text's bytes as 16 lower-case hexadecimal digits.
std::string fnv1a_hex(std::string_view text);

}  // namespace scriptory
