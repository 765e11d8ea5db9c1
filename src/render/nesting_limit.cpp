#include "render/nesting_limit.hpp"

#include <algorithm>
#include <array>

namespace scriptory {

namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Elements that never hold others, or whose end tag the parser supplies by itself.
bool is_uncounted(std::string_view name) {
    static constexpr auto kNames = std::to_array<std::string_view>({
        "area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source", "track", "wbr",
        "p", "li", "dt", "dd", "td", "th", "tr", "tbody", "thead", "tfoot", "option", "optgroup", "rb", "rt",
        "rtc", "rp", "colgroup", "caption", "html", "head", "body", "image", "param", "keygen", "basefont",
        "bgsound", "frame",
    });
    return std::find(kNames.begin(), kNames.end(), name) != kNames.end();
}

// End of the tag that starts at `open` (just past its ">"), quotes respected; npos when the
// tag does not end.
std::size_t tag_end(std::string_view html, std::size_t open) {
    char quote = 0;
    for (std::size_t i = open + 1; i < html.size(); ++i) {
        char c = html[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return std::string_view::npos;
}

std::string lower_name(std::string_view html, std::size_t from) {
    std::string name;
    for (std::size_t i = from; i < html.size() && name.size() < 16; ++i) {
        char c = html[i];
        if (!is_alpha(c) && !(c >= '0' && c <= '9') && c != '-') break;
        name += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return name;
}

// Calls `cut(start, end)` for each start tag that would open an element deeper than the
// limit, in order, until it returns false.
template <class Cut>
void each_cut(std::string_view in, int limit, Cut&& cut) {
    int depth = 0;
    for (std::size_t at = in.find('<'); at != std::string_view::npos; at = in.find('<', at + 1)) {
        if (in.compare(at, 4, "<!--") == 0) {
            std::size_t close = in.find("-->", at + 4);
            if (close == std::string_view::npos) break;
            at = close + 2;
            continue;
        }
        bool closing = at + 1 < in.size() && in[at + 1] == '/';
        std::size_t name_at = at + (closing ? 2 : 1);
        if (name_at >= in.size() || !is_alpha(in[name_at])) continue;
        std::size_t end = tag_end(in, at);
        if (end == std::string_view::npos) break;
        std::string name = lower_name(in, name_at);
        if (!is_uncounted(name)) {
            if (closing) {
                depth = std::max(depth - 1, 0);
            } else if (in[end - 2] != '/') {
                if (depth < limit) ++depth;
                else if (!cut(at, end)) return;
            }
        }
        at = end - 1;
    }
}

}  // namespace

bool nesting_exceeds(std::string_view html, int limit) {
    if (std::count(html.begin(), html.end(), '<') <= limit) return false;
    bool exceeds = false;
    each_cut(html, limit, [&](std::size_t, std::size_t) { return !(exceeds = true); });
    return exceeds;
}

std::string limit_nesting(std::string html, int limit) {
    // Fewer tags than the limit cannot nest deeper than it.
    if (std::count(html.begin(), html.end(), '<') <= limit) return html;
    std::string_view in = html;
    std::string out;
    std::size_t copied = 0;
    each_cut(in, limit, [&](std::size_t start, std::size_t end) {
        if (copied == 0) out.reserve(in.size());
        out.append(in.substr(copied, start - copied));
        copied = end;
        return true;
    });
    if (copied == 0) return html;
    out.append(in.substr(copied));
    return out;
}

}  // namespace scriptory
