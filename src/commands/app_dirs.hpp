#pragma once
// Where the program keeps its files: settings under $XDG_CONFIG_HOME/<id>, drafts under
// $XDG_DATA_HOME/<id>. Resolved on every call, so tests can point the variables elsewhere.
#include <string>

#include "commands/result.hpp"

namespace scriptory {

inline constexpr const char* kAppId = "org.scriptory.Scriptory";

Result<std::string> config_dir();
Result<std::string> data_dir();
Result<std::string> recovery_path();

// Deletes a file; every failure is ignored.
void remove_file_quietly(const std::string& path);

}  // namespace scriptory
