#pragma once
// The allow lists of sanitised HTML: which elements and attributes may stay.
#include <string_view>

namespace scriptory {

// Elements that are kept (HTML namespace only); others go, their content staying in place.
bool is_allowed_element(std::string_view name);
// Elements that go together with their content.
bool drops_content(std::string_view name);
// An attribute allowed on every element or on this one.
bool is_allowed_attribute(std::string_view element, std::string_view attribute);
// An attribute that some element keeps.
bool may_keep_attribute(std::string_view attribute);
// Attributes that hold URLs and so pass the scheme check.
bool is_url_attribute(std::string_view attribute);
// Elements written without content or end tag.
bool is_void_element(std::string_view name);

}  // namespace scriptory
