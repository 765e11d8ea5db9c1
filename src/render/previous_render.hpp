#pragma once
// What one render leaves for the next render of the same document: its text, its blocks' markup
// before sanitising (taken over by the writer, see block_reuse.hpp) and the sanitised form of the
// blocks the sanitiser read alone (taken over when their markup and the image mode are the same,
// as the sanitised form of such a block is a function of exactly those).
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "render/alerts.hpp"
#include "render/block_reuse.hpp"
#include "render/html_writer.hpp"
#include "render/image_source.hpp"

namespace scriptory {

struct ParsedDocument;
class MovedMarkup;
class SourceLines;

// One window of segments that the sanitiser read through the HTML parser and cut where the
// rest could start afresh. The parse depends on the window's bytes, the ends of the segments
// the sanitiser consulted (as offsets from the window's start), the run of raw segments it began
// with and the image mode, and on nothing else.
struct ParserWindow {
    std::size_t first = 0;    // the segment it began with
    std::size_t last = 0;     // the last segment whose end it consulted
    std::size_t next = 0;     // the first segment after the cut
    std::size_t run_end = 0;  // the end of the run of raw segments it began with
    std::size_t bytes = 0;    // the window's length
    MarkupRange output;       // what it appended
};

struct PreviousRender {
    RawHtml raw = RawHtml::Markup;
    std::string text;        // as parsed
    std::string references;  // as ParsedDocument::references
    std::vector<Alert> alerts;
    std::vector<WrittenBlock> blocks;
    WrittenHtml written;  // the writer's markup, which bounding attributes left as it was
    // The sanitised markup, and per segment the part of it that the sanitiser made from that
    // segment alone (empty when it read the segment with others).
    ImageMode mode;
    std::string output;
    std::vector<MarkupRange> alone;
    std::vector<ParserWindow> windows;  // in order

    // The window that began with segment `first`, or null.
    const ParserWindow* window_from(std::size_t first) const;

    // The sanitised form of segment `index` when its markup, parts still to rewrite and the
    // image mode are the ones given; empty otherwise.
    std::string_view sanitised_alone(std::size_t index, std::string_view markup, std::span<const UnsettledPart> unsettled,
                                     const ImageMode& mode) const;
};

// The blocks of `document` whose markup `previous` holds and may stand as it was: fills
// `reuse.candidates`, pointing into `storage`. Also gives each segment of the new markup the
// segment of `previous` it is taken from (call once the writer has filled `reuse`).
class ReusePlan {
public:
    ReusePlan(const PreviousRender& previous, const ParsedDocument& document, RawHtml raw, BlockReuse& reuse);
    // By segment of the new markup: the segment of the previous one it was taken from, or npos.
    std::vector<std::size_t> origins(const BlockReuse& reuse) const;

private:
    // The block of `previous` that block [first, last] is, moved by `lines`; end when none.
    static std::vector<WrittenBlock>::const_iterator same_block(const PreviousRender& previous,
                                                                const ParsedDocument& document,
                                                                const SourceLines& old_lines,
                                                                const SourceLines& new_lines, int first, int last,
                                                                int lines);
    // Puts the block's markup moved by `lines` in its place, with its records and offsets.
    void move_lines(ReusableBlock& reusable, const MovedMarkup& markup, int lines);

    std::vector<ReusableBlock> storage_;
    // What the blocks moved to other lines take over: their own records, markup and parts.
    std::deque<WrittenBlock> moved_blocks_;
    std::deque<std::string> moved_html_;
    std::deque<std::vector<UnsettledPart>> moved_parts_;
    std::vector<std::size_t> from_;  // by new top-level block: the previous block, or npos
};

// Texts up to this size leave their render for the next one; larger ones would hold too much.
constexpr std::size_t kPreviousRenderLimit = 4 * 1024 * 1024;

// One slot for the last render's leftovers. A render takes it whole, so two renders at once
// simply do not share; the later one to finish leaves its own.
class RenderMemo {
public:
    std::unique_ptr<PreviousRender> take();
    // `taken_over`: how many blocks the render took over from the one before.
    void keep(std::unique_ptr<PreviousRender> previous, std::size_t taken_over);
    // How many blocks the last render took over.
    std::size_t taken_over() const;

private:
    mutable std::mutex mutex_;
    std::unique_ptr<PreviousRender> previous_;
    std::size_t taken_over_ = 0;
};

}  // namespace scriptory
