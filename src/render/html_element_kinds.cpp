#include "render/html_element_kinds.hpp"

#include <array>

#include "render/html_tag_reader.hpp"

namespace scriptory {

GumboTag html_tag_of(std::string_view name) {
    // The parser's own names are at most 14 letters long ("annotation-xml"): a longer one is none.
    std::array<char, 16> lower{};
    if (name.size() > lower.size()) return GUMBO_TAG_UNKNOWN;
    for (std::size_t i = 0; i < name.size(); ++i) lower[i] = ascii_lower(name[i]);
    return gumbo_tagn_enum(lower.data(), static_cast<unsigned>(name.size()));
}

}  // namespace scriptory
