#pragma once
// The HTML parser, called so that a failed assertion inside it does not end the program. The
// distribution's parser is built with its assertions on, and crafted markup (a foreign element
// named like a table part, under an HTML select in an svg title) makes one of them fail; a
// document is outside input, so the preview must survive it.
#include <gumbo.h>

#include <string_view>

namespace scriptory {

// The parse of `html`, or nullptr when an assertion of the parser failed during it. What the
// parser took by then is left with the options' allocator.
GumboOutput* parse_html_guarded(const GumboOptions& options, std::string_view html);

}  // namespace scriptory
