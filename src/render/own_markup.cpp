#include "render/own_markup.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "commands/utf8.hpp"
#include "render/attribute_filter.hpp"
#include "render/clean_markup.hpp"
#include "render/html_policy.hpp"

namespace scriptory {

namespace {

bool is_name_char(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; }

// Characters the parser replaces or drops: C0 and C1 controls other than tab, line feed and
// form feed, carriage returns, and the non-characters.
bool parser_replaces(std::string_view text, std::size_t i) {
    auto byte = [&](std::size_t k) { return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u; };
    unsigned c = byte(0);
    if (c < 0x20) return c != '\t' && c != '\n' && c != '\f';
    if (c == 0x7F) return true;
    if (c == 0xC2) return byte(1) >= 0x80 && byte(1) <= 0x9F;
    if (c == 0xEF) return (byte(1) == 0xB7 && byte(2) >= 0x90 && byte(2) <= 0xAF) || (byte(1) == 0xBF && byte(2) >= 0xBE);
    if (c >= 0xF0) return (byte(1) & 0x0F) == 0x0F && byte(2) == 0xBF && byte(3) >= 0xBE;
    return false;
}

// The character references the writer's escaping of text produces: what each stands for, and
// how the escaping of text writes that again.
struct WriterReference {
    std::string_view reference, decoded, escaped_again;
};
constexpr WriterReference kWriterReferences[] = {
    {"&amp;", "&", "&amp;"},
    {"&lt;", "<", "&lt;"},
    {"&gt;", ">", "&gt;"},
    {"&quot;", "\"", "\""},
    {"&nbsp;", "\xC2\xA0", "&nbsp;"},
};

// The writer's reference that `rest` starts with, or null.
const WriterReference* writer_reference(std::string_view rest) {
    for (const WriterReference& ref : kWriterReferences) {
        if (rest.starts_with(ref.reference)) return &ref;
    }
    return nullptr;
}

// The character references the writer's escaping produces; anything else ends the reading.
bool decode_into(std::string& out, std::string_view text) {
    out.reserve(out.size() + text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if ((static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) && parser_replaces(text, i)) {
            return false;
        }
        if (c != '&') {
            out += c;
            continue;
        }
        const WriterReference* ref = writer_reference(text.substr(i));
        if (!ref) return false;
        out += ref->decoded;
        i += ref->reference.size() - 1;
    }
    return true;
}

// What decode_into and then append_escaped for text write, in one pass that copies plain runs
// as they stand; false where decode_into fails (`out` is then left part-written).
bool append_text_escaped_again(std::string& out, std::string_view text) {
    // The bytes the loop below does anything with; the rest are copied in runs.
    static constexpr auto kLooked = [] {
        std::array<bool, 256> looked{};
        for (int c = 0; c < 256; ++c) {
            looked[static_cast<std::size_t>(c)] =
                c == '&' || c == '<' || c == '>' || (c < 0x20 && c != '\t' && c != '\n' && c != '\f') || c >= 0x7F;
        }
        return looked;
    }();
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (!kLooked[c]) continue;
        std::string_view written;
        std::size_t length = 1;
        if (c == '&') {
            const WriterReference* ref = writer_reference(text.substr(i));
            if (!ref) return false;
            written = ref->escaped_again, length = ref->reference.size();
        } else if (c == '<') {
            written = "&lt;";
        } else if (c == '>') {
            written = "&gt;";
        } else if (c < 0x20 || c >= 0x7F) {
            if (parser_replaces(text, i)) return false;
            if (c != 0xC2 || i + 1 >= text.size() || text[i + 1] != '\xA0') continue;
            written = "&nbsp;", length = 2;
        } else {
            continue;
        }
        out.append(text.substr(start, i - start));
        out.append(written);
        i += length - 1;
        start = i + 1;
    }
    out.append(text.substr(start));
    return true;
}

// Elements whose start tag closes an open p, or that the parser moves when nested wrongly.
bool is_block(std::string_view name) {
    static constexpr auto kBlocks = std::to_array<std::string_view>({
        "p", "div", "pre", "ul", "ol", "li", "table", "blockquote", "h1", "h2", "h3", "h4", "h5", "h6", "hr",
        "section", "thead", "tbody", "tr", "td", "th",
    });
    return std::find(kBlocks.begin(), kBlocks.end(), name) != kBlocks.end();
}

// Attributes that are one class attribute the sanitiser would write again as it stands:
// allowed names of lower-case letters, digits and "-", one space apart.
bool is_kept_class_attribute(std::string_view attributes) {
    constexpr std::string_view kOpen = " class=\"";
    if (!attributes.starts_with(kOpen) || !attributes.ends_with('"')) return false;
    std::string_view value = attributes.substr(kOpen.size(), attributes.size() - kOpen.size() - 1);
    for (std::size_t start = 0; start <= value.size();) {
        std::size_t end = start;
        while (end < value.size() && is_name_char(value[end])) ++end;
        if (end == start || !is_allowed_class(value.substr(start, end - start))) return false;
        if (end == value.size()) return true;
        if (value[end] != ' ') return false;
        start = end + 1;
    }
    return false;
}

// Where the parser accepts each table and list part without adding or moving elements.
bool fits_parent(std::string_view name, std::string_view parent) {
    if (name == "li") return parent == "ul" || parent == "ol";
    if (name == "thead" || name == "tbody") return parent == "table";
    if (name == "tr") return parent == "thead" || parent == "tbody";
    if (name == "td" || name == "th") return parent == "tr";
    if (parent == "table" || parent == "thead" || parent == "tbody" || parent == "tr") return false;
    if (parent == "ul" || parent == "ol") return false;
    return true;
}

class OwnMarkupReader {
public:
    OwnMarkupReader(std::string& out, const ImageMode& mode, std::span<const MarkupRange> clean)
        : out_(out), mode_(mode), clean_(clean) {}

