#pragma once
// Markdown to safe HTML: the one place where documents are parsed. The fragment is what the
// preview shows and what exported pages hold.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "render/alerts.hpp"
#include "render/html_writer.hpp"
#include "render/image_source.hpp"
#include "render/markdown_tree.hpp"
#include "render/source_text.hpp"
#include "render/writer_pieces.hpp"

namespace scriptory {

class RenderMemo;
struct PreviousRender;
struct ParserWindow;

// Markup from which the sanitiser shares its work out in pieces of about this many bytes.
inline constexpr std::size_t kSanitiserPieceBytes = 16 * 1024;

// The HTML fragment of a document. Never fails; may run on several threads at once.
std::string render_markdown(std::string_view text, const ImageMode& mode);
// How a render shares its work out: its writer in pieces of about `writer` bytes of text, its
// sanitiser in pieces of about `sanitiser` bytes of markup (0: in one pass).
struct RenderPieces {
    std::size_t writer = kWriterPieceBytes;
    std::size_t sanitiser = kSanitiserPieceBytes;
};

// Texts shorter than this are rendered in one pass: waking the helpers and handing the pieces
// over, and the sanitiser reading again where a piece began inside raw HTML, cost a document
// of a few pieces more than the threads give it.
inline constexpr std::size_t kSharedWorkFromBytes = 256 * 1024;
// How the program shares out the render of a text of `text_size` bytes.
RenderPieces pieces_for(std::size_t text_size);

// The same fragment, taking over the blocks that the last render kept in `memo` left as they
// were, and keeping this render's there for the next; in pieces as pieces_for gives, or in
// `pieces`.
std::string render_markdown(std::string_view text, const ImageMode& mode, RenderMemo& memo);
std::string render_markdown(std::string_view text, const ImageMode& mode, RenderMemo& memo, RenderPieces pieces);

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
// Written in pieces of about `piece_bytes` of text on several threads (0: in one pass), with
// exactly the markup of one pass.
WrittenHtml write_document(const ParsedDocument& document, RawHtml raw = RawHtml::Markup,
                           std::size_t piece_bytes = kWriterPieceBytes);
// The same, using the tree up as it writes (it frees each block once written); with `reuse` as
// write_document_html takes it. `bounded`: set when bounding attributes changed the markup.
WrittenHtml write_document(ParsedDocument&& document, RawHtml raw = RawHtml::Markup, BlockReuse* reuse = nullptr,
                           bool* bounded = nullptr, std::size_t piece_bytes = kWriterPieceBytes);

inline constexpr std::size_t kNoOrigin = static_cast<std::size_t>(-1);

// What the sanitiser may take over from the last render, and what it tells the next one.
struct SanitiserReuse {
    const PreviousRender* previous = nullptr;
    std::span<const std::size_t> origins;  // by segment: the segment of `previous` it came from, or kNoOrigin
    std::vector<MarkupRange> alone;    // filled: by segment from `alone_from` on, the output read from it alone (else empty)
    std::vector<ParserWindow> windows;  // filled: the windows read through the HTML parser
    std::size_t alone_from = 0;

    void set_alone(std::size_t segment, MarkupRange range) {
        std::size_t at = segment - alone_from;
        if (at >= alone.size()) alone.resize(at + 1);
        alone[at] = range;
    }
};


// Throws UnreadableHtml when the HTML parser fails on the document's raw HTML. The markup is read
// in pieces of about `piece_bytes` on several threads, with exactly the result of one pass; 0
// reads it in one pass on the calling thread.
std::string sanitize_written_html(const WrittenHtml& written, const ImageMode& mode, SanitiserReuse* reuse = nullptr,
                                  std::size_t piece_bytes = kSanitiserPieceBytes);

}  // namespace scriptory
