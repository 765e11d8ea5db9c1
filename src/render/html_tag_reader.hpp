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
// True when the two are the same in any case of ASCII letters.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

// True when the tag name at `name_begin` (just after "<" or "</") is `lower_name`, in any
// case, followed by what ends a name: white space, "/" or ">".
bool is_tag_named(std::string_view html, std::size_t name_begin, std::string_view lower_name);

// Reads the tag whose name begins at `name_begin` (just after "<" or "</") into `tag`. The name
// ends at white space, "/" or ">"; a quote opens a value only after "=".
void read_tag(std::string_view html, std::size_t name_begin, Tag& tag);
// The value of an attribute as written, without its quotes; empty when it has none.
std::string_view attribute_value(std::string_view html, const AttributeSpan& attribute);

// Elements whose content the tokenizer reads as text up to their own end tag.
bool holds_text(std::string_view name);
// The end of the text of such an element: its end tag "</name" followed by a space, "/" or ">".
std::size_t text_end(std::string_view html, std::size_t from, std::string_view name);
// Just past the first `terminator` from `from` on, or the end of the HTML.
std::size_t past(std::string_view html, std::size_t from, std::string_view terminator);
// Just past the comment that begins at `open` ("<!--"), where the parser ends it: "<!-->" and
// "<!--->" are whole comments, and "--!>" ends one too. The end of the HTML when nothing does.
std::size_t comment_end(std::string_view html, std::size_t open);

}  // namespace scriptory
