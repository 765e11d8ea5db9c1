#pragma once
// Reading and writing recovery drafts on disk.
#include <string>

#include "commands/draft.hpp"
#include "commands/file_error.hpp"
#include "commands/result.hpp"

namespace scriptory {

// What a draft file turned out to hold. A file that could not be read at all (no access, an
// I/O error, too many open files) is not the same as one whose bytes are no draft: only the
// latter may be deleted, or a passing fault would destroy the user's only copy of the text.
struct DraftFile {
    enum class State { Valid, Invalid, Unreadable };
    State state = State::Unreadable;
    Draft draft;           // when Valid
    FileError read_error;  // when Unreadable
};

DraftFile read_draft(const std::string& path);

// Creates the draft's folder (mode 0700: drafts hold document text) and writes the compact form.
Result<void, FileError> write_draft(const std::string& path, const Draft& draft);

}  // namespace scriptory
