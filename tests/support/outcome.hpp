#pragma once
// A step's outcome as one text, so an assertion shows the failure it met: "ok", or its text.
#include <string>

#include "commands/file_error.hpp"
#include "commands/result.hpp"

namespace scriptory::testing {

inline std::string outcome(const Result<void>& done) { return done ? "ok" : done.error(); }
inline std::string outcome(const Result<void, FileError>& done) { return done ? "ok" : done.error().text(); }

}  // namespace scriptory::testing
