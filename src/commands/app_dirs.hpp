#pragma once
// Where the program keeps its files: settings under $XDG_CONFIG_HOME/<id>, drafts under
// $XDG_DATA_HOME/<id>. Resolved on every call, so tests can point the variables elsewhere.
#include <string>
#include <string_view>

#include "commands/file_error.hpp"
#include "commands/result.hpp"

namespace scriptory {

inline constexpr const char* kAppId = "org.scriptory.Scriptory";

Result<std::string> config_dir();
Result<std::string> data_dir();
Result<std::string> settings_path();
// The folder of offered drafts, beside the runs' draft files.
Result<std::string> offered_drafts_dir();

// Creates the folder and every missing one above it, each with mode 0700 (drafts hold document
// text, settings the paths of documents). An existing folder is fine.
Result<void, SystemError> make_folders(const std::string& dir);

// Writes one of the program's own files (settings, drafts) atomically, creating its folders
// first; a failure to create them is told as the write's FileError.
Result<void, FileError> write_app_file(const std::string& path, std::string_view bytes);

// Whether anything is there under the path; a link counts, wherever it points.
bool path_exists(const std::string& path);

// Deletes a file; every failure is ignored.
void remove_file_quietly(const std::string& path);

}  // namespace scriptory
