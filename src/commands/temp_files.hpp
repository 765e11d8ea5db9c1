#pragma once
// The temporary files of atomic writes: ".NAME.scpt-PID-N.tmp" beside the target, NAME being
// the target's name, PID our process and N the write's number in it. A write that is killed
// leaves its file behind; the first write of a later run into that folder removes it.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace scriptory {

// The longest file name most file systems take, in bytes.
inline constexpr std::size_t kNameMax = 255;

// The temporary name for a target name and a sequence number, for this process. A name too
// long to fit within `name_max` bytes is cut (at a character boundary); the process and the
// number keep it unique.
std::string temp_file_name(std::string_view target_name, std::uint64_t sequence,
                           std::size_t name_max = kNameMax);

// The process that made a temporary file of this name, none for any other name.
std::optional<pid_t> temp_file_owner(std::string_view name);

// Deletes the temporary files in the folder that are ours (the name's pattern, a regular file
// of our user) and whose process is gone. Everything else is left alone; failures are ignored.
void remove_stale_temp_files(const std::string& folder);

// remove_stale_temp_files, the first time this run asks for the folder (as the text given) and
// never again: what killed runs left is there from the start, and reading a large folder on
// every save would cost each save that much.
void remove_stale_temp_files_once(const std::string& folder);

}  // namespace scriptory
