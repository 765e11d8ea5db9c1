#pragma once
// The conversions between a document's bytes on disk and the page's text.
#include <string>
#include <string_view>

#include "commands/eol.hpp"
#include "commands/file_error.hpp"
#include "commands/result.hpp"

namespace scriptory {

struct DecodedText {
    std::string text;  // no byte-order mark, every line break a single LF
    Eol eol = Eol::Lf;  // Crlf when CR LF breaks outnumber the others
    bool mixed = false;  // CR LF breaks and also LF or lone-CR breaks
    bool bom = false;    // the bytes began with EF BB BF
    std::string hash;    // fnv1a_hex(text), computed while decoding (the open path's hot loop)
};

// Drops one leading byte-order mark, refuses anything but UTF-8 (NotUtf8), turns CR LF and lone
// CR into LF and tells the style the file used.
Result<DecodedText, FileError> decode_text(std::string_view bytes);

// The page's text as bytes: the mark when `bom`, line breaks in the style of `eol`.
std::string encode_text(std::string_view text, Eol eol, bool bom);

}  // namespace scriptory
