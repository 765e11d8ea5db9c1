#pragma once
// Source positions of inline elements. The parser's own inline lines go wrong after a
// backslash line break and under link definitions, and breaks and bare-address links have
// none, so lines are counted per leaf block from its start; columns are the parser's where
// it has them.
#include <cmark-gfm.h>

#include <vector>

#include "render/source_lines.hpp"

namespace scriptory {

struct SourceSpan {
    int start_line = 0, start_column = 0, end_line = 0, end_column = 0;
};

class InlinePositions {
public:
    // Measures every inline node of the tree; the nodes carry an index into this table in
    // their user data until the tree is freed.
    InlinePositions(cmark_node* root, const SourceLines& lines);

    SourceSpan of(cmark_node* node) const;

private:
    void measure_block(cmark_node* block, int first_line);
    std::vector<SourceSpan> spans_;
    const SourceLines& lines_;
};

}  // namespace scriptory
