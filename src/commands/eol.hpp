#pragma once
#include <optional>
#include <string_view>

namespace scriptory {

// Line-ending style of a document; JSON "lf" or "crlf".
enum class Eol { Lf, Crlf };

inline std::string_view eol_name(Eol eol) { return eol == Eol::Crlf ? "crlf" : "lf"; }

inline std::optional<Eol> parse_eol(std::string_view text) {
    if (text == "lf") return Eol::Lf;
    if (text == "crlf") return Eol::Crlf;
    return std::nullopt;
}

}  // namespace scriptory