    // Reads the markup as the content of `open` (elements already open around it, outermost
    // first); true when it closes what it opens.
    bool read(std::string_view html, std::span<const std::string_view> enclosing = {}) {
        stack_.assign(enclosing.begin(), enclosing.end());
        floor_ = enclosing.size();
        std::size_t at = 0;
        while (at < html.size()) {
            std::size_t open = html.find('<', at);
            if (!text(html.substr(at, (open == std::string_view::npos ? html.size() : open) - at))) return false;
            if (open == std::string_view::npos) break;
            std::size_t close = html.find('>', open);
            if (close == std::string_view::npos) return false;
            std::string_view tag = html.substr(open + 1, close - open - 1);
            if (!(tag.starts_with('/') ? end_tag(tag.substr(1)) : start_tag(tag))) return false;
            at = close + 1;
            // The parser drops a line feed right after <pre>; the writer never puts one there.
            if (!stack_.empty() && stack_.back() == "pre" && html.substr(at).starts_with('\n')) return false;
            at = copy_clean(html, at);
        }
        return stack_.size() == floor_;
    }

    // A start tag of settled markup, "<" and ">" included: where it stands is known to be
    // right, so only its attributes are read.
    bool lone_start_tag(std::string_view tag) {
        if (tag.size() < 2 || tag.front() != '<' || tag.back() != '>') return false;
        std::string_view name = tag_name(tag.substr(1, tag.size() - 2));
        return !name.empty() && write_start_tag(name, tag.substr(1 + name.size(), tag.size() - 2 - name.size()));
    }

private:
    // Copies a clean range that begins at `at` (inside a code element) and returns its end.
    std::size_t copy_clean(std::string_view html, std::size_t at) {
        while (!clean_.empty() && clean_.front().begin < at) clean_ = clean_.subspan(1);
        if (clean_.empty() || clean_.front().begin != at || stack_.empty() || stack_.back() != "code") return at;
        std::size_t end = clean_.front().end;
        out_.append(html.substr(at, end - at));
        clean_ = clean_.subspan(1);
        return end;
    }

    bool text(std::string_view raw) {
        if (raw.empty()) return true;
        if (!stack_.empty()) {
            std::string_view parent = stack_.back();
            bool table_part = parent == "table" || parent == "thead" || parent == "tbody" || parent == "tr";
            bool blank = raw.find_first_not_of(" \t\n\f") == std::string_view::npos;
            if (table_part && !blank) return false;  // the parser would move it before the table
        }
        return append_text_escaped_again(out_, raw);
    }

