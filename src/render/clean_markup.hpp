#pragma once
// Writing sanitised markup: the escaping of text and attribute values, and the start tag of
// a kept element with the attributes that survive the allow lists, the URL check, the forced
// values, the link relation and the attribute filter.
#include <string>
#include <string_view>
#include <vector>

#include "render/image_source.hpp"

namespace scriptory {

enum class EscapeFor { Text, Attribute };
void append_escaped(std::string& out, std::string_view text, EscapeFor where);

struct HtmlAttribute {
    std::string_view name;
    std::string value;  // decoded
};

enum class ElementAction { Keep, Unwrap, Drop };
// What becomes of an HTML element by its lower-case name.
ElementAction element_action(std::string_view name);

// `attributes` is used up.
void write_clean_start_tag(std::string& out, std::string_view name, std::vector<HtmlAttribute>& attributes,
                           const ImageMode& mode);

}  // namespace scriptory
