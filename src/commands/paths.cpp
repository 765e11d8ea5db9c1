/*
 * Cuts, joins and compares paths as text; only absolute_path asks the system anything, namely the
 * current directory. The cutting functions return views into the caller's text, so that text must
 * outlive their results. file_name and parent_folder share one rule for where the last component
 * ends, so trailing separators affect neither.
 */
#include "commands/paths.hpp"

#include <unistd.h>

#include <memory>

namespace scriptory {

namespace {

bool is_absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

// The end of the last component: trailing separators stripped.
std::size_t end_of_last_component(std::string_view path) {
    std::size_t end = path.size();
    while (end > 0 && path[end - 1] == '/') --end;
    return end;
}

}  // namespace

std::string absolute_path(std::string_view path) {
    if (is_absolute(path)) return std::string(path);
    // getcwd with a null buffer allocates the text itself with malloc, hence free as the deleter.
    // When it fails, the relative path comes back unchanged.
    std::unique_ptr<char, decltype(&free)> cwd(getcwd(nullptr, 0), &free);
    if (!cwd) return std::string(path);
    return join_path(cwd.get(), path);
}

std::vector<std::string_view> path_components(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t at = 0;
    while (at < path.size()) {
        std::size_t end = path.find('/', at);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(at, end - at);
        // Only offset 0 keeps a dot: "./a" gives "." and "a", while "a/./b" gives "a" and "b".
        bool leading_dot = part == "." && at == 0;
        if (!part.empty() && (part != "." || leading_dot)) parts.push_back(part);
        at = end + 1;
    }
    return parts;
}

std::optional<std::string_view> file_name(std::string_view path) {
    std::size_t end = end_of_last_component(path);
    // With end 0, as for "/" or "", end - 1 would wrap round, so this line and the next test for
    // it.
    std::size_t begin = path.rfind('/', end == 0 ? 0 : end - 1);
    begin = begin == std::string_view::npos || end == 0 ? 0 : begin + 1;
    std::string_view name = path.substr(begin, end - begin);
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    return name;
}

std::optional<std::string_view> parent_folder(std::string_view path) {
    std::size_t end = end_of_last_component(path);
    if (end == 0) return std::nullopt;
    std::size_t slash = path.rfind('/', end - 1);
    if (slash == std::string_view::npos) return std::nullopt;
    // Runs of separators fall away too: "a//b" has its slash at 2 and gives "a"; "//a" reaches 0
    // and gives "/".
    std::size_t folder_end = slash;
    while (folder_end > 0 && path[folder_end - 1] == '/') --folder_end;
    if (folder_end == 0) return path.substr(0, 1);
    return path.substr(0, folder_end);
}

bool same_path(std::string_view a, std::string_view b) {
    return is_absolute(a) == is_absolute(b) && path_components(a) == path_components(b);
}

std::string join_path(std::string_view folder, std::string_view name) {
    std::string joined(folder);
    if (!joined.empty() && joined.back() != '/') joined += '/';
    joined.append(name);
    return joined;
}

}  // namespace scriptory
