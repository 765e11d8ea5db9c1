#pragma once
// The HTML sanitiser: parses a fragment as a browser would, keeps only allowed elements and
// attributes, checks URL schemes, forces input values, marks links and lets the attribute
// filter have the last word, then writes the fragment again.
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "render/image_source.hpp"

namespace scriptory {

// Markup the HTML parser fails on (an assertion of its own failed): sanitize_html and
// append_leading_part throw it rather than give a part of a parse.
struct UnreadableHtml : std::runtime_error {
    UnreadableHtml() : std::runtime_error("the HTML parser failed on the markup") {}
};

std::string sanitize_html(std::string_view html, const ImageMode& mode);

// Parses `html` once and sanitises its longest leading part that ends at one of `cuts`
// (ascending offsets, each short of the end) and stands alone: nothing begun before the cut
// reaches past it (an element left open must be closed by the token at the cut, as the end
// of the input would close it), every byte before it is accounted for, and the parser keeps
// nothing that would change what follows (no formatting element or form left behind, no
// moved or cloned nodes). Appends it and returns the cut, or returns 0 with `out` unchanged.
std::size_t append_leading_part(std::string& out, std::string_view html, std::span<const std::size_t> cuts,
                                const ImageMode& mode);

}  // namespace scriptory
