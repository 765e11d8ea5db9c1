#include "render/render_markdown.hpp"

#include <array>
#include <utility>

#include "commands/utf8.hpp"
#include "render/alerts.hpp"
#include "render/front_matter.hpp"
#include "render/html_writer.hpp"
#include "render/markdown_tree.hpp"
#include "render/nesting_limit.hpp"
#include "render/sanitizer.hpp"
#include "render/source_lines.hpp"

namespace scriptory {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kAlertTitles = {{
    {"Note", "Примечание"},
    {"Tip", "Совет"},
    {"Important", "Важно"},
    {"Warning", "Внимание"},
    {"Caution", "Осторожно"},
}};

void replace_all(std::string& text, std::string_view from, std::string_view to) {
    std::size_t at = text.find(from);
    if (at == std::string::npos) return;
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    for (; at != std::string::npos; at = text.find(from, start)) {
        out.append(text, start, at - start);
        out.append(to);
        start = at + from.size();
    }
    out.append(text, start, std::string::npos);
    text = std::move(out);
}

// English alert titles become Russian, wherever that exact title paragraph stands.
void translate_alert_titles(std::string& html) {
    constexpr std::string_view kOpen = "<p class=\"markdown-alert-title\">";
    if (html.find(kOpen) == std::string::npos) return;
    for (const auto& [english, russian] : kAlertTitles) {
        std::string from = std::string(kOpen) + std::string(english) + "</p>";
        std::string to = std::string(kOpen) + std::string(russian) + "</p>";
        replace_all(html, from, to);
    }
}

}  // namespace

ParsedDocument parse_document(std::string_view text) {
    ParsedDocument document;
    document.source = is_valid_utf8(text) ? std::string(text) : lossy_utf8(text);
    blank_front_matter(document.source);
    document.tree = parse_markdown_tree(document.source);
    if (document.source.find("[!") != std::string::npos) {
        SourceLines lines(document.source);
        document.alerts = find_alerts(document.tree.get(), lines);
        if (!document.alerts.empty()) {
            blank_alert_markers(document.source, document.tree.get(), lines);
            document.tree = parse_markdown_tree(document.source);
        }
    }
    return document;
}

std::string write_document(const ParsedDocument& document) {
    SourceLines lines(document.source);
    std::string html = write_document_html(document.tree.get(), lines, document.alerts, document.source.size());
    translate_alert_titles(html);
    return html;
}

std::string render_markdown(std::string_view text, const ImageMode& mode) {
    return sanitize_html(limit_nesting(write_document(parse_document(text))), mode);
}

}  // namespace scriptory
