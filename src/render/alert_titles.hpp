#pragma once
// English alert titles become Russian, wherever that exact title paragraph stands in our
// HTML from `from` on: the alerts' own titles and raw HTML that is exactly such a paragraph.
#include <cstddef>
#include <string>

namespace scriptory {

void translate_alert_titles(std::string& html, std::size_t from);

}  // namespace scriptory
