#pragma once
// The sanitised form of blocks that our HTML writer wrote without any raw HTML of the
// document, read without the HTML parser. The writer's markup is regular (quoted, escaped
// attributes; balanced elements), so a small reader can build the same tree the parser would;
// wherever the markup strays from that (a link inside a link, an end tag that does not match),
// the reader gives up and the parser takes over.
#include <string>
#include <string_view>

#include "render/image_source.hpp"

namespace scriptory {

// Appends the sanitised markup and returns true, or returns false with `out` unchanged.
bool append_own_markup(std::string& out, std::string_view html, const ImageMode& mode);

}  // namespace scriptory
