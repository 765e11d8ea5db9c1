#pragma once
// Markdown to safe HTML: the one place where documents are parsed. The fragment is what the
// preview shows and what exported pages hold.
#include <string>
#include <string_view>
#include <vector>

#include "render/alerts.hpp"
#include "render/image_source.hpp"
#include "render/markdown_tree.hpp"

namespace scriptory {

// The HTML fragment of a document. Never fails; may run on several threads at once.
std::string render_markdown(std::string_view text, const ImageMode& mode);

// The steps of render_markdown, apart for measuring them: the parsed text (front matter and
// alert markers blanked, so the lines keep their numbers), and our HTML of it before the
// sanitiser (limit_nesting, then sanitize_html) cleans it.
struct ParsedDocument {
    std::string source;
    std::vector<Alert> alerts;
    MarkdownTree tree;
};
ParsedDocument parse_document(std::string_view text);
std::string write_document(const ParsedDocument& document);

}  // namespace scriptory
