#pragma once
// Edits of the writer's markup made before the HTML parser sees it (bounds on what raw HTML
// may make the parser do), with the segments and the clean code kept in step.
#include <string>
#include <vector>

#include "render/html_writer.hpp"

namespace scriptory {

// The bytes [begin, end) of the markup become `text`; begin == end inserts it.
struct MarkupReplacement {
    std::size_t begin, end;
    std::string text;
};

// Applies `replacements` (in order, none overlapping another). A segment that one of them
// reaches, or that a replaced tag runs into, is read as raw HTML from then on: what the writer
// settled is no longer what it holds. Clean code moves with the bytes before it and stops being
// clean where a replacement covers some of it.
void replace_markup(WrittenHtml& written, const std::vector<MarkupReplacement>& replacements);

}  // namespace scriptory
