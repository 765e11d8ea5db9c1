#pragma once
// The escapes of the grammars' pattern dialect (Oniguruma's syntax), as the readers of it need them.
#include <string_view>

namespace scriptory::syntax {

// Whether \c stands for a set of characters rather than for one: \w, \d, \s, \h (hexadecimal
// digits, unlike PCRE2's), \p{..}, and their negations.
inline bool is_class_letter(char c) {
    return c != '\0' && std::string_view("wWdDsShHpP").find(c) != std::string_view::npos;
}

}  // namespace scriptory::syntax