    static std::string_view tag_name(std::string_view tag) {
        std::size_t name_end = 0;
        while (name_end < tag.size() && is_name_char(tag[name_end])) ++name_end;
        return tag.substr(0, name_end);
    }

    bool start_tag(std::string_view tag) {
        std::string_view name = tag_name(tag);
        if (name.empty()) return false;
        std::string_view parent = stack_.empty() ? std::string_view() : stack_.back();
        if (!fits_parent(name, parent)) return false;
        if (is_block(name) && std::find(stack_.begin(), stack_.end(), "p") != stack_.end()) return false;
        if (name == "a" && std::find(stack_.begin(), stack_.end(), "a") != stack_.end()) return false;
        if (!write_start_tag(name, tag.substr(name.size()))) return false;
        if (!is_void_element(name)) stack_.push_back(name);
        return true;
    }

    bool write_start_tag(std::string_view name, std::string_view attributes) {
        if (element_action(name) != ElementAction::Keep) return false;
        // Most of the highlighter's tags: nothing in them changes.
        if (name != "a" && name != "input" && is_kept_class_attribute(attributes)) {
            out_ += '<';
            out_ += name;
            out_ += attributes;
            out_ += '>';
            return true;
        }
        attributes_.clear();
        if (!read_attributes(attributes)) return false;
        write_clean_start_tag(out_, name, attributes_, mode_);
        return true;
    }

    // ` name="value"` pairs, or a bare name for an empty value.
    bool read_attributes(std::string_view rest) {
        std::size_t i = 0;
        while (i < rest.size()) {
            if (rest[i] != ' ') return false;
            ++i;
            std::size_t start = i;
            while (i < rest.size() && is_name_char(rest[i])) ++i;
            std::string_view name = rest.substr(start, i - start);
            if (name.empty()) return false;
            for (const HtmlAttribute& seen : attributes_) {
                if (seen.name == name) return false;  // the parser would keep only the first
            }
            HtmlAttribute attribute{name, {}};
            if (i < rest.size() && rest[i] == '=') {
                if (i + 1 >= rest.size() || rest[i + 1] != '"') return false;
                std::size_t close = rest.find('"', i + 2);
                if (close == std::string_view::npos) return false;
                if (!decode_into(attribute.value, rest.substr(i + 2, close - i - 2))) return false;
                i = close + 1;
            }
            attributes_.push_back(std::move(attribute));
        }
        return true;
    }

    bool end_tag(std::string_view name) {
        if (stack_.size() <= floor_ || stack_.back() != name) return false;
        stack_.pop_back();
        out_ += "</";
        out_ += name;
        out_ += '>';
        return true;
    }

    std::string& out_;
    const ImageMode& mode_;
    std::span<const MarkupRange> clean_;
    std::vector<std::string_view> stack_;
    std::size_t floor_ = 0;  // elements open around the markup, which it may not close
    std::vector<HtmlAttribute> attributes_;
};

bool is_plain_byte(unsigned char c) { return (c >= 0x20 && c < 0x7F) || c == '\n' || c == '\t'; }

// True when every byte is printable ASCII, a tab or a line feed: markup that is valid UTF-8 and
// holds nothing the parser replaces, as nearly all of ours is. Eight bytes at a time; a word
// that may hold another byte is looked at byte by byte.
bool is_plain_ascii(std::string_view text) {
    constexpr std::uint64_t kOnes = 0x0101010101010101, kHigh = 0x8080808080808080;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        // High bits of bytes of 0x80 or more, below 0x20, or 0x7F (the last two may also mark a
        // byte after one that is).
        std::uint64_t delete_bytes = word ^ (kOnes * 0x7F);
        std::uint64_t odd = (word | ((word - kOnes * 0x20) & ~word) | ((delete_bytes - kOnes) & ~delete_bytes)) & kHigh;
        if (odd == 0) continue;
        for (std::size_t k = i; k < i + 8; ++k) {
            if (!is_plain_byte(bytes[k])) return false;
        }
    }
    for (; i < text.size(); ++i) {
        if (!is_plain_byte(bytes[i])) return false;
    }
    return true;
}

