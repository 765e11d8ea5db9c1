#pragma once
// The code-block side of the renderer: the pre and code tags, and the inside of a code element.
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace scriptory {

using TagAttributes = std::map<std::string, std::string>;

// Attributes sorted by name in ascending byte order (a prefix before the longer name).
std::vector<std::pair<std::string, std::string>> sorted_tag_attributes(const TagAttributes& attributes);
void write_pre_tag(std::string& out, const TagAttributes& attributes);
void write_code_tag(std::string& out, const TagAttributes& attributes);

// Writes the inside of the code element; `language` is the first word of the info string.
void highlight_code(std::string& out, std::string_view language, std::string_view code);
// True when highlight_code would run a grammar over the code: the language has one and the
// memo does not hold the block (it may still be dropped from the memo meanwhile).
bool highlight_needs_grammar(std::string_view language, std::string_view code);

// Builds the syntax set once; the warm-up thread's body calls it ahead of the first render.
void load_syntax_set();
void warm_up_syntaxes();

}  // namespace scriptory
