#pragma once
#include <string_view>

namespace scriptory {

// The language token of a code block: the language word up to its first ",", with Unicode
// white space trimmed at both ends ("python,linenos" gives "python").
std::string_view language_token(std::string_view language);

}  // namespace scriptory
