#pragma once
// A long document's markup written in pieces of consecutive top-level blocks on several
// threads, joined in order: exactly the markup of one writer over the whole tree.
#include <cmark-gfm.h>

#include <cstddef>
#include <vector>

#include "render/alerts.hpp"
#include "render/html_writer.hpp"
#include "render/source_lines.hpp"

namespace scriptory {

// Texts from which the writer shares its work out, in pieces of about this many bytes of text.
inline constexpr std::size_t kWriterPieceBytes = 8 * 1024;

// As write_document_html, in pieces of about `piece_bytes` of text (written in one pass when the
// text is too short for two). With `release_blocks`, the tree is used up.
WrittenHtml write_document_in_pieces(cmark_node* root, const SourceLines& lines, const std::vector<Alert>& alerts,
                                     std::size_t size_hint, bool release_blocks, RawHtml raw, std::size_t piece_bytes,
                                     BlockReuse* reuse = nullptr);

}  // namespace scriptory
