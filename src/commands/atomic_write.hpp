#pragma once
// Writes a whole file so that readers see either the old bytes or the new ones, never a mix:
// the bytes go to a fresh temporary file beside the target, are flushed to the disk, get the old
// file's mode and owner, and the temporary file is renamed over the target.
#include <cstdint>
#include <string>
#include <string_view>

#include "commands/file_error.hpp"
#include "commands/result.hpp"

namespace scriptory {

// Links are followed: the file a link names is replaced and the link stays. Creates no folders.
// Refuses folders, special files and read-only targets before anything is created. The first
// write of a run into a folder removes the temporary files that killed writes left there.
Result<void, FileError> write_atomic(const std::string& path, std::string_view bytes);

// The sequence number the next write will take (the counter is process-wide).
std::uint64_t next_temp_sequence();

}  // namespace scriptory
