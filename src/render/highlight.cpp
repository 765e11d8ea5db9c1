#include "render/highlight.hpp"

#include <exception>

#include "render/highlight_cache.hpp"
#include "render/html_escape.hpp"
#include "render/language_token.hpp"
#include "render/syntax_highlighter.hpp"
#include "render/syntax_set.hpp"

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

void highlight_code(std::string& out, std::string_view language, std::string_view code) {
    std::string_view token = language_token(language);
    if (token.empty()) {
        append_html_escaped(out, code);
        return;
    }
    const syntax::SyntaxSet* set = nullptr;
    try {
        set = &syntax::embedded_syntax_set();
    } catch (const std::exception&) {
        append_html_escaped(out, code);
        return;
    }
    auto syntax = set->find(token);
    if (!syntax) {
        append_html_escaped(out, code);
        return;
    }
    if (auto cached = HIGHLIGHT_CACHE.find(token, code)) {
        out += *cached;
        return;
    }
    std::string html;
    try {
        html = syntax::highlight_with_syntax(*set, *syntax, code);
    } catch (const std::exception&) {
        // A failing grammar leaves the block as plain text; nothing is stored.
        append_html_escaped(out, code);
        return;
    }
    HIGHLIGHT_CACHE.store(token, code, html);
    out += html;
}

void load_syntax_set() {
    try {
        syntax::embedded_syntax_set();
    } catch (const std::exception&) {
        // The next use tries again and falls back to plain code.
    }
}

void warm_up_syntaxes() { load_syntax_set(); }

}  // namespace scriptory
