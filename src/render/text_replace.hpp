#pragma once
#include <string>
#include <string_view>

namespace scriptory {

// Replaces every occurrence of `from` (not empty) by `to`, in one pass.
void replace_all(std::string& text, std::string_view from, std::string_view to);

}  // namespace scriptory
