#pragma once
// The HTML sanitiser: parses a fragment as a browser would, keeps only allowed elements and
// attributes, checks URL schemes, forces input values, marks links and lets the attribute
// filter have the last word, then writes the fragment again.
#include <string>
#include <string_view>

#include "render/image_source.hpp"

namespace scriptory {

std::string sanitize_html(std::string_view html, const ImageMode& mode);

// Sanitises a piece of HTML alone when that gives what it gives amid other pieces: the
// parse accounts for every byte and closes every element by its own end tag. Appends and
// returns true, or returns false with `out` unchanged.
bool append_self_contained(std::string& out, std::string_view html, const ImageMode& mode);

}  // namespace scriptory
