#pragma once
#include <string>
#include <string_view>

namespace scriptory {

// Appends text with &, <, > and " written as character references.
void append_html_escaped(std::string& out, std::string_view text);

}  // namespace scriptory
