#pragma once
// What a system file dialog is asked to show.
#include <optional>
#include <string>
#include <vector>

namespace scriptory {

struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;  // without the dot; "*" for every file
};

struct FileDialogRequest {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    std::string title;
    std::vector<FileFilter> filters;
    std::optional<std::string> start_dir;    // none: the system chooses
    std::optional<std::string> preset_name;  // save dialogs only
};

// A glob that matches the extension in any letter case ("md" gives "*.[mM][dD]"): the dialogs'
// patterns are case-sensitive, but "NOTES.MD" is a Markdown file all the same.
std::string case_insensitive_pattern(const std::string& extension);

}  // namespace scriptory
