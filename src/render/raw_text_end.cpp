#include "render/raw_text_end.hpp"

#include "render/html_tag_reader.hpp"

namespace scriptory {

namespace {

// Inside "<!--" a "<script" makes the next "</script" part of the text, as the parser reads
// script text.
std::size_t script_end(std::string_view html, std::size_t from) {
    enum { Plain, Escaped, DoubleEscaped } state = Plain;
    for (std::size_t at = from; at < html.size(); ++at) {
        if (html[at] == '-' && html.compare(at, 3, "-->") == 0 && state != Plain) {
            state = Plain;
            at += 2;
        } else if (html[at] != '<') {
            continue;
        } else if (state == Plain && html.compare(at, 4, "<!--") == 0) {
            // Its dashes may end it again at once: "<!-->" leaves the escape.
            state = Escaped;
            at += 1;
        } else if (html.compare(at, 2, "</") == 0 && is_tag_named(html, at + 2, "script")) {
            if (state != DoubleEscaped) return at;
            state = Escaped;
        } else if (state == Escaped && is_tag_named(html, at + 1, "script")) {
            state = DoubleEscaped;
        }
    }
    return html.size();
}

}  // namespace

std::size_t raw_text_end(std::string_view html, std::size_t from, std::string_view name, bool script) {
    return script ? script_end(html, from) : text_end(html, from, name);
}

}  // namespace scriptory
