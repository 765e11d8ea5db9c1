#include "render/render_markdown.hpp"

#include <array>
#include <utility>

#include "commands/utf8.hpp"
#include "render/alerts.hpp"
#include "render/front_matter.hpp"
#include "render/html_writer.hpp"
#include "render/markdown_tree.hpp"
#include "render/nesting_limit.hpp"
#include "render/own_markup.hpp"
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
    // The Markdown parser would widen NUL to U+FFFD itself, and then mis-measures the text around it.
    if (document.source.find('\0') != std::string::npos) replace_all(document.source, std::string_view("\0", 1), "\xEF\xBF\xBD");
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

WrittenHtml write_document(const ParsedDocument& document) {
    SourceLines lines(document.source);
    WrittenHtml written = write_document_html(document.tree.get(), lines, document.alerts, document.source.size());
    if (written.html.find("<p class=\"markdown-alert-title\">") == std::string::npos) return written;
    // Titles never cross from one block into the next, so each block is translated alone.
    std::string html;
    html.reserve(written.html.size());
    std::size_t begin = 0;
    for (HtmlSegment& segment : written.segments) {
        std::string block = written.html.substr(begin, segment.end - begin);
        translate_alert_titles(block);
        begin = segment.end;
        html += block;
        segment.end = html.size();
    }
    written.html = std::move(html);
    return written;
}

std::string sanitize_written_html(const WrittenHtml& written, const ImageMode& mode) {
    const std::string& html = written.html;
    if (nesting_exceeds(html)) return sanitize_html(limit_nesting(html), mode);
    std::string out;
    out.reserve(html.size());
    std::size_t begin = 0;
    for (std::size_t i = 0; i < written.segments.size();) {
        bool raw = written.segments[i].raw;
        std::size_t j = i;
        while (j < written.segments.size() && written.segments[j].raw == raw) ++j;
        std::string_view run = std::string_view(html).substr(begin, written.segments[j - 1].end - begin);
        bool done = raw ? append_self_contained(out, run, mode) : append_own_markup(out, run, mode);
        // Everything before this run stands alone, so the parser can take over from here.
        if (!done) return out + sanitize_html(std::string_view(html).substr(begin), mode);
        begin = written.segments[j - 1].end;
        i = j;
    }
    return out;
}

std::string render_markdown(std::string_view text, const ImageMode& mode) {
    return sanitize_written_html(write_document(parse_document(text)), mode);
}

}  // namespace scriptory
