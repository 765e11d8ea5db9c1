#include "render/render_markdown.hpp"

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "commands/utf8.hpp"
#include "render/alerts.hpp"
#include "render/attribute_bound.hpp"
#include "render/formatting_bound.hpp"
#include "render/free_memory.hpp"
#include "render/front_matter.hpp"
#include "render/html_tag_reader.hpp"
#include "render/html_writer.hpp"
#include "render/markdown_tree.hpp"
#include "render/nesting_limit.hpp"
#include "render/own_markup.hpp"
#include "render/previous_render.hpp"
#include "render/sanitizer.hpp"
#include "render/shared_work.hpp"
#include "render/source_lines.hpp"
#include "render/text_replace.hpp"
#include "render/writer_pieces.hpp"

namespace scriptory {

namespace {

// A first line of "---" (after a byte-order mark) may open front matter.
bool may_open_front_matter(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    return text.starts_with("---");
}

}  // namespace

ParsedDocument parse_document(std::string_view text) {
    // The text is parsed as it stands; only a document that needs mending is copied first.
    ParsedDocument document{SourceText(text), {}, {}, {}};
    if (!is_valid_utf8(text)) document.source.replace(lossy_utf8(text));
    // The Markdown parser would widen NUL to U+FFFD itself, and then mis-measures the text around it.
    if (document.source.text().find('\0') != std::string_view::npos) {
        document.source.edit([](std::string& copy) { replace_all(copy, std::string_view("\0", 1), "\xEF\xBF\xBD"); });
    }
    if (may_open_front_matter(document.source.text())) document.source.edit([](std::string& copy) { blank_front_matter(copy); });
    document.tree = parse_markdown_tree(document.source.text(), document.references);
    if (document.source.text().find("[!") != std::string_view::npos) {
        SourceLines lines(document.source.text());
        document.alerts = find_alerts(document.tree.get(), lines);
        if (!document.alerts.empty()) {
            document.source.edit([&](std::string& copy) { blank_alert_markers(copy, document.tree.get(), SourceLines(copy)); });
            document.tree = parse_markdown_tree(document.source.text(), document.references);
        }
    }
    return document;
}

namespace {

// Markup from which a large document's freed tree is worth handing back to the system.
constexpr std::size_t kLargeMarkup = 16 * 1024 * 1024;

WrittenHtml write_parsed(const ParsedDocument& document, bool release_blocks, RawHtml raw, BlockReuse* reuse,
                         bool* bounded, std::size_t piece_bytes) {
    SourceLines lines(document.source.text());
    std::size_t size = document.source.text().size();
    WrittenHtml written = write_document_in_pieces(document.tree.get(), lines, document.alerts, size, release_blocks, raw,
                                                   piece_bytes, reuse);
    bool changed = bound_attributes(written);
    changed = bound_reopened_formatting(written) || changed;
    if (bounded) *bounded = changed;
    return written;
}

}  // namespace

WrittenHtml write_document(const ParsedDocument& document, RawHtml raw, std::size_t piece_bytes) {
    return write_parsed(document, false, raw, nullptr, nullptr, piece_bytes);
}

WrittenHtml write_document(ParsedDocument&& document, RawHtml raw, BlockReuse* reuse, bool* bounded,
                           std::size_t piece_bytes) {
    WrittenHtml written = write_parsed(document, true, raw, reuse, bounded, piece_bytes);
    document.tree.reset();
    document.source = SourceText();
    // What the tree held goes back before the sanitiser's output takes its place.
    if (written.html.size() >= kLargeMarkup) return_free_memory();
    return written;
}

namespace {

// The first tag of the text from `from` on, within `to`: the token at a cut that tells the
// parser what the elements still open there become.
std::size_t first_tag_end(std::string_view html, std::size_t from, std::size_t to) {
    std::size_t close = html.find('>', from);
    return close < to ? close + 1 : to;
}

// True when HTML ends where the HTML tokenizer is back in plain text: not inside a tag, an
// attribute value or a comment.
bool ends_in_text(std::string_view html) {
    Tag tag;
    for (std::size_t at = html.find('<'); at != std::string_view::npos && at + 1 < html.size(); at = html.find('<', at)) {
        char next = html[at + 1];
        bool end_tag = next == '/' && at + 2 < html.size() && is_ascii_alpha(html[at + 2]);
        std::size_t end;
        if (html.compare(at, 4, "<!--") == 0) {
            end = html.find("-->", at + 4);
            if (end != std::string_view::npos) end += 3;
        } else if (is_ascii_alpha(next) || end_tag) {
            read_tag(html, at + (end_tag ? 2 : 1), tag);
            end = tag.end;
        } else if (next == '!' || next == '?' || next == '/') {
            end = html.find('>', at + 2);
            if (end != std::string_view::npos) end += 1;
        } else {
            end = at + 1;
        }
        if (end == std::string_view::npos) return false;
        at = end;
    }
    return true;
}

// Raw HTML made only of comments and white space, as documents put notes for their tools:
// the parser drops the comments, keeps the white space and is left as it was. Appends the
// white space and returns true, or returns false with `out` unchanged.
bool append_comments_only(std::string& out, std::string_view html) {
    std::string kept;
    for (std::size_t at = 0; at < html.size();) {
        char c = html[at];
        if (c == ' ' || c == '\t' || c == '\n') {
            kept += c;
            ++at;
            continue;
        }
        if (html.compare(at, 4, "<!--") != 0) return false;
        std::size_t close = html.find("-->", at + 4);
        if (close == std::string_view::npos) return false;
        std::string_view body = html.substr(at + 4, close - at - 4);
        // These end a comment earlier than its "-->".
        if (body.starts_with('>') || body.starts_with("->") || body.find("--!>") != std::string_view::npos) return false;
        at = close + 3;
    }
    out += kept;
    return true;
}

// What append_through_parser returns when its window would reach past the segments it may read.
constexpr std::size_t kOutOfReach = static_cast<std::size_t>(-1);

// Sanitises through the HTML parser from segment `first` on, in windows that grow until the
// parse of one shows a cut where the rest may start afresh; returns the first segment after
// it. Each window ends with the first tag of the next segment, the token that closes (or
// not) what is still open at the window's last segment end. A window may consult segments up
// to `reach`; one that would need more returns kOutOfReach with `out` unchanged.
std::size_t append_through_parser(std::string& out, const WrittenHtml& written, std::size_t first, std::size_t last,
                                  const ImageMode& mode, SanitiserReuse* reuse, std::size_t reach) {
    const auto& segments = written.segments;
    std::string_view html = written.html;
    std::size_t begin = first == 0 ? 0 : segments[first - 1].end;
    std::size_t run_end = last, before = out.size();
    std::vector<std::size_t> cuts;
    while (last < segments.size()) {
        if (last > reach) return kOutOfReach;
        std::size_t end = first_tag_end(html, segments[last - 1].end, segments[last].end);
        // The window's last token must be whole to tell what the open elements become; when it
        // is not (a tag or value running past the window), only the whole rest parses as one.
        // Read from the window's start: a segment of raw HTML may end inside a tag, so only
        // there is the tokenizer known to be in text.
        if (!ends_in_text(html.substr(begin, end - begin))) break;
        // The window only grows from `begin`: the cuts of the last one stand, the new ones follow.
        for (std::size_t k = first + cuts.size(); k < last; ++k) cuts.push_back(segments[k].end - begin);
        std::size_t cut = append_leading_part(out, html.substr(begin, end - begin), cuts, mode);
        if (cut != 0) {
            std::size_t next =
                first + static_cast<std::size_t>(std::lower_bound(cuts.begin(), cuts.end(), cut) - cuts.begin()) + 1;
            if (reuse) reuse->windows.push_back({first, last, next, run_end, end - begin, {before, out.size()}});
            return next;
        }
        // Twice the text each time, so the parses add up to a few times the text at most.
        std::size_t want = 2 * (segments[last - 1].end - begin);
        ++last;
        while (last < segments.size() && segments[last - 1].end - begin < want) ++last;
    }
    if (reach < segments.size()) return kOutOfReach;
    out += sanitize_html(html.substr(begin), mode);
    return segments.size();
}

// Appends what the last render's parse of the same window gave and returns the first segment
// after its cut, or returns 0 when the window is not the same. Each step of the parse above
// depends only on what is compared here.
std::size_t replay_window(std::string& out, const WrittenHtml& written, std::size_t first, std::size_t run_end,
                          const ImageMode& mode, SanitiserReuse* reuse) {
    if (!reuse || !reuse->previous || first >= reuse->origins.size() || reuse->origins[first] == kNoOrigin) return 0;
    const PreviousRender& previous = *reuse->previous;
    const ParserWindow* window = previous.window_from(reuse->origins[first]);
    if (!window || window->run_end - window->first != run_end - first || previous.mode != mode) return 0;
    const auto& segments = written.segments;
    const auto& old_segments = previous.written.segments;
    std::size_t span = window->last - window->first;
    if (first + span >= segments.size()) return 0;
    std::size_t begin = written.segment_begin(first), old_begin = previous.written.segment_begin(window->first);
    for (std::size_t t = 0; t <= span; ++t) {
        if (segments[first + t].end - begin != old_segments[window->first + t].end - old_begin) return 0;
    }
    std::string_view html = written.html, old_html = previous.written.html;
    if (html.substr(begin, window->bytes) != old_html.substr(old_begin, window->bytes)) return 0;
    std::size_t before = out.size(), next = first + (window->next - window->first);
    out.append(previous.output, window->output.begin, window->output.end - window->output.begin);
    reuse->windows.push_back({first, first + span, next, run_end, window->bytes, {before, out.size()}});
    return next;
}

// The clean ranges within [begin, end), as offsets from `begin`; `next` is where the search
// starts and moves on with the runs.
void clean_ranges_within(const std::vector<MarkupRange>& clean, std::size_t& next, std::size_t begin, std::size_t end,
                         std::vector<MarkupRange>& within) {
    within.clear();
    while (next < clean.size() && clean[next].begin < begin) ++next;
    for (; next < clean.size() && clean[next].end <= end; ++next) {
        within.push_back({clean[next].begin - begin, clean[next].end - begin});
    }
}

// The sanitised form of a segment the last render read alone, when it is the same segment.
std::string_view taken_over(const SanitiserReuse* reuse, std::size_t k, std::string_view markup,
                            std::span<const UnsettledPart> unsettled, const ImageMode& mode) {
    if (!reuse || !reuse->previous || k >= reuse->origins.size() || reuse->origins[k] == kNoOrigin) return {};
    return reuse->previous->sanitised_alone(reuse->origins[k], markup, unsettled, mode);
}

// Settled segments [first, last) in their sanitised form; false with `out` unchanged when one
// of them does not read as the writer meant.
bool append_settled_segments(std::string& out, const WrittenHtml& written, std::size_t first, std::size_t last,
                             const ImageMode& mode, SanitiserReuse* reuse) {
    std::size_t before = out.size();
    for (std::size_t k = first; k < last; ++k) {
        std::span<const UnsettledPart> unsettled = written.segment_unsettled(k);
        std::string_view markup = written.segment_html(k);
        std::size_t at = out.size();
        // The same markup in the same mode reads as it did.
        std::string_view taken = taken_over(reuse, k, markup, unsettled, mode);
        if (!taken.empty()) {
            out += taken;
        } else if (!append_settled_markup(out, markup, unsettled, mode)) {
            out.resize(before);
            if (reuse) {
                for (std::size_t e = first; e < k; ++e) reuse->set_alone(e, {});
            }
            return false;
        }
        if (reuse) reuse->set_alone(k, {at, out.size()});
    }
    return true;
}

// The markup of the blocks written in their sanitised form: each closes all it opens.
std::vector<MarkupRange> settled_blocks(const std::vector<HtmlSegment>& segments) {
    std::vector<MarkupRange> blocks;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (segments[i].settled) blocks.push_back({i == 0 ? 0 : segments[i - 1].end, segments[i].end});
    }
    return blocks;
}

// How far the steps of a piece read on its own may go.
struct PieceBounds {
    std::size_t reach = kOutOfReach;  // the last segment a step may consult
    const std::atomic<bool>* stopping = nullptr;  // set: no step more is wanted
    bool stopped = false;  // filled: a step was not taken
};

// The sanitiser's steps from segment `first`, where the HTML parser would start afresh, until a
// step ends at or past `stop`; returns the segment where the last one ended. A step that goes
// beyond `bounds` is not taken: the steps end before it, and `bounds->stopped` is set.
std::size_t sanitise_from(std::string& out, const WrittenHtml& written, std::size_t first, std::size_t stop,
                          const ImageMode& mode, SanitiserReuse* reuse, PieceBounds* bounds = nullptr) {
    const std::string& html = written.html;
    const auto& segments = written.segments;
    std::size_t start = written.segment_begin(first);
    auto next_clean = static_cast<std::size_t>(
        std::lower_bound(written.clean.begin(), written.clean.end(), start,
                         [](const MarkupRange& range, std::size_t at) { return range.begin < at; }) -
        written.clean.begin());
    std::vector<MarkupRange> clean;
    std::size_t i = first;
    while (i < stop) {
        if (bounds && bounds->stopping->load(std::memory_order_relaxed)) {
            bounds->stopped = true;
            break;
        }
        bool raw = segments[i].raw, settled = segments[i].settled;
        std::size_t j = i;
        while (j < segments.size() && segments[j].raw == raw && segments[j].settled == settled) ++j;
        if (settled && append_settled_segments(out, written, i, j, mode, reuse)) {
            i = j;
            continue;
        }
        std::size_t begin = written.segment_begin(i);
        // What precedes this run stands alone, so the parser would start afresh here.
        std::string_view run = std::string_view(html).substr(begin, segments[j - 1].end - begin);
        if (!raw) clean_ranges_within(written.clean, next_clean, begin, begin + run.size(), clean);
        if (raw ? append_comments_only(out, run) : append_own_markup(out, run, mode, clean)) {
            i = j;
            continue;
        }
        std::size_t next = replay_window(out, written, i, j, mode, reuse);
        if (next == 0) next = append_through_parser(out, written, i, j, mode, reuse, bounds ? bounds->reach : kOutOfReach);
        if (next == kOutOfReach) {
            bounds->stopped = true;
            break;
        }
        i = next;
    }
    return i;
}

// Where the markup may be cut into pieces: at the starts of runs of segments alike (raw or not,
// settled or not), where a step of one pass most often begins, about `piece_bytes` apart.
std::vector<std::size_t> piece_starts(const WrittenHtml& written, std::size_t piece_bytes) {
    std::vector<std::size_t> starts{0};
    const auto& segments = written.segments;
    for (std::size_t k = 1; k < segments.size(); ++k) {
        bool run_start = segments[k].raw != segments[k - 1].raw || segments[k].settled != segments[k - 1].settled;
        if (run_start && written.segment_begin(k) - written.segment_begin(starts.back()) >= piece_bytes) {
            starts.push_back(k);
        }
    }
    return starts;
}

// One piece read on its own, as if a step of one pass began at its start.
struct SanitisedPiece {
    std::string out;
    std::size_t end = 0;  // the segment where its last step ended
    bool unreadable = false;
    // A step from `end` would have read far past the piece: that step is left to the one pass.
    PieceBounds bounds;
    SanitiserReuse reuse;
};

// Appends a piece's output and its records of reuse, as the one pass would have made them.
void append_piece(std::string& out, SanitisedPiece& piece, std::size_t first, SanitiserReuse* reuse) {
    std::size_t base = out.size();
    out += piece.out;
    if (!reuse) return;
    for (std::size_t k = 0; k < piece.reuse.alone.size() && first + k < piece.end; ++k) {
        MarkupRange range = piece.reuse.alone[k];
        if (range.end != range.begin) reuse->set_alone(first + k, {base + range.begin, base + range.end});
    }
    for (ParserWindow window : piece.reuse.windows) {
        window.output = {base + window.output.begin, base + window.output.end};
        reuse->windows.push_back(window);
    }
}

// The pieces are read at once from their starts. A piece's output stands when the one pass would
// begin a step at its start: the pass reaches it when the pieces before stood and the last of
// them ended its last step exactly there. Where a step ran past a piece's start (the HTML parser
// read on over it), that piece is read again from where the step ended, in this thread. A piece
// reads at most a few pieces on: one that does not stand may begin inside raw HTML whose windows
// would run on to the document's end. Pieces still running when this thread is done stop early.
void sanitise_in_pieces(std::string& out, const WrittenHtml& written, const std::vector<std::size_t>& starts,
                        const ImageMode& mode, SanitiserReuse* reuse) {
    std::size_t count = starts.size(), total = written.segments.size();
    std::vector<SanitisedPiece> pieces(count);
    auto piece_end = [&](std::size_t k) { return k + 1 < count ? starts[k + 1] : total; };
    constexpr std::size_t kPiecesOfReach = 1;
    SharedWork work(count, [&](std::size_t k, const std::atomic<bool>& stopping) {
        SanitisedPiece& piece = pieces[k];
        SanitiserReuse* own = nullptr;
        if (reuse) {
            piece.reuse.previous = reuse->previous;
            piece.reuse.origins = reuse->origins;
            piece.reuse.alone_from = starts[k];
            own = &piece.reuse;
        }
        piece.bounds.reach = k + 1 + kPiecesOfReach < count ? starts[k + 1 + kPiecesOfReach] : kOutOfReach;
        piece.bounds.stopping = &stopping;
        try {
            piece.end = sanitise_from(piece.out, written, starts[k], piece_end(k), mode, own, &piece.bounds);
        } catch (const UnreadableHtml&) {
            piece.unreadable = true;
        }
    });
    std::size_t at = 0;  // where the one pass begins its next step
    for (std::size_t k = 0; k < count; ++k) {
        if (at >= piece_end(k)) continue;
        if (at == starts[k]) {
            work.wait_for(k);
            if (pieces[k].unreadable) throw UnreadableHtml();
            append_piece(out, pieces[k], starts[k], reuse);
            at = pieces[k].end;
            std::string().swap(pieces[k].out);
            if (pieces[k].bounds.stopped) at = sanitise_from(out, written, at, piece_end(k), mode, reuse);
        } else {
            at = sanitise_from(out, written, at, piece_end(k), mode, reuse);
        }
    }
}

std::string sanitize_segments(const WrittenHtml& written, const ImageMode& mode, SanitiserReuse* reuse,
                              std::size_t piece_bytes) {
    const std::string& html = written.html;
    const auto& segments = written.segments;
    if (auto limited = limited_nesting(html, settled_blocks(segments))) return sanitize_html(*limited, mode);
    if (reuse) {
        reuse->alone.assign(segments.size(), MarkupRange{});
        reuse->alone_from = 0;
        reuse->windows.clear();
    }
    std::string out;
    // The clean markup is about as long as ours, at times a little longer: one buffer, no copy.
    out.reserve(html.size() + html.size() / 8);
    std::vector<std::size_t> starts;
    if (piece_bytes != 0 && html.size() >= 2 * piece_bytes) {
        starts = piece_starts(written, shared_piece_size(html.size(), piece_bytes));
    }
    if (starts.size() > 1) sanitise_in_pieces(out, written, starts, mode, reuse);
    else sanitise_from(out, written, 0, segments.size(), mode, reuse);
    return out;
}

}  // namespace

