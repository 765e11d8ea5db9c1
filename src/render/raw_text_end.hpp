#pragma once
// Where the text of an element the tokenizer reads as text ends: a title's, a style's, a
// script's and the like.
#include <cstddef>
#include <string_view>

namespace scriptory {

// The end of the text that follows the start tag of `name` at `from`: its end tag "</name", or
// the end of the HTML. A script's text reads "<!--" and "<script" inside it as the parser does.
std::size_t raw_text_end(std::string_view html, std::size_t from, std::string_view name, bool script);

}  // namespace scriptory
