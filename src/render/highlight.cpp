#include "render/highlight.hpp"

#include "render/html_escape.hpp"

namespace scriptory {

namespace {
void write_tag(std::string& out, std::string_view name, const TagAttributes& attributes) {
    out += '<';
    out += name;
    for (const auto& [key, value] : sorted_tag_attributes(attributes)) {
        out += ' ';
        out += key;
        out += "=\"";
        append_html_escaped(out, value);
        out += '"';
    }
    out += '>';
}
}  // namespace

std::vector<std::pair<std::string, std::string>> sorted_tag_attributes(const TagAttributes& attributes) {
    // std::map already orders keys by bytes, shorter prefix first.
    return {attributes.begin(), attributes.end()};
}

void write_pre_tag(std::string& out, const TagAttributes& attributes) { write_tag(out, "pre", attributes); }
void write_code_tag(std::string& out, const TagAttributes& attributes) { write_tag(out, "code", attributes); }

// Until grammars are loaded, code is written as escaped plain text.
void highlight_code(std::string& out, std::string_view, std::string_view code) {
    append_html_escaped(out, code);
}

void load_syntax_set() {}
void warm_up_syntaxes() { load_syntax_set(); }

}  // namespace scriptory
