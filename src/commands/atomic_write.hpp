#pragma once
// Writes a whole file so that readers see either the old bytes or the new ones, never a mix:
// the bytes go to a fresh temporary file beside the target, are flushed to the disk, get the old
// file's mode and owner, and the temporary file is renamed over the target.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "commands/file_error.hpp"

namespace scriptory {

// Links are followed: the file a link names is replaced and the link stays. Creates no folders.
// Refuses folders, special files and read-only targets before anything is created.
std::optional<FileError> write_atomic(const std::string& path, std::string_view bytes);

// The temporary file's name for a target name and a sequence number:
// ".NAME.scpt-PID-SEQ.tmp".
std::string temp_file_name(std::string_view target_name, std::uint64_t sequence);

// The sequence number the next write will take (the counter is process-wide).
std::uint64_t next_temp_sequence();

}  // namespace scriptory
