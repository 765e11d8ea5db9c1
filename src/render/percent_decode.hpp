#pragma once
#include <string>
#include <string_view>

namespace scriptory {

// "%XX" becomes its byte; a "%" not followed by two hex digits stays as written.
std::string percent_decode(std::string_view text);

}  // namespace scriptory
