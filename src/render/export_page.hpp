#pragma once
// The standalone page an export writes: a fixed template around the rendered fragment, with the
// document stylesheet copied in, so the page looks the same in any browser, offline.
#include <string>
#include <string_view>

namespace scriptory {

// The template filled in: the title HTML-escaped, the stylesheet and the fragment as given.
std::string export_page(std::string_view title, std::string_view stylesheet,
                        std::string_view fragment);

}  // namespace scriptory
