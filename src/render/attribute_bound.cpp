#include "render/attribute_bound.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "render/html_policy.hpp"
#include "render/html_tag_reader.hpp"

namespace scriptory {

namespace {

// More than any element keeps; tags up to this many are left alone.
constexpr std::size_t kManyAttributes = 32;

// Attributes the parser reads itself while it builds the tree.
bool shapes_tree(std::string_view name) {
    return name == "type" || name == "color" || name == "face" || name == "size" || name == "encoding";
}

// The tag again with only the attributes the sanitiser or the tree may use, each name once;
// an end tag keeps none (the parser ignores them).
std::string bounded_tag(std::string_view html, std::size_t open, const Tag& tag, bool end_tag) {
    std::string out(html.substr(open, tag.name_end - open));
    std::vector<std::string> kept;
    for (const AttributeSpan& attribute : tag.attributes) {
        if (end_tag) break;
        std::string name = lower_ascii(html.substr(attribute.begin, attribute.name_end - attribute.begin));
        if (!may_keep_attribute(name) && !shapes_tree(name)) continue;
        if (std::find(kept.begin(), kept.end(), name) != kept.end()) continue;
        kept.push_back(std::move(name));
        out += ' ';
        out += html.substr(attribute.begin, attribute.end - attribute.begin);
    }
    out += tag.self_closing ? "/>" : ">";
    return out;
}

struct Replacement {
    std::size_t begin, end;
    std::string text;
};

// Elements whose content the tokenizer reads as text up to their own end tag.
bool holds_text(std::string_view name) {
    static constexpr auto kNames = std::to_array<std::string_view>(
        {"script", "style", "xmp", "iframe", "noembed", "noframes", "noscript", "textarea", "title"});
    return std::any_of(kNames.begin(), kNames.end(), [&](std::string_view known) { return equals_ascii_lower(name, known); });
}

// The end of the text of such an element: its end tag "</name" followed by a space, "/" or ">".
std::size_t text_end(std::string_view html, std::size_t from, std::string_view name) {
    std::string lowered = lower_ascii(name);
    for (std::size_t at = html.find("</", from); at != std::string_view::npos; at = html.find("</", at + 2)) {
        if (is_tag_named(html, at + 2, lowered)) return at;
    }
    return html.size();
}

std::size_t past(std::string_view html, std::size_t from, std::string_view terminator) {
    std::size_t at = html.find(terminator, from);
    return at == std::string_view::npos ? html.size() : at + terminator.size();
}

class Scanner {
public:
    explicit Scanner(std::string_view html) : html_(html) {}

    // Reads the markup that begins with "<" at `open`; returns where the next token may begin.
    // Wherever the tokenizer's state is unclear (comments, text of script and its kin), the
    // scanner skips further than the tokenizer would: it leaves a tag alone rather than bound
    // what the parser takes as text.
    std::size_t token(std::size_t open) {
        std::string_view rest = html_.substr(open);
        if (rest.starts_with("<!--")) return past(html_, open + 4, "-->");
        if (rest.starts_with("<![CDATA[")) return past(html_, open + 9, "]]>");
        if (rest.size() < 2) return html_.size();
        bool end_tag = rest[1] == '/';
        std::size_t name_begin = open + (end_tag ? 2 : 1);
        if (name_begin >= html_.size() || !is_ascii_alpha(html_[name_begin])) {
            if (rest[1] == '!' || rest[1] == '?' || end_tag) return past(html_, open + 1, ">");
            return open + 1;
        }
        read_tag(html_, name_begin, tag_);
        if (tag_.end == std::string_view::npos) return html_.size();
        if (tag_.attributes.size() > kManyAttributes) {
            replacements_.push_back({open, tag_.end, bounded_tag(html_, open, tag_, end_tag)});
        }
        std::string_view name = html_.substr(tag_.name_begin, tag_.name_end - tag_.name_begin);
        if (end_tag) return tag_.end;
        if (equals_ascii_lower(name, "plaintext")) return html_.size();
        if (holds_text(name)) return text_end(html_, tag_.end, name);
        return tag_.end;
    }

    std::vector<Replacement>& replacements() { return replacements_; }

private:
    std::string_view html_;
    Tag tag_;
    std::vector<Replacement> replacements_;
};

void apply(WrittenHtml& written, const std::vector<Replacement>& replacements) {
    std::string html;
    html.reserve(written.html.size());
    std::size_t copied = 0, next = 0, old_begin = 0;
    for (HtmlSegment& segment : written.segments) {
        std::size_t old_end = segment.end;
        // A tag that crosses the end of a segment stays whole in it. The parser reads what the
        // tag runs over as part of it, so a segment whose start it took is raw HTML now.
        if (copied > old_begin) segment.raw = true, segment.settled = false;
        while (next < replacements.size() && replacements[next].begin < segment.end) {
            html.append(written.html, copied, replacements[next].begin - copied);
            html += replacements[next].text;
            copied = replacements[next].end;
            ++next;
        }
        if (copied < segment.end) html.append(written.html, copied, segment.end - copied), copied = segment.end;
        segment.end = html.size();
        old_begin = old_end;
    }
    html.append(written.html, copied, std::string::npos);
    written.html = std::move(html);
    // Clean code moves by what the tags before it lost; code that a tag ran over is in raw HTML
    // now and no longer clean.
    std::size_t passed = 0, removed = 0;
    std::vector<MarkupRange> kept;
    kept.reserve(written.clean.size());
    for (const MarkupRange& range : written.clean) {
        for (; passed < replacements.size() && replacements[passed].begin < range.begin; ++passed) {
            removed += replacements[passed].end - replacements[passed].begin;
            removed -= replacements[passed].text.size();
        }
        if (passed > 0 && replacements[passed - 1].end > range.begin) continue;
        kept.push_back({range.begin - removed, range.end - removed});
    }
    written.clean = std::move(kept);
}

}  // namespace

bool bound_attributes(WrittenHtml& written) {
    std::string_view html = written.html;
    const auto& segments = written.segments;
    Scanner scanner(html);
    std::size_t segment = 0;
    for (std::size_t at = 0; at < html.size();) {
        while (segment < segments.size() && segments[segment].end <= at) ++segment;
        std::size_t limit = segment < segments.size() ? segments[segment].end : html.size();
        // Our own markup holds no raw HTML: outside a tag, nothing in it needs reading.
        if (segment < segments.size() && !segments[segment].raw) {
            at = limit;
            continue;
        }
        std::size_t open = html.find('<', at);
        if (open == std::string_view::npos) break;
        at = open >= limit ? limit : scanner.token(open);
    }
    if (scanner.replacements().empty()) return false;
    apply(written, scanner.replacements());
    return true;
}

}  // namespace scriptory