// Appends what `read` appends when it reads all of `html` as written; leaves `out` as it was
// otherwise. The parser repairs broken UTF-8 (which the Markdown parser can let through) in its
// own way, so such markup is left to it.
template <typename Read>
bool append_read(std::string& out, std::string_view html, Read read, bool plain = false) {
    if (!plain && !is_valid_utf8(html)) return false;
    std::size_t before = out.size();
    if (read()) return true;
    out.resize(before);
    return false;
}

// What the highlighter writes nearly always: spans whose class attribute stays as written, and
// escaped text. Read as the general reader reads it inside a code element, with each distinct
// span tag checked once; false with `out` part-written on anything else.
bool read_highlighter_spans(std::string& out, std::string_view html) {
    constexpr std::string_view kSpan = "<span", kEndSpan = "</span>";
    // The tags seen last that read as written: a block uses a few again and again.
    std::array<std::string_view, 8> known{};
    std::size_t next_known = 0, depth = 0, at = 0;
    while (at < html.size()) {
        std::size_t open = html.find('<', at);
        if (open == std::string_view::npos) return append_text_escaped_again(out, html.substr(at)) && depth == 0;
        if (!append_text_escaped_again(out, html.substr(at, open - at))) return false;
        std::string_view rest = html.substr(open);
        if (rest.starts_with(kEndSpan)) {
            if (depth == 0) return false;
            --depth;
            out += kEndSpan;
            at = open + kEndSpan.size();
            continue;
        }
        std::size_t close = rest.find('>');
        if (!rest.starts_with(kSpan) || close == std::string_view::npos || close == kSpan.size()) return false;
        std::string_view tag = rest.substr(0, close + 1);
        if (std::find(known.begin(), known.end(), tag) == known.end()) {
            if (!is_kept_class_attribute(tag.substr(kSpan.size(), tag.size() - kSpan.size() - 1))) return false;
            known[next_known] = tag;
            next_known = (next_known + 1) % known.size();
        }
        out += tag;
        ++depth;
        at = open + tag.size();
    }
    return depth == 0;
}

bool read_code_markup(std::string& out, std::string_view html) {
    std::size_t before = out.size();
    if (read_highlighter_spans(out, html)) return true;
    out.resize(before);
    static const ImageMode kAnyMode = ImageMode::link(std::nullopt, false);
    static constexpr std::string_view kOpen[] = {"pre", "code"};
    return OwnMarkupReader(out, kAnyMode, {}).read(html, kOpen);
}

// True when the parser and the sanitiser leave the text as it stands: none of the characters
// the parser replaces, and no U+00A0, which the sanitiser writes as a reference.
bool stays_as_written(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F) continue;
        if (parser_replaces(text, i) || (c == 0xC2 && i + 1 < text.size() && text[i + 1] == '\xA0')) return false;
    }
    return true;
}

}  // namespace

bool append_own_markup(std::string& out, std::string_view html, const ImageMode& mode,
                       std::span<const MarkupRange> clean) {
    return append_read(out, html, [&] { return OwnMarkupReader(out, mode, clean).read(html); });
}

bool append_own_code_markup(std::string& out, std::string_view html) {
    return append_read(out, html, [&] { return read_code_markup(out, html); });
}

bool append_settled_markup(std::string& out, std::string_view html, std::span<const UnsettledPart> unsettled,
                           const ImageMode& mode) {
    // Plain markup is valid UTF-8 and stays as written throughout.
    bool plain = is_plain_ascii(html);
    return append_read(out, html, [&] {
        std::size_t at = 0;
        auto copy_to = [&](std::size_t end) {
            std::string_view kept = html.substr(at, end - at);
            if (!plain && !stays_as_written(kept)) return false;
            out.append(kept);
            return true;
        };
        for (const UnsettledPart& part : unsettled) {
            std::string_view piece = html.substr(part.begin, part.end - part.begin);
            bool read = copy_to(part.begin) &&
                        (part.code ? read_code_markup(out, piece) : OwnMarkupReader(out, mode, {}).lone_start_tag(piece));
            if (!read) return false;
            at = part.end;
        }
        return copy_to(html.size());
    }, plain);
}

}  // namespace scriptory
