#pragma once
// The sanitised form of blocks that our HTML writer wrote without any raw HTML of the
// document, read without the HTML parser. The writer's markup is regular (quoted, escaped
// attributes; balanced elements), so a small reader can build the same tree the parser would;
// wherever the markup strays from that (a link inside a link, an end tag that does not match),
// the reader gives up and the parser takes over.
#include <span>
#include <string>
#include <string_view>

#include "render/image_source.hpp"
#include "render/markup_range.hpp"

namespace scriptory {

// Appends the sanitised markup and returns true, or returns false with `out` unchanged.
// `clean`: ranges of `html` (ascending offsets) that are in their sanitised form already, each
// the whole inside of a code element; they are copied as they stand.
bool append_own_markup(std::string& out, std::string_view html, const ImageMode& mode,
                       std::span<const MarkupRange> clean = {});

// The same for what the highlighter writes inside a code element: spans with classes and
// escaped text. The parser builds the same tree from the result as from `html`, so it may
// stand in its place before sanitising. Classes are filtered alike in every image mode.
bool append_own_code_markup(std::string& out, std::string_view html);

// The same for blocks that the writer settled: their markup is in its sanitised form already
// but for the `unsettled` parts (offsets in `html`, in order), which are read; the rest is
// copied once checked to read as written.
bool append_settled_markup(std::string& out, std::string_view html, std::span<const UnsettledPart> unsettled,
                           const ImageMode& mode);

}  // namespace scriptory
