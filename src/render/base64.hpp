#pragma once
#include <string>
#include <string_view>

namespace scriptory {

// Standard base64 (A-Z, a-z, 0-9, "+", "/") with "=" padding, appended to `out`.
void append_base64(std::string& out, std::string_view bytes);

}  // namespace scriptory
