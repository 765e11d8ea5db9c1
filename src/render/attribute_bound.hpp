#pragma once
// A bound on the attributes of a tag, applied before the HTML parser sees raw HTML: the
// parser's check for repeated names is quadratic in their number, so one tag with tens of
// thousands of attributes would stall every render. A tag with more attributes than any
// element keeps loses those that no element may keep and the repeats of a name; what the
// sanitiser makes of the tag stays the same.
#include "render/html_writer.hpp"

namespace scriptory {

// True when it changed the markup.
bool bound_attributes(WrittenHtml& written);

}  // namespace scriptory
