#pragma once
// Markdown to safe HTML: the one place where documents are parsed. The fragment is what the
// preview shows and what exported pages hold.
#include <string>
#include <string_view>

#include "render/image_source.hpp"

namespace scriptory {

// The HTML fragment of a document. Never fails; may run on several threads at once.
std::string render_markdown(std::string_view text, const ImageMode& mode);

}  // namespace scriptory
