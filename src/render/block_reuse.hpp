#pragma once
// Markup of top-level blocks taken over from the last render of a document. While the user
// types, each render differs from the one before in a block or two; every other block's markup
// depends only on things that did not change, so it is put in place as it was written.
//
// What a top-level block's markup depends on, and how each is known unchanged:
// - its lines: the same first and last line, and the same bytes from the start of the first
//   line to the end of the line after the last one (the parser builds a block's inside from its
//   own lines once it knows where the block begins and ends, except that a fenced code block
//   closed by the end of its container ends where the next line does);
// - link reference definitions anywhere in the document: the same definitions, as the parser
//   resolved links with them;
// - footnotes (numbers and back links are counted across the document): blocks whose text holds
//   "[^" (or "[" and an escape or a character reference, which may stand for "^") are never
//   taken over, nor footnote definitions;
// - alerts that start within its lines: the same;
// - heading anchors made unique against earlier headings: its headings claim the same anchors
//   again, or the block is written afresh;
// - whether the markup before it ends a line (the writer begins blocks on a new line): the same;
// - how raw HTML is written: the same.
// Code in taken-over blocks is not highlighted again.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "render/markup_range.hpp"

namespace scriptory {

// A top-level block as the writer wrote it.
struct WrittenBlock {
    int start_line = 0, end_line = 0;
    bool footnote = false;
    bool after_line_end = true;  // the markup before it was empty or ended with a line break
    std::vector<std::string> anchor_bases, anchors;  // of its headings, in order
};

// The markup of a block written before, as the writer puts it in place.
struct ReusableBlock {
    const WrittenBlock* block = nullptr;
    std::string_view html;
    bool raw = false, settled = false;
    std::span<const UnsettledPart> unsettled;  // as offsets in `html`
    std::vector<MarkupRange> clean;            // as offsets in `html`
};

struct BlockReuse {
    // By top-level block number: the markup to take over, or null to write the block.
    std::vector<const ReusableBlock*> candidates;
    // What the writer wrote or took over, one per top-level block.
    std::vector<WrittenBlock> written;
    // By top-level block number: whether its markup was taken over.
    std::vector<bool> taken;
};

}  // namespace scriptory
