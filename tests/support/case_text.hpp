#pragma once
// How a case of a table-driven test is shown in the names ctest lists and in failure messages:
// its texts in quotes on one line, never the bytes of the case's struct. A case type gets a
// PrintTo beside it that writes its inputs with these.
#include <optional>
#include <string>
#include <string_view>

namespace scriptory::testing {

/** `text` in double quotes, with quotes, backslashes and control characters escaped. */
inline std::string quoted(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7f) {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
    return out + '"';
}

inline std::string quoted(const std::string& text) { return quoted(std::string_view(text)); }

inline std::string quoted(const char* text) { return text ? quoted(std::string_view(text)) : "null"; }

inline std::string quoted(const std::optional<std::string>& text) { return text ? quoted(*text) : "none"; }

}  // namespace scriptory::testing
