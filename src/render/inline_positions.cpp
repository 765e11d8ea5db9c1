#include "render/inline_positions.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "render/tree_walk.hpp"

namespace scriptory {

namespace {

bool holds_inlines(cmark_node* node) {
    cmark_node* child = cmark_node_first_child(node);
    return child && (cmark_node_get_type(child) & CMARK_NODE_TYPE_MASK) == CMARK_NODE_TYPE_INLINE;
}

int newlines_in(std::string_view text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// Line breaks the inline walk sees directly, and whether the block holds constructs whose
// line breaks leave no trace in the tree (inside code spans and link destinations).
struct BreakCount {
    int breaks = 0;
    bool may_hide_breaks = false;
};

BreakCount count_breaks(cmark_node* block) {
    BreakCount count;
    walk_tree(block, [&](cmark_node* node) {
        switch (node->type) {
            case CMARK_NODE_SOFTBREAK:
            case CMARK_NODE_LINEBREAK: ++count.breaks; break;
            case CMARK_NODE_HTML_INLINE: count.breaks += newlines_in(literal_view(node)); break;
            case CMARK_NODE_CODE:
            case CMARK_NODE_LINK:
            case CMARK_NODE_IMAGE: count.may_hide_breaks = true; break;
            default: break;
        }
    });
    return count;
}

// Nodes the tree walk enters without leaving again.
bool is_leaf(cmark_node_type type) {
    switch (type) {
        case CMARK_NODE_TEXT: case CMARK_NODE_SOFTBREAK: case CMARK_NODE_LINEBREAK: case CMARK_NODE_CODE:
        case CMARK_NODE_HTML_INLINE:
            return true;
        default:
            return false;
    }
}

// The text directly inside a node.
std::string plain_text_of(cmark_node* node) {
    std::string text;
    for (cmark_node* child = cmark_node_first_child(node); child; child = cmark_node_next(child)) {
        text += literal_view(child);
    }
    return text;
}

// A link written as a bare or bracketed address: its text is its destination, perhaps without
// the "http://" or "mailto:" the parser put in front.
bool is_address_link(cmark_node* link, std::string_view text) {
    std::string_view url = cmark_node_get_url(link);
    if (url == text) return true;
    for (std::string_view prefix : {"http://", "mailto:"}) {
        if (url.starts_with(prefix) && url.substr(prefix.size()) == text) return true;
    }
    return false;
}

// Whether a link written with brackets starts at this column of the line.
bool opens_link(std::string_view line, int column) {
    return column > 0 && static_cast<std::size_t>(column) <= line.size() && line[static_cast<std::size_t>(column) - 1] == '[';
}

// A line that begins a link reference definition: up to three spaces, then "[label]:".
bool starts_link_definition(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && i < 3 && line[i] == ' ') ++i;
    if (i >= line.size() || line[i] != '[') return false;
    std::size_t close = line.find("]:", i + 1);
    return close != std::string_view::npos && close > i + 1;
}

void* tag_of(std::size_t index) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(index + 1)); }

}  // namespace

void InlinePositions::measure(cmark_node* root) {
    const SourceLines& lines = lines_;
    spans_.clear();
    walk_tree(
        root,
        [&](cmark_node* node) {
            if (!holds_inlines(node)) return true;
            int first_line = cmark_node_get_start_line(node);
            if (node->type == CMARK_NODE_PARAGRAPH) {
                // Link definitions at a paragraph's start stay inside its span but leave no nodes.
                BreakCount count = count_breaks(node);
                int unseen = cmark_node_get_end_line(node) - first_line - count.breaks;
                if (unseen > 0 && !count.may_hide_breaks) {
                    first_line += unseen;
                } else if (unseen > 0) {
                    auto column = static_cast<std::size_t>(std::max(cmark_node_get_start_column(node) - 1, 0));
                    int definitions = 0;
                    while (definitions < unseen) {
                        std::string_view text = lines.line(first_line + definitions);
                        if (column > text.size() || !starts_link_definition(text.substr(column))) break;
                        ++definitions;
                    }
                    first_line += definitions;
                }
            }
            measure_block(node, first_line);
            return false;
        },
        [](cmark_node*) {});
}

