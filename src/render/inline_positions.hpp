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
    explicit InlinePositions(const SourceLines& lines) : lines_(lines) {}

    // Measures every inline node under `root` (the whole tree or one top-level block), in
    // place of what was measured before; the nodes carry an index into this table in their
    // user data.
    void measure(cmark_node* root);

    SourceSpan of(cmark_node* node) const;

private:
    void measure_block(cmark_node* block, int first_line);
    std::vector<SourceSpan> spans_;
    const SourceLines& lines_;
};

}  // namespace scriptory
