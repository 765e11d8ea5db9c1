#pragma once
// The Markdown files of one folder, for the sidebar's files tab.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/page_contract.hpp"
#include "commands/result.hpp"

namespace scriptory {

inline constexpr std::size_t kMaxFolderEntries = 1000;

struct FolderEntry {
    std::string name;
    std::string path;  // the folder text as given, one "/" and the name
};

// The entry for a file name, or none when the name is not a visible Markdown file's.
std::optional<FolderEntry> folder_entry_from(std::string_view dir, std::string_view name);

// Whether `a` sorts before `b`: Unicode lower-cased, then byte by byte.
bool compare_entry_names(std::string_view a, std::string_view b);

// The qualifying files of `dir` (not its subfolders), sorted and capped; the system's error
// text when the folder cannot be listed. A listing that fails part-way keeps what it found.
Result<std::vector<FolderEntry>> list_folder_job(const std::string& dir);

// A compact array of {name, path}.
Json folder_entries_to_json(const std::vector<FolderEntry>& entries);

}  // namespace scriptory
