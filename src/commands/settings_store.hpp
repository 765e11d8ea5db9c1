#pragma once
// settings.json: read anew on every use, written whole and atomically. Nothing is cached.
#include <functional>
#include <string>

#include "commands/file_error.hpp"
#include "commands/result.hpp"
#include "commands/settings.hpp"

namespace scriptory {

// Never fails: a missing, unreadable or invalid file yields the defaults, and the file stays
// as it is until the next write replaces it.
Settings load_settings(const std::string& path);

// Creates the folder, then writes the file form atomically.
Result<void, FileError> save_settings_file(const std::string& path, const Settings& settings);

// Reads settings.json, applies `change` and writes the result, as one step against every other
// change made through here, so two writers finishing together cannot lose each other's change.
// The failure text: the folder could not be resolved, or the write failed.
Result<void> change_settings(const std::function<void(Settings&)>& change);

// Moves a document just opened or saved to the front of the recent list. Every failure is
// ignored: the open or save that calls it has succeeded already.
void remember_recent(const std::string& path);

}  // namespace scriptory
