#pragma once
// The regexes a grammar makes from a pattern and the text that an earlier match captured (the
// end of a fence or of a heredoc), compiled once per thread and shared by the parses that thread
// runs: each code block is a parse of its own, and most of them need the same few.
#include <memory>
#include <string>

#include "render/syntax_regex.hpp"

namespace scriptory::syntax {

// The compiled regex for `text`, from this thread's memo when it is there. The memo is cleared
// whole when it grows past a bound; regexes still held by a caller stay alive.
std::shared_ptr<const Regex> backref_regex_for(std::string text);

}  // namespace scriptory::syntax
