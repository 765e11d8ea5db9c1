#pragma once
#include <string>
#include <string_view>

namespace scriptory {

// A relative path joined to the current directory; an absolute one unchanged. Never touches
// the disk beyond asking for the current directory.
std::string absolute_path(std::string_view path);

}  // namespace scriptory
