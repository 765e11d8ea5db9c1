#include "render/writer_pieces.hpp"

#include <algorithm>
#include <iterator>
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

// Top-level blocks taken out of the tree to be freed once written, each set to null then; those
// left (a piece failed) are freed with it.
struct UnlinkedBlocks {
    std::vector<cmark_node*> blocks;
    UnlinkedBlocks() = default;
    UnlinkedBlocks(const UnlinkedBlocks&) = delete;
    UnlinkedBlocks& operator=(const UnlinkedBlocks&) = delete;
    ~UnlinkedBlocks() {
        for (cmark_node* block : blocks) {
            if (block) cmark_node_free(block);
        }
    }
};

}  // namespace

WrittenHtml write_document_in_pieces(cmark_node* root, const SourceLines& lines, const std::vector<Alert>& alerts,
                                     std::size_t size_hint, bool release_blocks, RawHtml raw, std::size_t piece_bytes,
                                     BlockReuse* reuse) {
    std::vector<cmark_node*> blocks;
    for (cmark_node* block = cmark_node_first_child(root); block; block = cmark_node_next(block)) blocks.push_back(block);
    std::vector<std::size_t> starts;
    if (piece_bytes != 0 && size_hint >= 2 * piece_bytes) {
        starts = piece_starts(blocks, lines, shared_piece_size(size_hint, piece_bytes));
    }
    if (starts.size() < 2) {
        return write_document_html(root, lines, alerts, size_hint, release_blocks, raw, CodeFill::AsReady, reuse);
    }
    // Anchors are made unique in document order, so they are handed out before the pieces begin.
    std::span<const ReusableBlock* const> candidates;
    if (reuse) candidates = reuse->candidates;
    std::vector<std::size_t> first_anchor;
    std::vector<std::string> anchors = heading_anchors(blocks, candidates, first_anchor);
    // Taken out before the pieces begin, so that freeing one never touches the links of a block
    // another thread reads. Footnote definitions stay in the tree to the end, since references
    // anywhere read their labels.
    UnlinkedBlocks unlinked;
    if (release_blocks) {
        for (cmark_node* block : blocks) {
            if (cmark_node_get_type(block) == CMARK_NODE_FOOTNOTE_DEFINITION) break;
            cmark_node_unlink(block);
            unlinked.blocks.push_back(block);
        }
    }
    std::size_t count = starts.size();
    auto piece_end = [&](std::size_t k) { return k + 1 < count ? starts[k + 1] : blocks.size(); };
    std::vector<WrittenHtml> parts(count);
    std::vector<BlockReuse> records(reuse ? count : 0);
    SharedWork work(count, [&](std::size_t k, const std::atomic<bool>&) {
        std::size_t first = starts[k], end = piece_end(k);
        std::span<const std::string> own(anchors.data() + first_anchor[first], first_anchor[end] - first_anchor[first]);
        BlockReuse* own_reuse = nullptr;
        if (reuse) {
            own_reuse = &records[k];
            std::size_t known = std::min(end, candidates.size());
            if (first < known) own_reuse->candidates.assign(candidates.begin() + first, candidates.begin() + known);
        }
        parts[k] = write_blocks_html(root, std::span(blocks).subspan(first, end - first), lines, alerts, raw, own,
                                     std::span(first_anchor).subspan(first, end - first + 1), own_reuse);
    });
    WrittenHtml whole;
    whole.html.reserve(5 * size_hint + 64);
    constexpr std::size_t kReleaseStep = 16 * 1024 * 1024;
    std::size_t released_at = 0;
    for (std::size_t k = 0; k < count; ++k) {
        work.wait_for(k);
        append_part(whole, std::move(parts[k]));
        parts[k] = WrittenHtml();
        // Freed here, in the thread that parsed: freeing from many threads at once into the memory
        // of that thread costs more than it saves.
        for (std::size_t b = starts[k]; b < std::min(piece_end(k), unlinked.blocks.size()); ++b) {
            cmark_node_free(unlinked.blocks[b]);
            unlinked.blocks[b] = nullptr;
        }
        if (reuse) {
            auto& written = records[k].written;
            reuse->written.insert(reuse->written.end(), std::make_move_iterator(written.begin()),
                                  std::make_move_iterator(written.end()));
            reuse->taken.insert(reuse->taken.end(), records[k].taken.begin(), records[k].taken.end());
        }
        // What the freed blocks held goes back now and then, as the markup takes its place.
        if (release_blocks && whole.html.size() >= released_at + kReleaseStep) {
            return_free_memory();
            released_at = whole.html.size();
        }
    }
    return whole;
}

}  // namespace scriptory
