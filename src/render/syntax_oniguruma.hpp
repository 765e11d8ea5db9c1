#pragma once
// Oniguruma set up as the highlighter uses it: UTF-8, the grammars' own syntax, numbered groups
// kept beside named ones. (Its header clashes with the C library's regex.h, which the test
// framework includes, so it stays out of this one.)
#include <string_view>

#include "render/syntax_groups.hpp"

struct re_pattern_buffer;
struct re_registers;

namespace scriptory::syntax {

// The compiled pattern, or null when Oniguruma refuses it. Oniguruma's compiler is not safe to
// run on several threads at once: callers that may share it serialise their calls.
re_pattern_buffer* compile_oniguruma(std::string_view text);

// The match and its groups as a search left them in `region`.
void copy_groups(const re_registers* region, Groups& groups);

}  // namespace scriptory::syntax
