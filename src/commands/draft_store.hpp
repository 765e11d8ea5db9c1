#pragma once
// Reading and writing recovery drafts on disk.
#include <optional>
#include <string>

#include "commands/draft.hpp"
#include "commands/file_error.hpp"

namespace scriptory {

// Creates the draft's folder (mode 0700: drafts hold document text) and writes the compact form.
std::optional<FileError> write_draft(const std::string& path, const Draft& draft);

}  // namespace scriptory
