/*
 * Loads a draft file into a DraftFile, whose state tells a failed read from bytes that do not
 * parse, and saves a Draft as text through write_app_file.
 */
#include "commands/draft_store.hpp"

#include "commands/app_dirs.hpp"
#include "commands/file_read.hpp"

namespace scriptory {

DraftFile read_draft(const std::string& path) {
    auto bytes = read_regular_file(path);
    if (!bytes) return {DraftFile::State::Unreadable, {}, bytes.error()};
    auto draft = draft_from_text(bytes.value());
    if (!draft) return {DraftFile::State::Invalid, {}, {}};
    return {DraftFile::State::Valid, std::move(draft.value()), {}};
}

Result<void, FileError> write_draft(const std::string& path, const Draft& draft) {
    return write_app_file(path, draft_text(draft));
}

}  // namespace scriptory
