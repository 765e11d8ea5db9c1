#pragma once
// Writes a whole file so that readers see either the old bytes or the new ones, never a mix.
#include <optional>
#include <string>
#include <string_view>

#include "commands/file_error.hpp"

namespace scriptory {

std::optional<FileError> write_atomic(const std::string& path, std::string_view bytes);

}  // namespace scriptory
