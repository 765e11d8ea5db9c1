/*
 * Writes the tags around a code block and the highlighted markup inside it. highlight_code turns
 * the info word into a token, finds its grammar, then tries HIGHLIGHT_CACHE and runs the grammar
 * only on a miss, storing what it made. With no grammar, or one that throws, the code goes out as
 * escaped plain text. highlight_needs_grammar asks the same questions in the same order, so the
 * two must change together.
 */
#include "render/highlight.hpp"

#include <exception>
#include <optional>

#include "render/highlight_cache.hpp"
#include "render/html_escape.hpp"
#include "render/language_token.hpp"
#include "render/syntax_highlighter.hpp"
#include "render/syntax_set.hpp"

namespace scriptory {

namespace {
// Only the values are escaped; the tag name and the keys go out as given, so they must be fit to
// stand in a tag.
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

namespace {

struct Grammar {
    const syntax::SyntaxSet* set = nullptr;
    std::size_t syntax = 0;
};

// The grammar of a language token, if the syntax set loads and has one.
std::optional<Grammar> grammar_for(std::string_view token) {
    if (token.empty()) return std::nullopt;
    const syntax::SyntaxSet* set = nullptr;
    try {
        set = &syntax::embedded_syntax_set();
    } catch (const std::exception&) {
        return std::nullopt;
    }
    auto syntax = set->find(token);
    if (!syntax) return std::nullopt;
    return Grammar{set, *syntax};
}

}  // namespace

void highlight_code(std::string& out, std::string_view language, std::string_view code) {
    std::string_view token = language_token(language);
    auto grammar = grammar_for(token);
    if (!grammar) {
        append_html_escaped(out, code);
        return;
    }
    if (HIGHLIGHT_CACHE.append_to(out, token, code)) return;
    // The markup is built apart from out, so a grammar that throws halfway leaves no part of it
    // before the plain text.
    std::string html;
    try {
        html = syntax::highlight_with_syntax(*grammar->set, grammar->syntax, code);
    } catch (const std::exception&) {
        // A failing grammar leaves the block as plain text; nothing is stored.
        append_html_escaped(out, code);
        return;
    }
    // store may decline a heavy block, so the markup is appended from html and not read back from
    // the memo.
    HIGHLIGHT_CACHE.store(token, code, html);
    out += html;
}

bool highlight_needs_grammar(std::string_view language, std::string_view code) {
    std::string_view token = language_token(language);
    return grammar_for(token) && !HIGHLIGHT_CACHE.contains(token, code);
}

void load_syntax_set() {
    // Caught here because a std::exception that left a thread's function would end the process.
    try {
        syntax::embedded_syntax_set();
    } catch (const std::exception&) {
        // The next use tries again and falls back to plain code.
    }
}

void warm_up_syntaxes() { load_syntax_set(); }

}  // namespace scriptory
