#pragma once
// English alert titles become Russian, wherever that exact title paragraph stands in our
// HTML: the alerts' own titles and raw HTML that is exactly such a paragraph.
#include <string>

namespace scriptory {

void translate_alert_titles(std::string& html);

}  // namespace scriptory
