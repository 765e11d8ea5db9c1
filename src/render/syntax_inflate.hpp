#pragma once
#include <string>
#include <string_view>

namespace scriptory::syntax {

// Inflates one zlib stream; throws FormatError when it is corrupt or truncated.
std::string inflate_zlib(std::string_view compressed);

}  // namespace scriptory::syntax
