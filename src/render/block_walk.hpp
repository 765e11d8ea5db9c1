#pragma once
// A walk over the blocks of a tree that enters only blocks that hold blocks (document, block
// quote, list, item, footnote definition): paragraphs and the like hold no blocks.
#include <cmark-gfm.h>

namespace scriptory {

inline bool holds_blocks(cmark_node* node) {
    switch (cmark_node_get_type(node)) {
        case CMARK_NODE_DOCUMENT: case CMARK_NODE_BLOCK_QUOTE: case CMARK_NODE_LIST: case CMARK_NODE_ITEM:
        case CMARK_NODE_FOOTNOTE_DEFINITION:
            return true;
        default:
            return false;
    }
}

// Calls `visit` on `top` and on every block under it, in document order. Iterative, so any
// depth of nesting walks in constant stack.
template <class Visit>
void walk_blocks(cmark_node* top, Visit&& visit) {
    for (cmark_node* node = top; node;) {
        visit(node);
        if (holds_blocks(node) && cmark_node_first_child(node)) {
            node = cmark_node_first_child(node);
            continue;
        }
        while (node && node != top && !cmark_node_next(node)) node = cmark_node_parent(node);
        node = node && node != top ? cmark_node_next(node) : nullptr;
    }
}

}  // namespace scriptory
