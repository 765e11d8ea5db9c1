#pragma once
#include <string>
#include <string_view>

namespace scriptory {

// The Unicode default lower-case mapping (full, not only ASCII) of a UTF-8 text; the text
// unchanged when it cannot be mapped.
std::string unicode_lower(std::string_view text);

}  // namespace scriptory
