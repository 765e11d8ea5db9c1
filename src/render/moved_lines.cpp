/*
 * Shifts the line numbers inside data-sourcepos values by a constant and copies the markup between
 * them unchanged. One forward pass builds the new text and, after each value, records the growth
 * so far; a malformed value ends the pass with no result. Offsets into the old markup are later
 * translated by a binary search of those records.
 */
#include "render/moved_lines.hpp"

#include <algorithm>
#include <charconv>

namespace scriptory {

namespace {

constexpr std::string_view kAttribute = " data-sourcepos=\"";

// Reads a decimal number as the writer writes it (no sign, no leading zero) at `at`, moving past it.
std::optional<long long> read_number(std::string_view text, std::size_t& at) {
    if (at >= text.size() || text[at] < '0' || text[at] > '9') return std::nullopt;
    // A lone zero passes: it is accepted as a column, while the caller rejects it as a line.
    if (text[at] == '0' && at + 1 < text.size() && text[at + 1] >= '0' && text[at + 1] <= '9') return std::nullopt;
    long long value = 0;
    auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    if (error != std::errc()) return std::nullopt;
    at = static_cast<std::size_t>(end - text.data());
    return value;
}

bool read_char(std::string_view text, std::size_t& at, char c) {
    if (at >= text.size() || text[at] != c) return false;
    ++at;
    return true;
}

}  // namespace

std::optional<MovedMarkup> MovedMarkup::of(std::string_view html, int lines) {
    MovedMarkup moved;
    moved.html_.reserve(html.size() + html.size() / 64);
    std::size_t copied = 0;
    std::ptrdiff_t growth = 0;
    // Text may hold the attribute's letters too, but never a "<" or ">" as written: only inside
    // a tag are they an attribute.
    bool in_tag = false;
    std::size_t scanned = 0;
    for (std::size_t found = html.find(kAttribute); found != std::string_view::npos;
         found = html.find(kAttribute, std::max(copied, scanned))) {
        // The nearest angle bracket since the last scan decides; with none, the earlier state
        // still holds.
        std::size_t last = html.substr(scanned, found - scanned).find_last_of("<>");
        if (last != std::string_view::npos) in_tag = html[scanned + last] == '<';
        scanned = found + kAttribute.size();
        if (!in_tag) continue;
        std::size_t at = scanned;
        moved.html_.append(html.substr(copied, at - copied));
        // start line ":" column "-" end line ":" column, each line moved.
        for (int part = 0; part < 2; ++part) {
            std::size_t line_from = at;
            std::optional<long long> line = read_number(html, at);
            std::size_t column_from = at;
            if (!line || !read_char(html, at, ':') || !read_number(html, at)) return std::nullopt;
            if (part == 0 && !read_char(html, at, '-')) return std::nullopt;
            long long now = *line + lines;
            if (*line < 1 || now < 1) return std::nullopt;
            std::string number = std::to_string(now);
            moved.html_ += number;
            moved.html_.append(html.substr(column_from, at - column_from));
            // Adds the change in digits: moving 9:1-12:4 by one line gives 10:1-13:4, so growth
            // rises by 1, then by 0.
            growth += static_cast<std::ptrdiff_t>(number.size()) - static_cast<std::ptrdiff_t>(column_from - line_from);
        }
        if (at >= html.size() || html[at] != '"') return std::nullopt;
        copied = scanned = at;
        // `at` is the closing quote's offset in the old markup, so entries ascend, as the binary
        // search in `moved` needs.
        moved.growth_.push_back({at, growth});
    }
    moved.html_.append(html.substr(copied));
    return moved;
}

std::size_t MovedMarkup::moved(std::size_t offset) const {
    // Finds the first entry beyond the offset; the one before it holds the total growth. An offset
    // equal to `from` already counts as past the value.
    auto after = std::upper_bound(growth_.begin(), growth_.end(), offset,
                                  [](std::size_t at, const Growth& g) { return at < g.from; });
    std::ptrdiff_t by = after == growth_.begin() ? 0 : std::prev(after)->by;
    return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(offset) + by);
}

}  // namespace scriptory
