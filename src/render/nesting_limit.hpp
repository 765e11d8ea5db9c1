#pragma once
// Bounds how deeply elements nest before the HTML parser sees them. The parser's checks walk
// the stack of open elements for every start tag, so tens of thousands of nested quotes,
// lists or divs would take minutes; browsers stop nesting at a few hundred levels anyway.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "render/markup_range.hpp"

namespace scriptory {

inline constexpr int kMaxNesting = 512;

// The HTML with every start tag that would open an element deeper than `limit` left out.
// Elements whose end tag may be omitted (p, li, td, ...) and void elements are not counted,
// so documents that nest less deeply come back unchanged.
std::string limit_nesting(std::string html, int limit = kMaxNesting);

// Whether the limit counts an HTML element of that name (in lower case): void elements and those
// whose end tag the parser supplies by itself are not counted. SVG and MathML elements always are.
bool counts_toward_nesting(std::string_view name);

// True when limit_nesting would leave something out.
bool nesting_exceeds(std::string_view html, int limit = kMaxNesting);
// The same, given parts of the HTML known to be balanced (in order, each a run of whole tags
// and text in which every element opened is closed, and nothing closed that was opened before):
// one that the reading meets outside a tag, at a depth that its tags cannot take past the limit,
// with nothing open around it that its tags would change (formatting listed, a p, a heading),
// leaves all as it was and is passed over unread.
bool nesting_exceeds(std::string_view html, std::span<const MarkupRange> balanced, int limit = kMaxNesting);

// What limit_nesting gives, when it would leave something out; read once, passing over the
// balanced parts as nesting_exceeds does.
std::optional<std::string> limited_nesting(std::string_view html, std::span<const MarkupRange> balanced,
                                           int limit = kMaxNesting);

}  // namespace scriptory
