/*
 * Compares a document about to be written with what the last render left, and offers the markup of
 * blocks that did not change so it need not be made again. ReusePlan finds an old block by its
 * lines, text and alerts, at the same place or shifted by the change in line count, and fills
 * reuse.candidates. Once the writer has filled reuse, origins() maps new segments to old ones, and
 * sanitised_alone can then hand out their finished form. Candidates point into both the plan and
 * the PreviousRender, so both must outlive their use. RenderMemo passes the PreviousRender from
 * one render to the next under a mutex.
 */
#include "render/previous_render.hpp"

#include <algorithm>

#include "render/moved_lines.hpp"
#include "render/render_markdown.hpp"
#include "render/source_lines.hpp"

namespace scriptory {

namespace {

constexpr std::size_t kNone = kNoOrigin;

// Both ends are given to std::equal, so lists of different lengths compare unequal instead of
// being read past the shorter one.
bool same_parts(std::span<const UnsettledPart> a, std::span<const UnsettledPart> b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const UnsettledPart& x, const UnsettledPart& y) {
        return x.begin == y.begin && x.end == y.end && x.code == y.code;
    });
}

// The segment each top-level block ended in: its own, or the one the footnote definitions share.
std::vector<std::size_t> block_segments(const std::vector<WrittenBlock>& blocks) {
    std::vector<std::size_t> segments;
    std::size_t count = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        // Adjacent footnote definitions share a number: paragraph, footnote, footnote, paragraph
        // gives 0, 1, 1, 2. The first block is never joined, so count is at least 1 when 1 is
        // taken off.
        bool joined = blocks[i].footnote && i > 0 && blocks[i - 1].footnote;
        if (!joined) ++count;
        segments.push_back(count - 1);
    }
    return segments;
}

// The text of lines [first, last], with the last one's line break.
std::string_view lines_text(std::string_view text, const SourceLines& lines, int first, int last) {
    // Lines count from 1. A range outside the text gives an empty view, which callers have to tell
    // apart from a real match.
    if (first < 1 || last < first || last > lines.count()) return {};
    std::size_t begin = lines.offset(first), end = last < lines.count() ? lines.offset(last + 1) : text.size();
    return text.substr(begin, end - begin);
}

// True when the text may hold a footnote reference: a "[" followed by "^", or by what may
// stand for one (a backslash escape or a character reference).
bool may_refer_to_footnotes(std::string_view text) {
    for (std::size_t at = text.find('['); at != std::string_view::npos && at + 1 < text.size(); at = text.find('[', at + 1)) {
        char next = text[at + 1];
        if (next == '^' || next == '\\' || next == '&') return true;
    }
    return false;
}

// The alerts that start within lines [first, last].
std::span<const Alert> alerts_within(const std::vector<Alert>& alerts, int first, int last) {
    // Both searches need the alerts in ascending line order. The second starts where the first
    // ended, so the span cannot come out reversed.
    auto begin = std::lower_bound(alerts.begin(), alerts.end(), first, [](const Alert& a, int line) { return a.line < line; });
    auto end = std::upper_bound(begin, alerts.end(), last, [](int line, const Alert& a) { return line < a.line; });
    return {begin, end};
}

}  // namespace

std::string_view PreviousRender::sanitised_alone(std::size_t index, std::string_view markup,
                                                 std::span<const UnsettledPart> unsettled, const ImageMode& given) const {
    // An empty range means the segment was read together with others, so it has no form of its own
    // to give. The view returned points into output and lives no longer than this object.
    if (index >= alone.size() || alone[index].end == alone[index].begin || mode != given) return {};
    if (written.segment_html(index) != markup || !same_parts(written.segment_unsettled(index), unsettled)) return {};
    return std::string_view(output).substr(alone[index].begin, alone[index].end - alone[index].begin);
}

const ParserWindow* PreviousRender::window_from(std::size_t first) const {
    auto found = std::lower_bound(windows.begin(), windows.end(), first,
                                  [](const ParserWindow& window, std::size_t at) { return window.first < at; });
    return found != windows.end() && found->first == first ? &*found : nullptr;
}

