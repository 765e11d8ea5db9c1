#pragma once
// Fields of the parser's nodes read in place. The library's own getters are calls into it, and
// its literal getter copies text that still lies in its paragraph's buffer into a string of its
// own, once per node: a malloc and a copy for most text of a document.
#include <cmark-gfm.h>
#include <cmark-gfm/node.h>
#include <cmark-gfm_version.h>

#include <string_view>

#if CMARK_GFM_VERSION != ((0 << 24) | (29 << 16) | (0 << 8) | 6)
#error "node fields are read from the node layout of cmark-gfm 0.29.0.gfm.6; check them for this version"
#endif

namespace scriptory {

inline std::string_view chunk_text(const cmark_chunk& chunk) {
    return {reinterpret_cast<const char*>(chunk.data), static_cast<std::size_t>(chunk.len)};
}

// What cmark_node_get_literal gives, without its copy; empty where it gives none.
inline std::string_view literal_view(const cmark_node* node) {
    switch (node->type) {
        case CMARK_NODE_HTML_BLOCK: case CMARK_NODE_TEXT: case CMARK_NODE_HTML_INLINE: case CMARK_NODE_CODE:
        case CMARK_NODE_FOOTNOTE_REFERENCE:
            return chunk_text(node->as.literal);
        case CMARK_NODE_CODE_BLOCK:
            return chunk_text(node->as.code.literal);
        default:
            return {};
    }
}

}  // namespace scriptory
