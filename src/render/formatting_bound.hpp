#pragma once
// A bound on how much the HTML parser opens again of the formatting that raw HTML leaves open.
// The parser keeps a b, i, font and the like that a block left open in a list and opens a copy
// of each in the next block that closes them again (a raw <p> closes the one before it), so
// when every block leaves one open, every block holds copies of all those before it: work and
// output grow with the square of the document. A browser does the same, so the copies are
// written as it would, until they add up to as much markup as the document's own, more than
// 64 elements are listed, or copies would nest deeper than the nesting limit; there, the
// formatting left open is taken out of the parser's list where it would be opened again (an
// end tag for an element no longer open only does that), so a block past the bound shows the
// formatting it opens itself.
#include <cstddef>

#include "render/html_writer.hpp"

namespace scriptory {

// True when it changed the markup. `budget`: the bytes of copied start tags allowed before the
// bound takes effect; by default as many as the markup holds (at least 64 KiB).
bool bound_reopened_formatting(WrittenHtml& written);
bool bound_reopened_formatting(WrittenHtml& written, std::size_t budget);

}  // namespace scriptory
