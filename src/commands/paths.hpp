#pragma once
// Path texts as the program needs them, by our own component rules: "/" separates components,
// repeated and trailing separators make none, "\" is an ordinary name character.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scriptory {

// A relative path joined to the current directory; an absolute one unchanged. Nothing on the
// disk is touched, and no "." or ".." is resolved.
std::string absolute_path(std::string_view path);

// The components after the root; "." counts only at the very start of a relative path.
std::vector<std::string_view> path_components(std::string_view path);

// The last component, none when there is none or it is "." or "..": "a/b/" gives "b".
std::optional<std::string_view> file_name(std::string_view path);

// The path without its last component and the separators before it: "/a/b" gives "/a",
// "/a" gives "/", "a" gives none, as do "/" and "".
std::optional<std::string_view> parent_folder(std::string_view path);

// Equal by components (and both absolute or both relative), byte for byte.
bool same_path(std::string_view a, std::string_view b);

// `folder` and `name` with one "/" between them (none added when `folder` ends in "/").
std::string join_path(std::string_view folder, std::string_view name);

}  // namespace scriptory
