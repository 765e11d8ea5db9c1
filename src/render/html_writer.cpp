#include "render/html_writer.hpp"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm/node.h>
#include <cmark-gfm_version.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <deque>
#include <iterator>
#include <string_view>

#include "render/alert_titles.hpp"
#include "render/block_walk.hpp"
#include "render/clean_markup.hpp"
#include "render/code_blocks_ahead.hpp"
#include "render/free_memory.hpp"
#include "render/heading_anchor.hpp"
#include "render/highlight.hpp"
#include "render/inline_positions.hpp"
#include "render/node_fields.hpp"
#include "render/tree_walk.hpp"

// Footnote labels and reference indexes live only in the tree's own fields.
#if CMARK_GFM_VERSION != ((0 << 24) | (29 << 16) | (0 << 8) | 6)
#error "footnote fields are read from the node layout of cmark-gfm 0.29.0.gfm.6; check them for this version"
#endif

namespace scriptory {

namespace {

enum class ExtensionKind { None, Table, TableRow, TableCell, Strikethrough };

ExtensionKind extension_kind(cmark_node* node) {
    const char* name = cmark_node_get_type_string(node);
    if (std::strcmp(name, "table") == 0) return ExtensionKind::Table;
    if (std::strcmp(name, "table_header") == 0 || std::strcmp(name, "table_row") == 0) return ExtensionKind::TableRow;
    if (std::strcmp(name, "table_cell") == 0) return ExtensionKind::TableCell;
    if (std::strcmp(name, "strikethrough") == 0) return ExtensionKind::Strikethrough;
    return ExtensionKind::None;
}

bool is_parsed_task_item(cmark_node* node) {
    return cmark_node_get_type(node) == CMARK_NODE_ITEM && std::strcmp(cmark_node_get_type_string(node), "tasklist") == 0;
}

// The box of a task item that the parser left unmarked: it reads task markers only at the start
// of a line, so items inside block quotes keep "[ ]" as text. 0 when the item holds none, else
// the character in the box. `in_quote`: the item stands inside a block quote.
char unmarked_task_box(cmark_node* item, const SourceLines& lines, bool in_quote) {
    if (!in_quote || cmark_node_get_type(item) != CMARK_NODE_ITEM || is_parsed_task_item(item)) return 0;
    cmark_node* paragraph = cmark_node_first_child(item);
    if (!paragraph || cmark_node_get_type(paragraph) != CMARK_NODE_PARAGRAPH) return 0;
    cmark_node* text = cmark_node_first_child(paragraph);
    if (!text || cmark_node_get_type(text) != CMARK_NODE_TEXT || !literal_view(text).starts_with('[')) return 0;
    int line = cmark_node_get_start_line(paragraph);
    if (line != cmark_node_get_start_line(item)) return 0;
    std::string_view source = lines.line(line);
    auto column = static_cast<std::size_t>(std::max(cmark_node_get_start_column(paragraph) - 1, 0));
    if (column > source.size()) return 0;
    std::string_view rest = source.substr(column);
    if (rest.size() < 3 || rest[0] != '[' || rest[2] != ']') return 0;
    if (rest[1] != ' ' && rest[1] != 'x' && rest[1] != 'X') return 0;
    // Like the parser, a box needs a space or tab after it.
    if (rest.size() <= 3 || (rest[3] != ' ' && rest[3] != '\t')) return 0;
    return rest[1];
}

// Characters a URL may hold as written; every other byte is percent-encoded.
bool is_href_safe(unsigned char c) {
    if (c >= 0x80 || c <= 0x20 || c == 0x7F) return false;
    switch (c) {
        case '"': case '<': case '>': case '[': case '\\': case ']': case '^': case '`': case '{': case '|': case '}':
            return false;
        default:
            return true;
    }
}

void append_href_escaped(std::string& out, std::string_view url) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (char ch : url) {
        auto c = static_cast<unsigned char>(ch);
        if (c == '&') out += "&amp;";
        else if (is_href_safe(c)) out += ch;
        else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
}

void append_number(std::string& out, int value) {
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// Plain text of a node's content: text and code as written, breaks as spaces.
std::string plain_text(cmark_node* node) {
    std::string text;
    walk_tree(node, [&](cmark_node* child) {
        switch (child->type) {
            case CMARK_NODE_TEXT:
            case CMARK_NODE_CODE: text += chunk_text(child->as.literal); break;
            case CMARK_NODE_SOFTBREAK:
            case CMARK_NODE_LINEBREAK: text += ' '; break;
            default: break;
        }
    });
    return text;
}

class HtmlWriter {
public:
    HtmlWriter(cmark_node* root, const SourceLines& lines, const std::vector<Alert>& alerts, RawHtml raw, CodeFill fill,
               BlockReuse* reuse)
        : root_(root), lines_(lines), alerts_(alerts), positions_(lines), raw_(raw), fill_(fill), reuse_(reuse) {}

    WrittenHtml write(std::size_t size_hint, bool release_blocks) {
        // Our markup is a few times the text; capacity that is never written costs no memory,
        // while growing by copies would hold two buffers at once.
        out_.reserve(5 * size_hint + 64);
        CodeBlocksAhead ahead(blocks_needing_grammar(code_blocks_to_highlight(root_, blocks_taken_over())));
        ahead_ = &ahead;
        defer_code_ = ahead.has_helpers();
        for (cmark_node* block = cmark_node_first_child(root_); block; ++block_number_) {
            if (!take_over(block)) write_block(block);
            cmark_node* next = cmark_node_next(block);
            // Footnote definitions may be reached from one another, so they stay to the end.
            if (release_blocks && cmark_node_get_type(block) != CMARK_NODE_FOOTNOTE_DEFINITION) {
                to_free_.push_back({block_number_, block});
                free_written_blocks();
            }
            block = next;
        }
        while (!holes_.empty()) fill_oldest_hole();
        free_written_blocks();
        ahead_ = nullptr;
        return {std::move(out_), std::move(segments_), std::move(clean_), std::move(unsettled_)};
    }

    // Blocks that follow markup ending a line, with their headings' anchors given (those of
    // block k from `first_anchor[k]` on): the part of the one pass's markup they make.
    WrittenHtml write_blocks(std::span<cmark_node* const> blocks, std::span<const std::string> anchors,
                             std::span<const std::size_t> first_anchor) {
        anchors_given_ = true;
        std::vector<cmark_node*> tops(blocks.begin(), blocks.end());
        // Highlighted by this writer as it goes: the blocks are written on several threads already.
        CodeBlocksAhead ahead(code_blocks_to_highlight(tops, blocks_taken_over()), false);
        ahead_ = &ahead;
        for (cmark_node* block : blocks) {
            std::size_t k = block_number_;
            given_anchors_ = anchors.subspan(first_anchor[k] - first_anchor[0], first_anchor[k + 1] - first_anchor[k]);
            next_given_ = 0;
            if (!take_over(block)) write_block(block);
            ++block_number_;
        }
        ahead_ = nullptr;
        return {std::move(out_), std::move(segments_), std::move(clean_), std::move(unsettled_)};
    }

private:
    void write_block(cmark_node* block) {
        // One block's inline places at a time: the table stays small for any document.
        positions_.measure(block);
        walk_tree(
            block,
            [&](cmark_node* node) {
                bool children_written = visit(node, true);
                if (node == block && is_leaf_block(node)) end_segment(node);
                return !children_written;
            },
            [&](cmark_node* node) {
                visit(node, false);
                if (node == block) end_segment(node);
            });
        claimed_.clear();
        next_claimed_ = 0;
    }

    // The top-level blocks whose markup may be taken over, so their code is not highlighted.
    std::vector<bool> blocks_taken_over() const {
        std::vector<bool> skip;
        if (!reuse_) return skip;
        for (const ReusableBlock* candidate : reuse_->candidates) skip.push_back(candidate != nullptr);
        return skip;
    }

    // Puts the block's markup from the last render in place when it may stand as it was; true
    // then. Records the block for the next render either way.
    bool take_over(cmark_node* block) {
        if (!reuse_) return false;
        WrittenBlock record;
        record.start_line = cmark_node_get_start_line(block);
        record.end_line = cmark_node_get_end_line(block);
        record.footnote = cmark_node_get_type(block) == CMARK_NODE_FOOTNOTE_DEFINITION;
        record.after_line_end = out_.empty() || out_.back() == '\n';
        const ReusableBlock* candidate =
            block_number_ < reuse_->candidates.size() ? reuse_->candidates[block_number_] : nullptr;
        bool taken = false;
        if (candidate && candidate->block->after_line_end == record.after_line_end) {
            // Its headings claim their anchors now, as writing it would; when earlier headings
            // changed what they get, the block is written with the anchors claimed here.
            const auto& bases = candidate->block->anchor_bases;
            if (anchors_given_) claimed_.assign(given_anchors_.begin(), given_anchors_.begin() + bases.size());
            else for (const std::string& base : bases) claimed_.push_back(anchors_.claim(base));
            taken = claimed_ == candidate->block->anchors;
        }
        reuse_->taken.push_back(taken);
        if (!taken) {
            reuse_->written.push_back(std::move(record));
            return false;
        }
        reuse_->written.push_back(*candidate->block);
        claimed_.clear();
        put_in_place(*candidate);
        return true;
    }

    void put_in_place(const ReusableBlock& block) {
        std::size_t begin = out_.size();
        out_ += block.html;
        for (const MarkupRange& range : block.clean) clean_.push_back({begin + range.begin, begin + range.end});
        unsettled_.insert(unsettled_.end(), block.unsettled.begin(), block.unsettled.end());
        segments_.push_back({out_.size(), block.raw, block.settled, unsettled_.size()});
        in_footnotes_ = false;
        fill_holes();
    }

    // Whether a test build holds code back to the end of the document, or else of each block;
    // never in the program.
    bool holds_code_back([[maybe_unused]] bool to_document_end) const {
#ifdef SCRIPTORY_CODE_FILL_MODES
        return fill_ == (to_document_end ? CodeFill::AtDocumentEnd : CodeFill::AtBlockEnd);
#else
        return false;
#endif
    }

    static bool is_leaf_block(cmark_node* node) {
        cmark_node_type type = cmark_node_get_type(node);
        return type == CMARK_NODE_HTML_BLOCK || type == CMARK_NODE_THEMATIC_BREAK || type == CMARK_NODE_CODE_BLOCK;
    }

    // Top-level blocks written and used up, freed once no code block in them waits for its code;
    // what they held goes back to the system now and then, as the output takes their place.
    void free_written_blocks() {
        constexpr std::size_t kReleaseStep = 16 * 1024 * 1024;
        while (!to_free_.empty() && (holes_.empty() || to_free_.front().first < holes_.front().block)) {
            cmark_node_free(to_free_.front().second);
            to_free_.pop_front();
            if (out_.size() >= released_at_ + kReleaseStep) {
                return_free_memory();
                released_at_ = out_.size();
            }
        }
    }

    // Puts the oldest waiting block's code in its place, waiting for it when a helper still has
    // it, and moves every place recorded after it.
    void fill_oldest_hole() {
        Hole hole = holes_.front();
        holes_.pop_front();
        std::string code;
        bool clean = ahead_->take_next(code);
        std::size_t at = hole.at, length = code.size();
        out_.insert(at, code);
        for (Hole& later : holes_) later.at += length;
        bool current = hole.segment == kCurrentSegment;
        for (std::size_t k = current ? segments_.size() : hole.segment; k < segments_.size(); ++k) segments_[k].end += length;
        auto next_clean = clean_.end();
        for (; next_clean != clean_.begin() && std::prev(next_clean)->begin >= at; --next_clean) {
            std::prev(next_clean)->begin += length;
            std::prev(next_clean)->end += length;
        }
        if (clean) clean_.insert(next_clean, {at, at + length});
        for (auto part = pending_.rbegin(); part != pending_.rend() && part->range.begin >= at; ++part) {
            part->range.begin += length;
            part->range.end += length;
        }
        if (current) {
            if (!clean) settled_ = false;  // the sanitiser's reader could not clean it either
        } else {
            move_unsettled_parts(hole.segment, at, length, clean);
        }
        free_written_blocks();
    }

    // The parts of an ended segment after `at` move by `length`.
    void move_unsettled_parts(std::size_t index, std::size_t at, std::size_t length, bool clean) {
        HtmlSegment& segment = segments_[index];
        if (!clean) segment.settled = false;
        if (!segment.settled) return;
        std::size_t begin = index == 0 ? 0 : segments_[index - 1].end;
        std::size_t first = index == 0 ? 0 : segments_[index - 1].unsettled_end;
        for (std::size_t k = segment.unsettled_end; k-- > first && unsettled_[k].begin >= at - begin;) {
            if (unsettled_[k].end + length > UINT32_MAX) {
                segment.settled = false;  // offsets of 4 GiB or more do not fit a part
                return;
            }
            unsettled_[k].begin += static_cast<std::uint32_t>(length);
            unsettled_[k].end += static_cast<std::uint32_t>(length);
        }
    }

    // Blocks whose code is ready are put in place; the oldest waits when too much follows it.
    void fill_holes() {
        if (holds_code_back(true)) return;
        constexpr std::size_t kMostHoles = 64, kMostAfterHole = 256 * 1024;
        while (!holes_.empty() &&
               (holes_.size() > kMostHoles || out_.size() - holes_.front().at > kMostAfterHole || ahead_->next_done())) {
            fill_oldest_hole();
        }
    }

    // Closes the segment of a top-level block; the footnote definitions share one section.
    // Titles never cross from one block into the next, so each block is translated alone.
    void end_segment(cmark_node* node) {
        std::vector<HtmlSegment>& segments = segments_;
        fill_holes();
        // Code put in place moves where the block begins; a title that changes length would move
        // the places of code still to come.
        auto block_begin = [&] { return segments.empty() ? 0 : segments.back().end; };
        bool holes_here = !holes_.empty() && holes_.back().at >= block_begin();
        if (holes_here && (holds_code_back(false) ||
                           out_.find("<p class=\"markdown-alert-title\">", block_begin()) != std::string::npos)) {
            while (!holes_.empty()) fill_oldest_hole();
        }
        std::size_t begin = block_begin(), size = out_.size();
        translate_alert_titles(out_, begin);
        // A longer title moves the clean code and the unsettled parts after it; the sanitiser
        // reads the whole block again.
        if (out_.size() != size) {
            while (!clean_.empty() && clean_.back().begin >= begin) clean_.pop_back();
            settled_ = false;
        }
        bool footnote = cmark_node_get_type(node) == CMARK_NODE_FOOTNOTE_DEFINITION;
        bool joined = footnote && in_footnotes_ && !segments.empty();
        if (!joined) segments.push_back({});
        HtmlSegment& segment = segments.back();
        std::size_t segment_begin = segments.size() < 2 ? 0 : segments[segments.size() - 2].end;
        segment.end = out_.size();
        segment.raw = segment.raw || raw_seen_;
        // Offsets within a block of 4 GiB or more do not fit a part.
        bool fits = pending_.empty() || pending_.back().range.end - segment_begin <= UINT32_MAX;
        segment.settled = !segment.raw && settled_ && fits && (!joined || segment.settled);
        for (const PendingPart& part : segment.settled ? pending_ : std::vector<PendingPart>()) {
            unsettled_.push_back({static_cast<std::uint32_t>(part.range.begin - segment_begin),
                                  static_cast<std::uint32_t>(part.range.end - segment_begin), part.code});
        }
        segment.unsettled_end = unsettled_.size();
        for (auto hole = holes_.rbegin(); hole != holes_.rend() && hole->segment == kCurrentSegment; ++hole) {
            hole->segment = segments.size() - 1;
        }
        pending_.clear();
        in_footnotes_ = footnote;
        raw_seen_ = false;
        settled_ = true;
    }

    // The start tag written from `begin` on is left for the sanitiser to rewrite.
    void unsettle_tag(std::size_t begin) { pending_.push_back({{begin, out_.size()}, false}); }

    void append_text(std::string_view text) { append_escaped(out_, text, EscapeFor::Text); }
    void append_attribute(std::string_view value) { append_escaped(out_, value, EscapeFor::Attribute); }

    void cr() {
        if (!out_.empty() && out_.back() != '\n') out_ += '\n';
    }

    void span_attribute(int start_line, int start_column, int end_line, int end_column) {
        out_ += " data-sourcepos=\"";
        append_span(out_, start_line, start_column, end_line, end_column);
        out_ += '"';
    }

    static void append_span(std::string& out, int start_line, int start_column, int end_line, int end_column) {
        append_number(out, start_line);
        out += ':';
        append_number(out, start_column);
        out += '-';
        append_number(out, end_line);
        out += ':';
        append_number(out, end_column);
    }

    static std::string span_text(cmark_node* node) {
        std::string value;
        append_span(value, cmark_node_get_start_line(node), cmark_node_get_start_column(node), cmark_node_get_end_line(node),
                    cmark_node_get_end_column(node));
        return value;
    }

    void block_span(cmark_node* node) {
        span_attribute(cmark_node_get_start_line(node), cmark_node_get_start_column(node), cmark_node_get_end_line(node),
                       cmark_node_get_end_column(node));
    }

    void inline_span(cmark_node* node) {
        SourceSpan span = positions_.of(node);
        span_attribute(span.start_line, span.start_column, span.end_line, span.end_column);
    }

    void open_inline(const char* tag, cmark_node* node) {
        out_ += '<';
        out_ += tag;
        inline_span(node);
        out_ += '>';
    }

    void close(const char* tag) {
        out_ += "</";
        out_ += tag;
        out_ += '>';
    }

    void raw_html(std::string_view literal) {
        if (raw_ == RawHtml::Text) {
            append_text(literal);
            return;
        }
        raw_seen_ = true;
        out_ += literal;
    }

    // Writes the node's opening or closing part; true when its children are written already.
    bool visit(cmark_node* node, bool entering) {
        if (box_to_skip_ < 0 && cmark_node_get_type(node) != CMARK_NODE_TEXT) box_to_skip_ = 0;
        switch (cmark_node_get_type(node)) {
            case CMARK_NODE_DOCUMENT: return false;
            case CMARK_NODE_BLOCK_QUOTE:
                quote_depth_ += entering ? 1 : -1;
                block_quote(node, entering);
                return false;
            case CMARK_NODE_LIST: list(node, entering); return false;
            case CMARK_NODE_ITEM: item(node, entering); return false;
            case CMARK_NODE_HEADING: heading(node, entering); return false;
            case CMARK_NODE_CODE_BLOCK: code_block(node); return false;
            case CMARK_NODE_HTML_BLOCK:
                cr();
                raw_html(literal_view(node));
                cr();
                return false;
            case CMARK_NODE_THEMATIC_BREAK:
                cr();
                out_ += "<hr";
                block_span(node);
                out_ += ">\n";
                return false;
            case CMARK_NODE_PARAGRAPH: paragraph(node, entering); return false;
            case CMARK_NODE_FOOTNOTE_DEFINITION: footnote_definition(node, entering); return false;
            case CMARK_NODE_TEXT: text(literal_view(node)); return false;
            case CMARK_NODE_SOFTBREAK: out_ += '\n'; return false;
            case CMARK_NODE_LINEBREAK:
                out_ += "<br";
                inline_span(node);
                out_ += ">\n";
                return false;
            case CMARK_NODE_CODE:
                open_inline("code", node);
                append_text(literal_view(node));
                close("code");
                return false;
            case CMARK_NODE_HTML_INLINE: raw_html(literal_view(node)); return false;
            case CMARK_NODE_EMPH: entering ? open_inline("em", node) : close("em"); return false;
            case CMARK_NODE_STRONG: entering ? open_inline("strong", node) : close("strong"); return false;
            case CMARK_NODE_LINK: link(node, entering); return false;
            case CMARK_NODE_IMAGE: image(node); return true;
            case CMARK_NODE_FOOTNOTE_REFERENCE: footnote_reference(node, entering); return false;
            default: break;
        }
        switch (extension_kind(node)) {
            case ExtensionKind::Table: table(node, entering); break;
            case ExtensionKind::TableRow: table_row(node, entering); break;
            case ExtensionKind::TableCell: table_cell(node, entering); break;
            case ExtensionKind::Strikethrough: entering ? open_inline("del", node) : close("del"); break;
            case ExtensionKind::None: break;
        }
        return false;
    }

    void text(std::string_view literal) {
        if (box_to_skip_ > 0) {
            std::size_t skip = std::min<std::size_t>(box_to_skip_, literal.size());
            box_to_skip_ -= static_cast<int>(skip);
            literal.remove_prefix(skip);
            // The white space after the box goes with it, as a paragraph drops its leading spaces.
            if (box_to_skip_ == 0) box_to_skip_ = -1;
        }
        if (box_to_skip_ < 0) {
            std::size_t spaces = literal.find_first_not_of(" \t");
            literal.remove_prefix(spaces == std::string_view::npos ? literal.size() : spaces);
            // Spaces may continue in the next text.
            if (!literal.empty()) box_to_skip_ = 0;
        }
        append_text(literal);
    }

    void block_quote(cmark_node* node, bool entering) {
        const Alert* alert = alerts_.empty() ? nullptr
                                             : alert_at(alerts_, cmark_node_get_start_line(node), cmark_node_get_start_column(node));
        cr();
        if (!alert) {
            if (entering) {
                out_ += "<blockquote";
                block_span(node);
                out_ += ">\n";
            } else {
                out_ += "</blockquote>\n";
            }
            return;
        }
        if (!entering) {
            out_ += "</div>\n";
            return;
        }
        out_ += "<div class=\"markdown-alert markdown-alert-";
        out_ += alert->kind;
        out_ += '"';
        block_span(node);
        out_ += ">\n<p class=\"markdown-alert-title\">";
        append_text(alert->title);
        out_ += "</p>\n";
    }

    void list(cmark_node* node, bool entering) {
        bool bullet = cmark_node_get_list_type(node) == CMARK_BULLET_LIST;
        if (!entering) {
            out_ += bullet ? "</ul>\n" : "</ol>\n";
            return;
        }
        cr();
        out_ += bullet ? "<ul" : "<ol";
        for (cmark_node* child = cmark_node_first_child(node); child; child = cmark_node_next(child)) {
            if (is_parsed_task_item(child) || unmarked_task_box(child, lines_, quote_depth_ > 0)) {
                out_ += " class=\"contains-task-list\"";
                break;
            }
        }
        block_span(node);
        int start = cmark_node_get_list_start(node);
        if (!bullet && start != 1) {
            out_ += " start=\"";
            append_number(out_, start);
            out_ += '"';
        }
        out_ += ">\n";
    }

    void item(cmark_node* node, bool entering) {
        if (!entering) {
            out_ += "</li>\n";
            return;
        }
        cr();
        char box = unmarked_task_box(node, lines_, quote_depth_ > 0);
        if (!box && !is_parsed_task_item(node)) {
            out_ += "<li";
            block_span(node);
            out_ += '>';
            return;
        }
        // The box of an unmarked item is left out of its text, as the parser leaves it out.
        if (box) box_to_skip_ = 3;
        bool checked = box ? box != ' ' : cmark_gfm_extensions_get_tasklist_item_checked(node);
        out_ += "<li class=\"task-list-item\"";
        block_span(node);
        out_ += "><input type=\"checkbox\" class=\"task-list-item-checkbox\"";
        if (checked) out_ += " checked=\"\"";
        out_ += " disabled=\"\"> ";
    }

    void heading(cmark_node* node, bool entering) {
        char tag[3] = {'h', static_cast<char>('0' + cmark_node_get_heading_level(node)), '\0'};
        if (entering) {
            cr();
            heading_text_ = plain_text(node);
            std::string base = reuse_ || !anchors_given_ ? heading_anchor(heading_text_) : std::string();
            if (anchors_given_) heading_anchor_ = next_given_ < given_anchors_.size() ? given_anchors_[next_given_++] : "";
            else heading_anchor_ = next_claimed_ < claimed_.size() ? claimed_[next_claimed_++] : anchors_.claim(base);
            if (reuse_) {
                reuse_->written.back().anchor_bases.push_back(std::move(base));
                reuse_->written.back().anchors.push_back(heading_anchor_);
            }
            std::size_t begin = out_.size();
            out_ += '<';
            out_ += tag;
            out_ += " id=\"";
            append_attribute(heading_anchor_);
            out_ += '"';
            heading_span(node);
            out_ += '>';
            unsettle_tag(begin);
            return;
        }
        std::size_t begin = out_.size();
        out_ += "<a href=\"#";
        append_attribute(heading_anchor_);
        out_ += "\" aria-label=\"Link to heading '";
        append_attribute(heading_text_);
        out_ += "'\" data-heading-content=\"";
        append_attribute(heading_text_);
        out_ += "\" class=\"anchor\">";
        unsettle_tag(begin);
        out_ += "</a>";
        close(tag);
        out_ += '\n';
    }

    // An underlined heading ends with its underline; the parser stretches it to the next block.
    void heading_span(cmark_node* node) {
        if (!node->as.heading.setext) {
            block_span(node);
            return;
        }
        int end_line = cmark_node_get_start_line(node) + 1;
        for (cmark_node* child = cmark_node_first_child(node); child; child = cmark_node_next(child)) {
            cmark_node_type type = cmark_node_get_type(child);
            if (type == CMARK_NODE_SOFTBREAK || type == CMARK_NODE_LINEBREAK) ++end_line;
        }
        end_line = std::min(end_line, cmark_node_get_end_line(node));
        span_attribute(cmark_node_get_start_line(node), cmark_node_get_start_column(node), end_line,
                       static_cast<int>(lines_.line(end_line).size()));
    }

    void code_block(cmark_node* node) {
        cr();
        std::string_view word = code_block_language(node);
        if (word == "math") {
            out_ += "<pre lang=\"math\"";
            block_span(node);
            out_ += "><code>";
            append_text(literal_view(node));
        } else {
            TagAttributes attributes{{"data-sourcepos", span_text(node)}};
            if (*cmark_node_get_fence_info(node)) attributes.emplace("lang", std::string(word));
            write_pre_tag(out_, attributes);
            write_code_tag(out_, {});
            std::size_t inside = out_.size();
            if (!ahead_ || !ahead_->is_next(node)) {
                highlight_code(out_, word, literal_view(node));
                pending_.push_back({{inside, out_.size()}, true});
            } else if (defer_code_) {
                // Helpers highlight it while the writer goes on; its code is put in place later.
                fill_holes();
                ahead_->pass_next();
                holes_.push_back({out_.size(), kCurrentSegment, block_number_});
            } else if (ahead_->take_next(out_)) {
                clean_.push_back({inside, out_.size()});
            } else {
                settled_ = false;  // the sanitiser's reader could not clean it either
            }
        }
        out_ += "</code></pre>\n";
    }

    static bool in_tight_list(cmark_node* paragraph) {
        cmark_node* parent = cmark_node_parent(paragraph);
        cmark_node* grandparent = parent ? cmark_node_parent(parent) : nullptr;
        return grandparent && cmark_node_get_type(grandparent) == CMARK_NODE_LIST && cmark_node_get_list_tight(grandparent);
    }

    static bool ends_footnote(cmark_node* paragraph) {
        cmark_node* parent = cmark_node_parent(paragraph);
        return parent && cmark_node_get_type(parent) == CMARK_NODE_FOOTNOTE_DEFINITION &&
               cmark_node_last_child(parent) == paragraph;
    }

    void paragraph(cmark_node* node, bool entering) {
        if (in_tight_list(node)) return;
        if (entering) {
            cr();
            out_ += "<p";
            block_span(node);
            out_ += '>';
            return;
        }
        if (ends_footnote(node)) {
            out_ += ' ';
            back_links(cmark_node_parent(node));
        }
        out_ += "</p>\n";
    }

    void link(cmark_node* node, bool entering) {
        if (!entering) {
            close("a");
            --link_depth_;
            return;
        }
        enter_link();
        std::size_t begin = out_.size();
        out_ += "<a";
        inline_span(node);
        out_ += " href=\"";
        append_href_escaped(out_, cmark_node_get_url(node));
        out_ += '"';
        title_attribute(node);
        out_ += '>';
        unsettle_tag(begin);
    }

    // A link within a link is taken apart by the HTML parser; only the sanitiser's parser
    // knows how.
    void enter_link() {
        if (link_depth_++ > 0) settled_ = false;
    }

    void image(cmark_node* node) {
        std::size_t begin = out_.size();
        out_ += "<img";
        inline_span(node);
        out_ += " src=\"";
        append_href_escaped(out_, cmark_node_get_url(node));
        out_ += "\" alt=\"";
        append_attribute(plain_text(node));
        out_ += '"';
        title_attribute(node);
        out_ += '>';
        unsettle_tag(begin);
    }

    void title_attribute(cmark_node* node) {
        std::string_view title = cmark_node_get_title(node);
        if (title.empty()) return;
        out_ += " title=\"";
        append_attribute(title);
        out_ += '"';
    }

    void footnote_reference(cmark_node* node, bool entering) {
        if (!entering) return;
        std::string_view label = chunk_text(node->parent_footnote_def->as.literal);
        out_ += "<sup";
        inline_span(node);
        out_ += " class=\"footnote-ref\">";
        enter_link();
        std::size_t begin = out_.size();
        out_ += "<a href=\"#fn-";
        append_href_escaped(out_, label);
        out_ += "\" id=\"fnref-";
        append_href_escaped(out_, label);
        if (node->footnote.ref_ix > 1) {
            out_ += '-';
            append_number(out_, node->footnote.ref_ix);
        }
        out_ += "\" data-footnote-ref>";
        unsettle_tag(begin);
        --link_depth_;
        append_text(chunk_text(node->as.literal));
        out_ += "</a></sup>";
    }

    void footnote_definition(cmark_node* node, bool entering) {
        if (entering) {
            if (footnote_number_ == 0) footnotes_section();
            ++footnote_number_;
            cr();
            std::size_t begin = out_.size();
            out_ += "<li";
            block_span(node);
            out_ += " id=\"fn-";
            append_href_escaped(out_, chunk_text(node->as.literal));
            out_ += "\">";
            unsettle_tag(begin);
            out_ += '\n';
            return;
        }
        cmark_node* last = cmark_node_last_child(node);
        if (!last || cmark_node_get_type(last) != CMARK_NODE_PARAGRAPH) {
            cr();
            back_links(node);
            out_ += '\n';
        }
        out_ += "</li>\n";
        cmark_node* next = cmark_node_next(node);
        if (!next || cmark_node_get_type(next) != CMARK_NODE_FOOTNOTE_DEFINITION) out_ += "</ol>\n</section>\n";
    }

    // Opens the section that holds the definitions, which the parser gathers at the end.
    void footnotes_section() {
        int start_line = 0, start_column = 0, end_line = 0, end_column = 0;
        for (cmark_node* def = cmark_node_last_child(root_); def && cmark_node_get_type(def) == CMARK_NODE_FOOTNOTE_DEFINITION;
             def = cmark_node_previous(def)) {
            int line = cmark_node_get_start_line(def);
            if (start_line == 0 || line < start_line) start_line = line, start_column = cmark_node_get_start_column(def);
            if (cmark_node_get_end_line(def) > end_line) {
                end_line = cmark_node_get_end_line(def);
                end_column = cmark_node_get_end_column(def);
            }
        }
        cr();
        out_ += "<section";
        span_attribute(start_line, start_column, end_line, end_column);
        out_ += " class=\"footnotes\" data-footnotes=\"\">\n<ol>\n";
    }

    void back_links(cmark_node* definition) {
        std::string_view label = chunk_text(definition->as.literal);
        for (int k = 1; k <= definition->footnote.def_count; ++k) {
            if (k > 1) out_ += ' ';
            std::size_t begin = out_.size();
            out_ += "<a href=\"#fnref-";
            append_href_escaped(out_, label);
            if (k > 1) {
                out_ += '-';
                append_number(out_, k);
            }
            out_ += "\" class=\"footnote-backref\" data-footnote-backref data-footnote-backref-idx=\"";
            std::string index = std::to_string(footnote_number_);
            if (k > 1) index += "-" + std::to_string(k);
            out_ += index;
            out_ += "\" aria-label=\"Back to reference ";
            out_ += index;
            out_ += "\">";
            unsettle_tag(begin);
            out_ += "\xE2\x86\xA9";
            if (k > 1) {
                out_ += "<sup class=\"footnote-ref\">";
                append_number(out_, k);
                out_ += "</sup>";
            }
            out_ += "</a>";
        }
    }

    void table(cmark_node* node, bool entering) {
        if (entering) {
            cr();
            out_ += "<table";
            block_span(node);
            out_ += ">\n";
            alignments_ = cmark_gfm_extensions_get_table_alignments(node);
            columns_ = cmark_gfm_extensions_get_table_columns(node);
            body_open_ = false;
            return;
        }
        if (body_open_) out_ += "</tbody>\n";
        out_ += "</table>\n";
        body_open_ = false;
    }

    void table_row(cmark_node* node, bool entering) {
        bool header = cmark_gfm_extensions_get_table_row_is_header(node);
        if (entering) {
            cr();
            if (header) out_ += "<thead>\n";
            else if (!body_open_) {
                out_ += "<tbody>\n";
                body_open_ = true;
            }
            out_ += "<tr";
            block_span(node);
            out_ += ">\n";
            row_header_ = header;
            cell_index_ = 0;
            row_ = node;
            return;
        }
        cr();
        out_ += "</tr>\n";
        if (header) out_ += "</thead>\n";
    }

    void table_cell(cmark_node* node, bool entering) {
        const char* tag = row_header_ ? "th" : "td";
        if (!entering) {
            close(tag);
            out_ += '\n';
            ++cell_index_;
            return;
        }
        cr();
        out_ += '<';
        out_ += tag;
        if (cmark_node_get_start_column(node) > 0) block_span(node);
        else {
            // Cells the parser adds to fill a short row have no place of their own.
            int line = cmark_node_get_start_line(row_), column = cmark_node_get_end_column(row_);
            span_attribute(line, column, line, column);
        }
        char alignment = alignments_ && cell_index_ < columns_ ? static_cast<char>(alignments_[cell_index_]) : 0;
        if (alignment == 'l') out_ += " align=\"left\"";
        else if (alignment == 'c') out_ += " align=\"center\"";
        else if (alignment == 'r') out_ += " align=\"right\"";
        out_ += '>';
    }

    cmark_node* root_;
    const SourceLines& lines_;
    const std::vector<Alert>& alerts_;
    InlinePositions positions_;
    RawHtml raw_;
    [[maybe_unused]] CodeFill fill_;
    BlockReuse* reuse_;
    bool anchors_given_ = false;
    std::span<const std::string> given_anchors_;  // of the block's headings, in order
    std::size_t next_given_ = 0;
    // Anchors claimed for the headings of the block being written, before it was written.
    std::vector<std::string> claimed_;
    std::size_t next_claimed_ = 0;
    CodeBlocksAhead* ahead_ = nullptr;  // while writing
    bool defer_code_ = false;           // code blocks are put in place after the writer passed them
    // A code element whose inside waits for the block's code.
    static constexpr std::size_t kCurrentSegment = SIZE_MAX;
    struct Hole {
        std::size_t at;       // in the markup
        std::size_t segment;  // its index, or kCurrentSegment while the segment is being written
        std::size_t block;    // number of its top-level block
    };
    std::deque<Hole> holes_;  // oldest first, in the order the blocks are taken
    std::deque<std::pair<std::size_t, cmark_node*>> to_free_;  // top-level blocks by number
    std::size_t block_number_ = 0, released_at_ = 0;
    std::vector<HtmlSegment> segments_;
    std::string out_;
    std::vector<MarkupRange> clean_;
    std::vector<UnsettledPart> unsettled_;  // of the segments ended so far
    struct PendingPart {
        MarkupRange range;  // from the start of the markup
        bool code = false;
    };
    std::vector<PendingPart> pending_;      // of the block being written
    bool settled_ = true;                   // the block being written may be settled
    int link_depth_ = 0;
    AnchorNames anchors_;
    std::string heading_text_, heading_anchor_;
    int footnote_number_ = 0;
    std::uint8_t* alignments_ = nullptr;
    unsigned columns_ = 0, cell_index_ = 0;
    bool body_open_ = false, row_header_ = false;
    bool raw_seen_ = false, in_footnotes_ = false;
    int quote_depth_ = 0;  // block quotes open around the node being written
    int box_to_skip_ = 0;  // characters of an unmarked task box still to leave out; -1: its spaces
    cmark_node* row_ = nullptr;
};

}  // namespace

std::vector<std::string> heading_anchors(std::span<cmark_node* const> blocks,
                                         std::span<const ReusableBlock* const> candidates,
                                         std::vector<std::size_t>& first_anchor) {
    std::vector<std::string> anchors;
    AnchorNames names;
    first_anchor.assign(1, 0);
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        // A block that may be taken over claims the anchors it had first, as the writer has it.
        std::size_t claimed = 0;
        if (k < candidates.size() && candidates[k]) {
            for (const std::string& base : candidates[k]->block->anchor_bases) anchors.push_back(names.claim(base));
            claimed = candidates[k]->block->anchor_bases.size();
        }
        // In the order the writer meets the headings.
        std::size_t heading = 0;
        walk_blocks(blocks[k], [&](cmark_node* node) {
            if (cmark_node_get_type(node) != CMARK_NODE_HEADING || heading++ < claimed) return;
            anchors.push_back(names.claim(heading_anchor(plain_text(node))));
        });
        first_anchor.push_back(anchors.size());
    }
    return anchors;
}

WrittenHtml write_blocks_html(cmark_node* root, std::span<cmark_node* const> blocks, const SourceLines& lines,
                              const std::vector<Alert>& alerts, RawHtml raw, std::span<const std::string> anchors,
                              std::span<const std::size_t> first_anchor, BlockReuse* reuse) {
    return HtmlWriter(root, lines, alerts, raw, CodeFill::AsReady, reuse).write_blocks(blocks, anchors, first_anchor);
}

WrittenHtml write_document_html(cmark_node* root, const SourceLines& lines, const std::vector<Alert>& alerts,
                                std::size_t size_hint, bool release_blocks, RawHtml raw, CodeFill fill,
                                BlockReuse* reuse) {
    return HtmlWriter(root, lines, alerts, raw, fill, reuse).write(size_hint, release_blocks);
}

}  // namespace scriptory
