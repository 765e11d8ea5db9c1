#pragma once
// A tag as the HTML tokenizer reads it: its name, its attributes as written and where it
// ends. Shared by the scans that look at raw HTML before the parser does.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace scriptory {

struct AttributeSpan {
    std::size_t begin, name_end, end;
};

struct Tag {
    std::size_t name_begin = 0, name_end = 0, end = std::string_view::npos;  // npos: runs past the text
    bool self_closing = false;
    std::vector<AttributeSpan> attributes;
};

inline bool is_html_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
inline bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lower_ascii(std::string_view text);

// True when `text` is `lower_name` in any case of ASCII letters.
bool equals_ascii_lower(std::string_view text, std::string_view lower_name);

// True when the tag name at `name_begin` (just after "<" or "</") is `lower_name`, in any
// case, followed by what ends a name: white space, "/" or ">".
bool is_tag_named(std::string_view html, std::size_t name_begin, std::string_view lower_name);

// Reads the tag whose name begins at `name_begin` (just after "<" or "</") into `tag`.
void read_tag(std::string_view html, std::size_t name_begin, Tag& tag);

// Elements whose content the tokenizer reads as text up to their own end tag.
bool holds_text(std::string_view name);
// The end of the text of such an element: its end tag "</name" followed by a space, "/" or ">".
std::size_t text_end(std::string_view html, std::size_t from, std::string_view name);
// Just past the first `terminator` from `from` on, or the end of the HTML.
std::size_t past(std::string_view html, std::size_t from, std::string_view terminator);

}  // namespace scriptory