ReusePlan::ReusePlan(const PreviousRender& previous, const ParsedDocument& document, RawHtml raw, BlockReuse& reuse) {
    cmark_node* root = document.tree.get();
    std::size_t count = 0;
    for (cmark_node* block = cmark_node_first_child(root); block; block = cmark_node_next(block)) ++count;
    // Sized before the early return below, so that even without reuse there is a null entry for
    // each top-level block.
    reuse.candidates.assign(count, nullptr);
    from_.assign(count, kNone);
    std::vector<std::size_t> old_segments = block_segments(previous.blocks);
    const WrittenHtml& old = previous.written;
    // These conditions concern the document as a whole, so one mismatch rules out reuse for all
    // blocks. The segment counts must agree because the numbers from block_segments index
    // old.segments below.
    bool usable = previous.raw == raw && previous.references == document.references &&
                  (old_segments.empty() ? old.segments.empty() : old_segments.back() + 1 == old.segments.size());
    if (!usable) return;
    std::string_view old_text = previous.text, new_text = document.source.text();
    SourceLines old_lines(old_text), new_lines(new_text);
    // Candidates are pointers into storage_, so it must not reallocate. The loop adds at most one
    // element per block, which this capacity covers.
    storage_.reserve(count);
    // Lines inserted or removed before a block move it by this many lines.
    const int moved_by = new_lines.count() - old_lines.count();
    std::size_t i = 0;
    for (cmark_node* block = cmark_node_first_child(root); block; block = cmark_node_next(block), ++i) {
        if (cmark_node_get_type(block) == CMARK_NODE_FOOTNOTE_DEFINITION) continue;
        int first = cmark_node_get_start_line(block), last = cmark_node_get_end_line(block);
        // A footnote's number depends on the references before it, so unchanged text can still
        // need different markup.
        if (may_refer_to_footnotes(lines_text(new_text, new_lines, first, last))) continue;
        // Where it stood, or else moved by the lines inserted or removed before it.
        int lines = 0;
        auto found = same_block(previous, document, old_lines, new_lines, first, last, 0);
        if (found == previous.blocks.end() && moved_by != 0) {
            lines = moved_by;
            found = same_block(previous, document, old_lines, new_lines, first, last, lines);
        }
        if (found == previous.blocks.end()) continue;
        // The block found is not a footnote definition, so segment k holds its markup and nothing
        // else.
        std::size_t j = static_cast<std::size_t>(found - previous.blocks.begin()), k = old_segments[j];
        if (lines != 0 && old.segments[k].raw) continue;  // raw HTML may hold line attributes of its own
        std::size_t begin = old.segment_begin(k), end = old.segments[k].end;
        std::optional<MovedMarkup> markup;
        // For an unmoved block the test stops at lines, leaving markup empty; that later selects
        // the branch that records the origin.
        if (lines != 0 && !(markup = MovedMarkup::of(old.segment_html(k), lines))) continue;
        ReusableBlock& reusable = storage_.emplace_back();
        reusable.block = &*found;
        reusable.html = old.segment_html(k);
        reusable.raw = old.segments[k].raw;
        reusable.settled = old.segments[k].settled;
        reusable.unsettled = old.segment_unsettled(k);
        auto clean = std::lower_bound(old.clean.begin(), old.clean.end(), begin,
                                      [](const MarkupRange& range, std::size_t at) { return range.begin < at; });
        for (; clean != old.clean.end() && clean->end <= end; ++clean) {
            // Offsets become relative to the segment: in one that begins at 500, the range 520 to
            // 560 is stored as 20 to 60.
            reusable.clean.push_back({clean->begin - begin, clean->end - begin});
        }
        reuse.candidates[i] = &reusable;
        if (markup) {
            // from_ keeps kNone here, since the shifted markup no longer equals the old segment
            // that the sanitised form was made from.
            move_lines(reusable, *markup, lines);
        } else {
            from_[i] = k;  // the sanitiser may take over what it made of the same markup
        }
    }
}

