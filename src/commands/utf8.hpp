#pragma once
#include <string>
#include <string_view>

namespace scriptory {

bool is_valid_utf8(std::string_view bytes);

// The text with every invalid sequence replaced by U+FFFD (one per maximal invalid subpart).
std::string lossy_utf8(std::string_view bytes);

}  // namespace scriptory
