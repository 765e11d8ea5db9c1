#include "commands/draft_store.hpp"

#include "commands/app_dirs.hpp"
#include "commands/atomic_write.hpp"

namespace scriptory {

std::optional<FileError> write_draft(const std::string& path, const Draft& draft) {
    if (int error = make_parent_folders(path)) return file_error_from_io(error, FileAccess::Write);
    return write_atomic(path, draft_to_json(draft).dump());
}

}  // namespace scriptory
