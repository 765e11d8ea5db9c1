/*
 * Recognises alert markers in a parsed cmark tree by reading the source text behind each block
 * quote. One tree walk, each_marker, serves both uses: find_alerts records place, kind and title,
 * and blank_alert_markers overwrites the marker text. The recorded line and column are the key by
 * which alert_at finds an alert again, so they must still hold for the tree in which it is looked
 * up.
 */
#include "render/alerts.hpp"

#include <algorithm>
#include <array>
#include <functional>

namespace scriptory {

namespace {

struct AlertKind {
    std::string_view marker;  // upper case, between "[!" and "]"
    std::string_view kind;
    std::string_view title;
};

constexpr std::array<AlertKind, 5> kKinds = {{
    {"NOTE", "note", "Note"},
    {"TIP", "tip", "Tip"},
    {"IMPORTANT", "important", "Important"},
    {"WARNING", "warning", "Warning"},
    {"CAUTION", "caution", "Caution"},
}};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// Folds ASCII letters of `text` alone; `upper` must already be in upper case, as the markers in
// kKinds are.
bool equals_upper(std::string_view text, std::string_view upper) {
    if (text.size() != upper.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != upper[i]) return false;
    }
    return true;
}

struct MarkerLine {
    // Null means that the line is no marker; each_marker tests this before it reports a quote.
    const AlertKind* kind = nullptr;
    std::string_view title;
};

// "[!KIND]" alone or followed by white space and a title.
MarkerLine read_marker(std::string_view content) {
    content = trim(content);
    if (!content.starts_with("[!")) return {};
    std::size_t close = content.find(']');
    if (close == std::string_view::npos) return {};
    // For "[!note] My plan" the bracket is at 6, so the name is the 4 characters from 2, "note",
    // and the rest is " My plan".
    std::string_view name = content.substr(2, close - 2);
    std::string_view rest = content.substr(close + 1);
    // Text right after the bracket, as in "[!NOTE](page)", makes the line ordinary content.
    if (!rest.empty() && !is_blank(rest[0])) return {};
    for (const AlertKind& kind : kKinds) {
        if (equals_upper(name, kind.marker)) return {&kind, trim(rest)};
    }
    return {};
}

// Calls `found` for each block quote whose first line is a marker, with the text of that
// line from the quote's content on.
void each_marker(cmark_node* root, const SourceLines& lines,
                 const std::function<void(cmark_node* quote, int line, std::size_t from, const MarkerLine&)>& found) {
    cmark_iter* iter = cmark_iter_new(root);
    cmark_event_type event;
    while ((event = cmark_iter_next(iter)) != CMARK_EVENT_DONE) {
        cmark_node* node = cmark_iter_get_node(iter);
        if (event != CMARK_EVENT_ENTER || cmark_node_get_type(node) != CMARK_NODE_BLOCK_QUOTE) continue;
        cmark_node* first = cmark_node_first_child(node);
        if (!first || cmark_node_get_type(first) != CMARK_NODE_PARAGRAPH) continue;
        int line = cmark_node_get_start_line(first);
        // A quote that opens with an empty line has its paragraph further down, and a marker there
        // does not count.
        if (line != cmark_node_get_start_line(node)) continue;
        std::string_view text = lines.line(line);
        // Columns count from 1 and offsets from 0: in "> [!NOTE]" the paragraph starts at column
        // 3, so `from` is 2.
        auto from = static_cast<std::size_t>(std::max(cmark_node_get_start_column(first) - 1, 0));
        // substr throws for a start beyond the end; a start equal to the size just gives an empty
        // text, which is no marker.
        if (from > text.size()) continue;
        MarkerLine marker = read_marker(text.substr(from));
        if (marker.kind) found(node, line, from, marker);
    }
    cmark_iter_free(iter);
}

}  // namespace

std::vector<Alert> find_alerts(cmark_node* root, const SourceLines& lines) {
    std::vector<Alert> alerts;
    each_marker(root, lines, [&](cmark_node* quote, int, std::size_t, const MarkerLine& marker) {
        Alert alert;
        alert.line = cmark_node_get_start_line(quote);
        alert.column = cmark_node_get_start_column(quote);
        alert.kind = marker.kind->kind;
        // The title is copied because the marker's view points into the source lines, while `kind`
        // may stay a view of the constant table.
        alert.title = marker.title.empty() ? std::string(marker.kind->title) : std::string(marker.title);
        alerts.push_back(std::move(alert));
    });
    // alert_at searches by halves and relies on this order by line, then column.
    std::sort(alerts.begin(), alerts.end(),
              [](const Alert& a, const Alert& b) { return std::pair(a.line, a.column) < std::pair(b.line, b.column); });
    return alerts;
}

void blank_alert_markers(std::string& text, cmark_node* root, const SourceLines& lines) {
    each_marker(root, lines, [&](cmark_node*, int line, std::size_t from, const MarkerLine&) {
        // `text` must have the same byte layout as `lines`, whose offsets are used here. Filling
        // with spaces keeps its length, so later offsets do not move, and the quote's own ">"
        // stays because it stands before `from`.
        std::size_t start = lines.offset(line) + from;
        std::size_t end = lines.offset(line) + lines.line(line).size();
        std::fill(text.begin() + static_cast<std::ptrdiff_t>(start), text.begin() + static_cast<std::ptrdiff_t>(end), ' ');
    });
}

const Alert* alert_at(const std::vector<Alert>& alerts, int line, int column) {
    auto at = std::lower_bound(alerts.begin(), alerts.end(), std::pair(line, column), [](const Alert& a, std::pair<int, int> place) {
        return std::pair(a.line, a.column) < place;
    });
    // lower_bound gives the first alert at or after the place, so an exact match must still be
    // checked. The returned pointer refers into `alerts` and lasts as long as that vector is
    // unchanged.
    if (at == alerts.end() || at->line != line || at->column != column) return nullptr;
    return &*at;
}

}  // namespace scriptory
