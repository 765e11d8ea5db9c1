#pragma once
// The last word on every attribute that survives the sanitiser's allow lists: the class allow
// list, the id prefix, in-document links, data: links and image sources.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/image_source.hpp"

namespace scriptory {

// Every element id in rendered HTML begins with it, and so does every in-document link target.
inline constexpr std::string_view kIdPrefix = "u-";

bool is_allowed_class(std::string_view name);
// The allowed classes of a class value, in their order.
std::vector<std::string_view> filter_classes(std::string_view value);

// The attribute's new value, or nothing to remove it. Names arrive lower-case.
std::optional<std::string> filter_attribute(const ImageMode& mode, std::string_view element,
                                            std::string_view attribute, std::string_view value);

}  // namespace scriptory
