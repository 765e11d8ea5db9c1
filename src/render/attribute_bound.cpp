#include "render/attribute_bound.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "render/html_policy.hpp"
#include "render/html_tag_reader.hpp"
#include "render/markup_replace.hpp"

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

    std::vector<MarkupReplacement>& replacements() { return replacements_; }

private:
    std::string_view html_;
    Tag tag_;
    std::vector<MarkupReplacement> replacements_;
};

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
    replace_markup(written, scanner.replacements());
    return true;
}

}  // namespace scriptory
