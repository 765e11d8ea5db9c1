/*
 * Cuts the code into lines and passes the scope changes of each from one ParseState to one
 * HtmlBuilder, so scopes left open carry on into the next line.
 */
#include "render/syntax_highlighter.hpp"

#include "commands/utf8.hpp"
#include "render/syntax_html.hpp"
#include "render/syntax_parser.hpp"

namespace scriptory::syntax {

std::string highlight_with_syntax(const SyntaxSet& set, std::size_t syntax, std::string_view code) {
    // The patterns expect valid UTF-8.
    std::string sanitised;
    if (!is_valid_utf8(code)) {
        sanitised = lossy_utf8(code);
        code = sanitised;
    }
    ParseState state(set, syntax);
    HtmlBuilder html;
    std::vector<ScopeOp> ops;
    std::size_t start = 0;
    while (start < code.size()) {
        std::size_t end = code.find('\n', start);
        // A line keeps its "\n", and a last one without it runs to the end: "a\nb" gives "a\n" and
        // "b".
        end = end == std::string_view::npos ? code.size() : end + 1;
        std::string_view line = code.substr(start, end - start);
        ops.clear();
        state.parse_line(line, ops);
        html.write_line(line, ops);
        start = end;
    }
    return html.finish();
}

}  // namespace scriptory::syntax