void InlinePositions::measure_block(cmark_node* block, int first_line) {
    int line = first_line;
    int last_end_column = cmark_node_get_start_column(block) - 1;
    int placed_end = last_end_column;  // end of the last element placed on the current line
    // Where a node's span ends: after its children, or at once for a leaf.
    auto end = [&](cmark_node* node) {
        auto type = static_cast<cmark_node_type>(node->type);
        auto index = reinterpret_cast<std::uintptr_t>(node->user_data) - 1;
        SourceSpan& span = spans_[index];
        span.end_line = type == CMARK_NODE_SOFTBREAK || type == CMARK_NODE_LINEBREAK ? span.start_line : line;
        if (span.end_column <= 0) {
            span.end_column = span.start_column + static_cast<int>(literal_view(node).size()) - 1;
            if (span.end_column < span.start_column) span.end_column = span.start_column;
        }
        last_end_column = span.end_column;
        if (type != CMARK_NODE_TEXT && type != CMARK_NODE_SOFTBREAK && type != CMARK_NODE_LINEBREAK) {
            placed_end = std::max(placed_end, span.end_column);
        }
    };
    auto enter = [&](cmark_node* node) {
        if (node == block) return true;
        auto type = static_cast<cmark_node_type>(node->type);
        {
            SourceSpan span;
            span.start_line = line;
            span.start_column = cmark_node_get_start_column(node);
            span.end_column = cmark_node_get_end_column(node);
            if (type == CMARK_NODE_LINEBREAK) {
                // Two or more trailing spaces, or a backslash, end the line.
                std::string_view text = lines_.line(line);
                std::size_t start = text.size();
                if (!text.empty() && text.back() == '\\') --start;
                else while (start > 0 && text[start - 1] == ' ') --start;
                span.start_column = static_cast<int>(std::min(start, text.size() ? text.size() - 1 : 0)) + 1;
                span.end_column = std::max(static_cast<int>(text.size()), span.start_column);
            } else if (type == CMARK_NODE_LINK) {
                // Links found in bare addresses have no place, or the stale place of the text
                // they were cut from; their text stands as written in the line, after whatever
                // was placed before them.
                std::string text = plain_text_of(node);
                std::string_view source = lines_.line(line);
                if (is_address_link(node, text) && !opens_link(source, span.start_column)) {
                    auto from = static_cast<std::size_t>(std::max(placed_end, 0));
                    std::size_t found = text.empty() || from > source.size() ? std::string_view::npos : source.find(text, from);
                    if (found != std::string_view::npos) {
                        // An address in angle brackets spans them too.
                        bool bracketed = found > 0 && source[found - 1] == '<' && source.substr(found + text.size()).starts_with('>');
                        span.start_column = static_cast<int>(found) + (bracketed ? 0 : 1);
                        span.end_column = static_cast<int>(found + text.size()) + (bracketed ? 1 : 0);
                    } else {
                        span.start_column = last_end_column + 1;
                        span.end_column = span.start_column + static_cast<int>(text.size()) - 1;
                    }
                }
            } else if (span.start_column <= 0) {
                span.start_column = last_end_column + 1;
            }
            spans_.push_back(span);
            node->user_data = tag_of(spans_.size() - 1);
            if (type == CMARK_NODE_SOFTBREAK || type == CMARK_NODE_LINEBREAK) {
                ++line;
                placed_end = 0;
            }
            if (type == CMARK_NODE_HTML_INLINE) line += newlines_in(literal_view(node));
        }
        if (is_leaf(type)) end(node);
        return true;
    };
    walk_tree(block, enter, [&](cmark_node* node) {
        if (node != block) end(node);
    });
}


SourceSpan InlinePositions::of(cmark_node* node) const {
    auto tag = reinterpret_cast<std::uintptr_t>(cmark_node_get_user_data(node));
    if (tag == 0 || tag > spans_.size()) return {};
    return spans_[tag - 1];
}

}  // namespace scriptory
