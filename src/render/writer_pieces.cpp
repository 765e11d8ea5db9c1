#include "render/writer_pieces.hpp"

#include <span>
#include <string>

#include "render/free_memory.hpp"
#include "render/shared_work.hpp"

namespace scriptory {

namespace {

// Where pieces begin, as top-level block numbers: about `piece_bytes` of text apart, never after
// the first footnote definition (the definitions are numbered in order and share one section).
std::vector<std::size_t> piece_starts(const std::vector<cmark_node*>& blocks, const SourceLines& lines,
                                      std::size_t piece_bytes) {
    std::vector<std::size_t> starts{0};
    auto offset = [&](std::size_t k) { return lines.offset(std::max(cmark_node_get_start_line(blocks[k]), 1)); };
    for (std::size_t k = 1; k < blocks.size(); ++k) {
        if (cmark_node_get_type(blocks[k - 1]) == CMARK_NODE_FOOTNOTE_DEFINITION) break;
        if (offset(k) - offset(starts.back()) >= piece_bytes) starts.push_back(k);
    }
    return starts;
}

// Appends a piece's markup and moves its places by where it now begins.
void append_part(WrittenHtml& whole, WrittenHtml&& part) {
    std::size_t base = whole.html.size(), parts_before = whole.unsettled.size();
    whole.html += part.html;
    std::string().swap(part.html);
    for (HtmlSegment segment : part.segments) {
        segment.end += base;
        segment.unsettled_end += parts_before;
        whole.segments.push_back(segment);
    }
    for (MarkupRange range : part.clean) whole.clean.push_back({base + range.begin, base + range.end});
    whole.unsettled.insert(whole.unsettled.end(), part.unsettled.begin(), part.unsettled.end());
}

// Frees the blocks a piece did not get to (it failed); the rest of the tree goes with the tree.
struct UnlinkedBlocks {
    std::vector<cmark_node*>& blocks;
    std::size_t count;
    ~UnlinkedBlocks() {
        for (std::size_t k = 0; k < count; ++k) {
            if (blocks[k]) cmark_node_free(blocks[k]);
        }
    }
};

}  // namespace

WrittenHtml write_document_in_pieces(cmark_node* root, const SourceLines& lines, const std::vector<Alert>& alerts,
                                     std::size_t size_hint, bool release_blocks, RawHtml raw, std::size_t piece_bytes) {
    std::vector<cmark_node*> blocks;
    for (cmark_node* block = cmark_node_first_child(root); block; block = cmark_node_next(block)) blocks.push_back(block);
    std::vector<std::size_t> starts;
    if (piece_bytes != 0 && size_hint >= 2 * piece_bytes) starts = piece_starts(blocks, lines, piece_bytes);
    if (starts.size() < 2) return write_document_html(root, lines, alerts, size_hint, release_blocks, raw);
    // Anchors are made unique in document order, so they are handed out before the pieces begin.
    std::vector<std::size_t> per_block;
    std::vector<std::string> anchors = heading_anchors(blocks, per_block);
    std::vector<std::size_t> first_anchor{0};
    for (std::size_t count : per_block) first_anchor.push_back(first_anchor.back() + count);
    // Pieces free their own blocks, so no two threads touch the links between them; footnote
    // definitions stay in the tree, since references anywhere read their labels.
    std::size_t unlinked = 0;
    if (release_blocks) {
        while (unlinked < blocks.size() && cmark_node_get_type(blocks[unlinked]) != CMARK_NODE_FOOTNOTE_DEFINITION) {
            cmark_node_unlink(blocks[unlinked++]);
        }
    }
    UnlinkedBlocks left{blocks, unlinked};
    std::size_t count = starts.size();
    auto piece_end = [&](std::size_t k) { return k + 1 < count ? starts[k + 1] : blocks.size(); };
    std::vector<WrittenHtml> parts(count);
    SharedWork work(count, [&](std::size_t k, const std::atomic<bool>&) {
        std::size_t first = starts[k], end = piece_end(k);
        std::span<const std::string> own(anchors.data() + first_anchor[first], first_anchor[end] - first_anchor[first]);
        parts[k] = write_blocks_html(root, std::span(blocks).subspan(first, end - first), lines, alerts, raw, own,
                                     release_blocks);
    });
    WrittenHtml whole;
    whole.html.reserve(5 * size_hint + 64);
    constexpr std::size_t kReleaseStep = 16 * 1024 * 1024;
    std::size_t released_at = 0;
    for (std::size_t k = 0; k < count; ++k) {
        work.wait_for(k);
        append_part(whole, std::move(parts[k]));
        parts[k] = WrittenHtml();
        // What the freed blocks held goes back now and then, as the markup takes its place.
        if (release_blocks && whole.html.size() >= released_at + kReleaseStep) {
            return_free_memory();
            released_at = whole.html.size();
        }
    }
    return whole;
}

}  // namespace scriptory
