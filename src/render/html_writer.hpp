#pragma once
// Our HTML writer over the parser's tree: the elements, attributes and their order that the
// preview and exported pages rely on, before the sanitiser cleans the whole fragment.
#include <cmark-gfm.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "render/alerts.hpp"
#include "render/block_reuse.hpp"
#include "render/markup_range.hpp"
#include "render/source_lines.hpp"

namespace scriptory {

// The part of the HTML that one top-level block wrote (the footnotes section counts as one
// block), and whether raw HTML of the document is in it.
struct HtmlSegment {
    std::size_t end = 0;
    bool raw = false;
    // Without raw HTML, and written in its sanitised form already outside its unsettled parts
    // (which end at `unsettled_end` in WrittenHtml::unsettled).
    bool settled = false;
    std::size_t unsettled_end = 0;
};

struct WrittenHtml {
    std::string html;
    std::vector<HtmlSegment> segments;  // in order; each begins where the one before ends
    // The insides of code elements that are written in their sanitised form already, in order.
    std::vector<MarkupRange> clean;
    // The parts of settled segments that the sanitiser still rewrites, in order, as offsets
    // from the beginning of their segment.
    std::vector<UnsettledPart> unsettled{};

    // Where segment `k` begins, its markup and its unsettled parts.
    std::size_t segment_begin(std::size_t k) const { return k == 0 ? 0 : segments[k - 1].end; }
    std::string_view segment_html(std::size_t k) const {
        return std::string_view(html).substr(segment_begin(k), segments[k].end - segment_begin(k));
    }
    std::span<const UnsettledPart> segment_unsettled(std::size_t k) const {
        std::size_t first = k == 0 ? 0 : segments[k - 1].unsettled_end;
        return {unsettled.data() + first, segments[k].unsettled_end - first};
    }
};

// How the document's raw HTML is written: as the markup it is, or as its text (for raw HTML
// the HTML parser fails on).
enum class RawHtml { Markup, Text };

// When the code of blocks that helpers highlight while the writer goes on is put in place: as
// it is ready. Test builds may also hold it back to the end of each top-level block or of the
// document, so that tests reach every way code goes in behind the writer.
enum class CodeFill {
    AsReady,
#ifdef SCRIPTORY_CODE_FILL_MODES
    AtBlockEnd,
    AtDocumentEnd,
#endif
};

// `size_hint` is the length of the text, to size the output once. With `release_blocks`, each
// top-level block is freed once written (the tree is then used up), so the tree and our
// markup of it are not held whole at once. With `reuse`, the candidates' markup is taken over
// where it may stand, and every block is recorded there.
WrittenHtml write_document_html(cmark_node* root, const SourceLines& lines, const std::vector<Alert>& alerts,
                                std::size_t size_hint, bool release_blocks = false, RawHtml raw = RawHtml::Markup,
                                CodeFill fill = CodeFill::AsReady, BlockReuse* reuse = nullptr);

// The anchors the document's headings get, in order, for its top-level blocks `blocks` in order,
// when those marked in `candidates` (by number) may be taken over; `first_anchor` is filled with
// where each block's anchors begin, and where the last ends.
std::vector<std::string> heading_anchors(std::span<cmark_node* const> blocks,
                                         std::span<const ReusableBlock* const> candidates,
                                         std::vector<std::size_t>& first_anchor);

// The markup of consecutive top-level blocks of the tree under `root` that follow markup ending
// a line (every top-level block's markup ends with one), exactly as the whole document's writer
// writes them, given the anchors of their headings (those of block k from `first_anchor[k]` on,
// counted as heading_anchors counts them). Footnote definitions, which count from the first,
// come in the part that holds them all. With `reuse`, as write_document_html takes it for these
// blocks alone.
WrittenHtml write_blocks_html(cmark_node* root, std::span<cmark_node* const> blocks, const SourceLines& lines,
                              const std::vector<Alert>& alerts, RawHtml raw, std::span<const std::string> anchors,
                              std::span<const std::size_t> first_anchor, BlockReuse* reuse = nullptr);

}  // namespace scriptory
