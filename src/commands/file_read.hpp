#pragma once
// The one reader of whole files (documents, settings, drafts, embedded images): regular files
// only, so a FIFO or device never hangs the program, and never more than `limit` bytes.
#include <cstdint>
#include <limits>
#include <string>

#include "commands/file_error.hpp"
#include "commands/result.hpp"

namespace scriptory {

inline constexpr std::uint64_t kNoSizeLimit = std::numeric_limits<std::uint64_t>::max();

// The file's bytes; NotFound, NotAFile, TooLarge (with the size) or the system's error.
Result<std::string, FileError> read_regular_file(const std::string& path,
                                                 std::uint64_t limit = kNoSizeLimit);

}  // namespace scriptory