std::string sanitize_written_html(const WrittenHtml& written, const ImageMode& mode, SanitiserReuse* reuse,
                                  std::size_t piece_bytes) {
    try {
        return sanitize_segments(written, mode, reuse, piece_bytes);
    } catch (const UnreadableHtml&) {
        if (reuse) reuse->alone.clear(), reuse->windows.clear();
        // A window may fail where the whole parse does not: the whole decides, as it does anyway.
        return sanitize_html(limit_nesting(written.html), mode);
    }
}

RenderPieces pieces_for(std::size_t text_size) {
    if (text_size < kSharedWorkFromBytes) return {0, 0};
    return {};
}

std::string render_markdown(std::string_view text, const ImageMode& mode) {
    RenderPieces pieces = pieces_for(text.size());
    auto render = [&](RawHtml raw) {
        // The tree goes block by block as our markup of it grows, and is gone before the sanitiser's.
        WrittenHtml written = write_document(parse_document(text), raw, nullptr, nullptr, pieces.writer);
        return sanitize_written_html(written, mode, nullptr, pieces.sanitiser);
    };
    try {
        return render(RawHtml::Markup);
    } catch (const UnreadableHtml&) {
        // Raw HTML the parser fails on is shown as its text, and the rest as always.
        return render(RawHtml::Text);
    }
}

