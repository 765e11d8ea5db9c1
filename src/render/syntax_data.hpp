#pragma once
#include <string_view>

namespace scriptory::syntax {

// The serialised grammar set built into the program.
std::string_view embedded_syntax_bytes();

}  // namespace scriptory::syntax
