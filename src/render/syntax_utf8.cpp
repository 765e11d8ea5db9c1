/*
 * Encodes one code point as UTF-8 through ICU's unchecked macro, leaving validity to the caller.
 */
#include "render/syntax_utf8.hpp"

#include <unicode/utf8.h>

namespace scriptory::syntax {

void append_utf8(std::string& out, std::uint32_t c) {
    char buffer[U8_MAX_LENGTH];
    std::size_t length = 0;
    U8_APPEND_UNSAFE(buffer, length, static_cast<UChar32>(c));
    out.append(buffer, length);
}

}  // namespace scriptory::syntax
