#pragma once
// The document stylesheet as the program carries it for exported pages: the bytes of the page's
// "markdown.css", embedded when the program is built.
#include <string_view>

namespace scriptory {

std::string_view export_stylesheet();

}  // namespace scriptory
