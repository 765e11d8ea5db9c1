#include "commands/paths.hpp"

#include <unistd.h>

#include <memory>

namespace scriptory {

std::string absolute_path(std::string_view path) {
    if (!path.empty() && path.front() == '/') return std::string(path);
    std::unique_ptr<char, decltype(&free)> cwd(getcwd(nullptr, 0), &free);
    std::string base = cwd ? cwd.get() : "/";
    if (base.empty() || base.back() != '/') base += '/';
    return base + std::string(path);
}

}  // namespace scriptory
