#pragma once
// A walk over a parsed tree with the events of the library's own iterator, in its order, read
// straight from the nodes: no iterator to allocate per walk, no library call per step.
#include "render/node_fields.hpp"

namespace scriptory {

// Nodes the library's iterator enters without leaving again.
inline bool is_walk_leaf(const cmark_node* node) {
    switch (node->type) {
        case CMARK_NODE_HTML_BLOCK: case CMARK_NODE_THEMATIC_BREAK: case CMARK_NODE_CODE_BLOCK: case CMARK_NODE_TEXT:
        case CMARK_NODE_SOFTBREAK: case CMARK_NODE_LINEBREAK: case CMARK_NODE_CODE: case CMARK_NODE_HTML_INLINE:
            return true;
        default:
            return false;
    }
}

// Calls `enter(node)` for `root` and every node under it in document order, and `leave(node)`
// after the children of each node that is no leaf. When `enter` returns false, the node's
// children and its leave are passed over. Iterative, so any depth walks in constant stack.
template <class Enter, class Leave>
void walk_tree(cmark_node* root, Enter&& enter, Leave&& leave) {
    cmark_node* node = root;
    while (node) {
        if (enter(node) && !is_walk_leaf(node)) {
            if (node->first_child) {
                node = node->first_child;
                continue;
            }
            leave(node);
        }
        // Up until a node with a next sibling, leaving each parent on the way.
        while (node != root && !node->next) {
            node = node->parent;
            leave(node);
        }
        node = node == root ? nullptr : node->next;
    }
}

// The same with only entering calls, none passed over.
template <class Enter>
void walk_tree(cmark_node* root, Enter&& enter) {
    walk_tree(root, [&](cmark_node* node) { enter(node); return true; }, [](cmark_node*) {});
}

}  // namespace scriptory
