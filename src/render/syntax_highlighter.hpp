#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "render/syntax_set.hpp"

namespace scriptory::syntax {

// The HTML of code highlighted with one grammar of the set, line by line with one parse state.
// Throws when the grammar fails on any line.
std::string highlight_with_syntax(const SyntaxSet& set, std::size_t syntax, std::string_view code);

}  // namespace scriptory::syntax
