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

class RenderMemo;
struct PreviousRender;
struct ParserWindow;

// The HTML fragment of a document. Never fails; may run on several threads at once.
std::string render_markdown(std::string_view text, const ImageMode& mode);
// The same fragment, taking over the blocks that the last render kept in `memo` left as they
// were, and keeping this render's there for the next.
std::string render_markdown(std::string_view text, const ImageMode& mode, RenderMemo& memo);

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
    std::string references;  // the link reference definitions the links were resolved with
};
// `text` must outlive the document.
ParsedDocument parse_document(std::string_view text);
WrittenHtml write_document(const ParsedDocument& document, RawHtml raw = RawHtml::Markup);
// The same, using the tree up as it writes (it frees each block once written); with `reuse` as
// write_document_html takes it. `bounded`: set when bounding attributes changed the markup.
WrittenHtml write_document(ParsedDocument&& document, RawHtml raw = RawHtml::Markup, BlockReuse* reuse = nullptr,
                           bool* bounded = nullptr);

inline constexpr std::size_t kNoOrigin = static_cast<std::size_t>(-1);

// What the sanitiser may take over from the last render, and what it tells the next one.
struct SanitiserReuse {
    const PreviousRender* previous = nullptr;
    std::vector<std::size_t> origins;  // by segment: the segment of `previous` it came from, or kNoOrigin
    std::vector<MarkupRange> alone;    // filled: by segment, the output read from it alone (else empty)
    std::vector<ParserWindow> windows;  // filled: the windows read through the HTML parser
};

// Throws UnreadableHtml when the HTML parser fails on the document's raw HTML.
std::string sanitize_written_html(const WrittenHtml& written, const ImageMode& mode, SanitiserReuse* reuse = nullptr);

}  // namespace scriptory
