#pragma once
// Turns the scope changes of parsed lines into HTML: one span per pushed scope, with the
// "hl-" classes of the scope's parts, and the text between them escaped.
#include <string>
#include <string_view>
#include <vector>

#include "render/syntax_parser.hpp"

namespace scriptory::syntax {

class HtmlBuilder {
public:
    void write_line(std::string_view line, const std::vector<ScopeOp>& ops);
    // Closes every span still open and hands over the HTML.
    std::string finish();

private:
    struct OpenSpan {
        const Scope* scope;
        std::size_t tag_start;
        std::size_t text_start;
    };
    void open(const Scope* scope);
    void close();
    void write_text(std::string_view text);

    std::string out_;
    std::vector<OpenSpan> open_;
    std::vector<std::vector<const Scope*>> cleared_;
};

}  // namespace scriptory::syntax
