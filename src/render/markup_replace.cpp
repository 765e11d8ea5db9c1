#include "render/markup_replace.hpp"

namespace scriptory {

void replace_markup(WrittenHtml& written, const std::vector<MarkupReplacement>& replacements) {
    std::string html;
    html.reserve(written.html.size() + written.html.size() / 16);
    std::size_t copied = 0, next = 0, old_begin = 0;
    for (HtmlSegment& segment : written.segments) {
        std::size_t old_end = segment.end;
        // A tag that crosses the end of a segment stays whole in it. The parser reads what the
        // tag runs over as part of it, so a segment whose start it took is raw HTML now.
        if (copied > old_begin) segment.raw = true, segment.settled = false;
        while (next < replacements.size() && replacements[next].begin < segment.end) {
            segment.raw = true, segment.settled = false;
            html.append(written.html, copied, replacements[next].begin - copied);
            html += replacements[next].text;
            copied = replacements[next].end;
            ++next;
        }
        if (copied < segment.end) html.append(written.html, copied, segment.end - copied), copied = segment.end;
        segment.end = html.size();
        old_begin = old_end;
    }
    for (; next < replacements.size(); ++next) {
        html.append(written.html, copied, replacements[next].begin - copied);
        html += replacements[next].text;
        copied = replacements[next].end;
    }
    html.append(written.html, copied, std::string::npos);
    written.html = std::move(html);
    // Clean code moves by what the markup before it lost or gained (the differences wrap around
    // as unsigned numbers and come out right); code that a replacement covers is no longer clean.
    std::size_t passed = 0, removed = 0;
    std::vector<MarkupRange> kept;
    kept.reserve(written.clean.size());
    for (const MarkupRange& range : written.clean) {
        for (; passed < replacements.size() && replacements[passed].begin <= range.begin; ++passed) {
            removed += replacements[passed].end - replacements[passed].begin;
            removed -= replacements[passed].text.size();
        }
        if (passed > 0 && replacements[passed - 1].end > range.begin) continue;
        if (passed < replacements.size() && replacements[passed].begin < range.end) continue;
        kept.push_back({range.begin - removed, range.end - removed});
    }
    written.clean = std::move(kept);
}

}  // namespace scriptory
