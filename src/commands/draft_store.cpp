#include "commands/draft_store.hpp"

#include <sys/stat.h>

#include <cerrno>

#include "commands/atomic_write.hpp"

namespace scriptory {

namespace {
// mkdir -p with mode 0700 for every folder it creates.
int make_folders(const std::string& dir) {
    for (std::size_t at = 1; at <= dir.size(); ++at) {
        if (at != dir.size() && dir[at] != '/') continue;
        std::string prefix = dir.substr(0, at);
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    }
    return 0;
}
}  // namespace

std::optional<FileError> write_draft(const std::string& path, const Draft& draft) {
    auto slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        if (int error = make_folders(path.substr(0, slash)))
            return FileError::io(system_error_text(error));
    }
    return write_atomic(path, draft_to_json(draft).dump());
}

}  // namespace scriptory
