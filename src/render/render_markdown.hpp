#pragma once
// Markdown to safe HTML: the one place where documents are parsed. The fragment is what the
// preview shows and what exported pages hold.
#include <string>
#include <string_view>
#include <vector>

#include "render/alerts.hpp"
#include "render/html_writer.hpp"
#include "render/image_source.hpp"
#include "render/markdown_tree.hpp"
#include "render/source_text.hpp"

namespace scriptory {

// The HTML fragment of a document. Never fails; may run on several threads at once.
std::string render_markdown(std::string_view text, const ImageMode& mode);

// The steps of render_markdown, apart for measuring and comparing them: the parsed text
// (front matter and alert markers blanked, so the lines keep their numbers), our HTML of it,
// and its sanitised form. sanitize_written_html gives exactly what sanitize_html gives after
// limit_nesting, reading the blocks without raw HTML without the HTML parser.
struct ParsedDocument {
    // The text as parsed: the caller's own text, which must outlive the document, or a mended
    // copy (broken UTF-8, NUL, front matter or alert markers blanked).
    SourceText source;
    std::vector<Alert> alerts;
    MarkdownTree tree;
};
// `text` must outlive the document.
ParsedDocument parse_document(std::string_view text);
WrittenHtml write_document(const ParsedDocument& document, RawHtml raw = RawHtml::Markup);
// The same, using the tree up as it writes (it frees each block once written).
WrittenHtml write_document(ParsedDocument&& document, RawHtml raw = RawHtml::Markup);
// Throws UnreadableHtml when the HTML parser fails on the document's raw HTML.
std::string sanitize_written_html(const WrittenHtml& written, const ImageMode& mode);

}  // namespace scriptory