namespace {

// A render that takes over what it may from `previous` and, with `next`, leaves its own.
std::string render_reusing(std::string_view text, const ImageMode& mode, RawHtml raw, const PreviousRender* previous,
                           std::unique_ptr<PreviousRender>* next, std::size_t& taken_over, RenderPieces pieces) {
    ParsedDocument document = parse_document(text);
    BlockReuse blocks;
    std::optional<ReusePlan> plan;
    if (previous) plan.emplace(*previous, document, raw, blocks);
    std::unique_ptr<PreviousRender> leftover;
    if (next) {
        leftover = std::make_unique<PreviousRender>();
        leftover->raw = raw;
        leftover->text = std::string(document.source.text());
        leftover->references = document.references;
        leftover->alerts = document.alerts;
    }
    bool bounded = false;
    WrittenHtml written = write_document(std::move(document), raw, &blocks, &bounded, pieces.writer);
    SanitiserReuse sanitiser;
    std::vector<std::size_t> origins;
    if (plan) {
        sanitiser.previous = previous;
        origins = plan->origins(blocks);
        sanitiser.origins = origins;
    }
    std::string html = sanitize_written_html(written, mode, &sanitiser, pieces.sanitiser);
    taken_over = static_cast<std::size_t>(std::count(blocks.taken.begin(), blocks.taken.end(), true));
    // Bounded attributes moved the markup away from what the writer wrote: nothing to take over.
    if (leftover && !bounded) {
        leftover->blocks = std::move(blocks.written);
        leftover->written = std::move(written);
        leftover->mode = mode;
        leftover->output = html;
        leftover->alone = std::move(sanitiser.alone);
        leftover->windows = std::move(sanitiser.windows);
        *next = std::move(leftover);
    }
    return html;
}

}  // namespace

std::string render_markdown(std::string_view text, const ImageMode& mode, RenderMemo& memo) {
    return render_markdown(text, mode, memo, pieces_for(text.size()));
}

std::string render_markdown(std::string_view text, const ImageMode& mode, RenderMemo& memo, RenderPieces pieces) {
    std::unique_ptr<PreviousRender> previous = memo.take(), next;
    // A text too large to leave its render behind renders as from nothing, with no records of
    // its blocks either; the last render's leftovers go first.
    if (text.size() > kPreviousRenderLimit) {
        previous.reset();
        memo.keep(nullptr, 0);
        return render_markdown(text, mode);
    }
    std::string html;
    std::size_t taken_over = 0;
    try {
        html = render_reusing(text, mode, RawHtml::Markup, previous.get(), &next, taken_over, pieces);
    } catch (const UnreadableHtml&) {
        next.reset();
        html = render_reusing(text, mode, RawHtml::Text, previous.get(), &next, taken_over, pieces);
    }
    memo.keep(std::move(next), taken_over);
    return html;
}

}  // namespace scriptory