std::vector<WrittenBlock>::const_iterator ReusePlan::same_block(const PreviousRender& previous,
                                                                const ParsedDocument& document,
                                                                const SourceLines& old_lines, const SourceLines& new_lines,
                                                                int first, int last, int lines) {
    std::string_view old_text = previous.text, new_text = document.source.text();
    auto none = previous.blocks.end();
    int old_first = first - lines, old_last = last - lines;
    // A shift can point above the first line, where no old block can be.
    if (old_first < 1) return none;
    // Blocks before the footnote definitions stand in the order of their lines.
    auto found = std::lower_bound(previous.blocks.begin(), previous.blocks.end(), old_first,
                                  [](const WrittenBlock& b, int line) { return !b.footnote && b.start_line < line; });
    // The search gives the first block not before old_first, which may start later or be a
    // footnote definition, so an exact match still has to be checked.
    if (found == none || found->footnote || found->start_line != old_first || found->end_line != old_last) return none;
    // With the line after it: a fenced code block that the block's end closes takes its end
    // from that line.
    int through = std::min(last + 1, new_lines.count());
    std::string_view text = lines_text(new_text, new_lines, first, through);
    if (text.empty() || through - lines != std::min(old_last + 1, old_lines.count()) ||
        text != lines_text(old_text, old_lines, old_first, through - lines)) {
        return none;
    }
    std::span<const Alert> now = alerts_within(document.alerts, first, last);
    std::span<const Alert> before = alerts_within(previous.alerts, old_first, old_last);
    auto same = [lines](const Alert& a, const Alert& b) {
        return a.line == b.line + lines && a.column == b.column && a.kind == b.kind && a.title == b.title;
    };
    if (!std::equal(now.begin(), now.end(), before.begin(), before.end(), same)) return none;
    return found;
}

void ReusePlan::move_lines(ReusableBlock& reusable, const MovedMarkup& markup, int lines) {
    // The old record is copied and stays untouched. The copies live in deques because adding at
    // the end never moves existing elements, so the pointer, view and span stored in reusable stay
    // valid as more blocks follow.
    WrittenBlock& block = moved_blocks_.emplace_back(*reusable.block);
    block.start_line += lines;
    block.end_line += lines;
    reusable.block = &block;
    reusable.html = moved_html_.emplace_back(markup.html());
    // Offsets need mapping too: a line number going from 99 to 101 takes one more character and
    // pushes what follows along.
    for (MarkupRange& range : reusable.clean) range = {markup.moved(range.begin), markup.moved(range.end)};
    std::vector<UnsettledPart>& parts = moved_parts_.emplace_back(reusable.unsettled.begin(), reusable.unsettled.end());
    for (UnsettledPart& part : parts) {
        // A segment's offsets stay far below 4 GiB once moved: its lines' numbers grow by a few digits.
        part.begin = static_cast<std::uint32_t>(markup.moved(part.begin));
        part.end = static_cast<std::uint32_t>(markup.moved(part.end));
    }
    reusable.unsettled = parts;
}

std::vector<std::size_t> ReusePlan::origins(const BlockReuse& reuse) const {
    std::vector<std::size_t> segments = block_segments(reuse.written), origins;
    for (std::size_t i = 0; i < reuse.written.size(); ++i) {
        // Segment numbers rise by at most one from block to block, so a number equal to the size
        // marks a new segment. It stays kNone unless a taken block has a recorded origin.
        if (segments[i] == origins.size()) origins.push_back(kNone);
        if (i < reuse.taken.size() && reuse.taken[i] && i < from_.size()) origins[segments[i]] = from_[i];
    }
    return origins;
}

std::unique_ptr<PreviousRender> RenderMemo::take() {
    std::lock_guard<std::mutex> hold(mutex_);
    // Leaves the slot null, so a second render arriving before keep() gets null and has to work
    // without a previous one.
    return std::move(previous_);
}

void RenderMemo::keep(std::unique_ptr<PreviousRender> previous, std::size_t taken_over) {
    // Must be declared before the lock: locals are destroyed in reverse order, so the other way
    // round a large render would be freed while other threads wait.
    std::unique_ptr<PreviousRender> replaced;  // freed once the lock is released
    std::lock_guard<std::mutex> hold(mutex_);
    replaced = std::move(previous_);
    previous_ = std::move(previous);
    taken_over_ = taken_over;
}

std::size_t RenderMemo::taken_over() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return taken_over_;
}

}  // namespace scriptory
