#include "render/formatting_bound.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "render/html_tag_reader.hpp"
#include "render/markup_replace.hpp"
#include "render/nesting_limit.hpp"
#include "render/packed_name.hpp"

namespace scriptory {

namespace {

constexpr std::size_t kMinimumBudget = 64 * 1024;
// The parser nests little deeper than the nesting limit lets it, so no search of its stack of
// open elements that matters goes further down than this.
constexpr std::size_t kSearchDepth = 600;
// Formatting elements listed at once past which those not open are let go rather than opened
// again: far more than documents leave open.
constexpr std::size_t kMostCarried = 64;
// Formatting elements listed at once past which those not open are let go and no more are listed.
constexpr std::size_t kMostEntries = 1024;
// How far back the parser's check for a fourth copy of one element is followed.
constexpr std::size_t kSameElementWindow = 32;

// How the parser's tree builder treats a tag in the body, as far as the list of formatting
// elements goes.
enum class Kind : std::uint8_t {
    Formatting,      // listed when opened, opened again once closed by another element
    Inline,          // any other element: the list is opened again before it goes in
    VoidInline,      // the same, but never left open
    Void,            // neither
    Block,           // closes an open p first; goes in as it stands
    Heading,         // the same, and closes a heading open right before it
    ListItem,        // closes the item before it
    DefinitionItem,  // the same for dd and dt
    Cell,            // td, th, caption and the like: the list starts afresh inside
    Table,
    TablePart,
    Text,            // its content is text up to its end tag
};

struct NamedKind {
    std::string_view name;
    Kind kind;
    std::uint64_t key = 0;  // the name packed, for a search by number
};

constexpr auto kKinds = [] {
    auto kinds = std::to_array<NamedKind>({
        {"a", Kind::Formatting}, {"address", Kind::Block}, {"applet", Kind::Cell}, {"area", Kind::VoidInline},
        {"article", Kind::Block}, {"aside", Kind::Block}, {"b", Kind::Formatting}, {"base", Kind::Void},
        {"basefont", Kind::Void}, {"bgsound", Kind::Void}, {"big", Kind::Formatting}, {"blockquote", Kind::Block},
        {"body", Kind::Void}, {"br", Kind::VoidInline}, {"caption", Kind::Cell}, {"center", Kind::Block},
        {"code", Kind::Formatting}, {"col", Kind::Void}, {"colgroup", Kind::TablePart}, {"dd", Kind::DefinitionItem},
        {"details", Kind::Block}, {"dialog", Kind::Block}, {"dir", Kind::Block}, {"div", Kind::Block},
        {"dl", Kind::Block}, {"dt", Kind::DefinitionItem}, {"em", Kind::Formatting}, {"embed", Kind::VoidInline},
        {"fieldset", Kind::Block}, {"figcaption", Kind::Block}, {"figure", Kind::Block}, {"font", Kind::Formatting},
        {"footer", Kind::Block}, {"form", Kind::Block}, {"frame", Kind::Void}, {"h1", Kind::Heading},
        {"h2", Kind::Heading}, {"h3", Kind::Heading}, {"h4", Kind::Heading}, {"h5", Kind::Heading},
        {"h6", Kind::Heading}, {"head", Kind::Void}, {"header", Kind::Block}, {"hgroup", Kind::Block},
        {"hr", Kind::Block}, {"html", Kind::Void}, {"i", Kind::Formatting}, {"iframe", Kind::Text},
        {"image", Kind::VoidInline}, {"img", Kind::VoidInline}, {"input", Kind::VoidInline}, {"keygen", Kind::VoidInline},
        {"li", Kind::ListItem}, {"link", Kind::Void}, {"listing", Kind::Block}, {"main", Kind::Block},
        {"marquee", Kind::Cell}, {"menu", Kind::Block}, {"meta", Kind::Void}, {"nav", Kind::Block},
        {"nobr", Kind::Formatting}, {"noembed", Kind::Text}, {"noframes", Kind::Text}, {"noscript", Kind::Text},
        {"object", Kind::Cell}, {"ol", Kind::Block}, {"p", Kind::Block}, {"param", Kind::Void},
        {"plaintext", Kind::Text}, {"pre", Kind::Block}, {"s", Kind::Formatting}, {"script", Kind::Text},
        {"search", Kind::Block}, {"section", Kind::Block}, {"small", Kind::Formatting}, {"source", Kind::Void},
        {"strike", Kind::Formatting}, {"strong", Kind::Formatting}, {"style", Kind::Text}, {"summary", Kind::Block},
        {"table", Kind::Table}, {"tbody", Kind::TablePart}, {"td", Kind::Cell}, {"template", Kind::Cell},
        {"textarea", Kind::Text}, {"tfoot", Kind::TablePart}, {"th", Kind::Cell}, {"thead", Kind::TablePart},
        {"title", Kind::Text}, {"tr", Kind::TablePart}, {"track", Kind::Void}, {"tt", Kind::Formatting},
        {"u", Kind::Formatting}, {"ul", Kind::Block}, {"wbr", Kind::VoidInline}, {"xmp", Kind::Text},
    });
    for (NamedKind& known : kinds) known.key = known.name.size() <= 8 ? packed(known.name) : 0;
    std::sort(kinds.begin(), kinds.end(), [](const NamedKind& a, const NamedKind& b) { return a.key < b.key; });
    return kinds;
}();

// The names too long to pack, which sort first with the key 0.
constexpr std::size_t kLongNames = static_cast<std::size_t>(
    std::count_if(kKinds.begin(), kKinds.end(), [](const NamedKind& known) { return known.key == 0; }));

// The known element of that name, in any case of letters, or nullptr.
const NamedKind* known_element(std::string_view name) {
    if (name.size() > 8) {
        auto it = std::find_if(kKinds.begin(), kKinds.begin() + kLongNames,
                               [&](const NamedKind& known) { return equals_ascii_lower(name, known.name); });
        return it != kKinds.begin() + kLongNames ? &*it : nullptr;
    }
    std::uint64_t key = packed_lower(name);
    auto it = std::lower_bound(kKinds.begin() + kLongNames, kKinds.end(), key,
                               [](const NamedKind& known, std::uint64_t wanted) { return known.key < wanted; });
    return it != kKinds.end() && it->key == key ? &*it : nullptr;
}

Kind kind_of(const NamedKind* known) { return known ? known->kind : Kind::Inline; }

// The attributes of a start tag as written: copies of one element compare equal by them.
std::string_view attributes_of(std::string_view html, const Tag& tag) {
    return html.substr(tag.name_end, tag.end - tag.name_end);
}

bool is_special(Kind kind) { return kind != Kind::Formatting && kind != Kind::Inline; }
// Elements that end the search for an element in scope.
bool is_scope_boundary(Kind kind) { return kind == Kind::Cell || kind == Kind::Table; }

// A number for the name, in any case of letters: the name packed when it is short enough, else
// a hash of it lowered.
std::uint64_t key_of(std::string_view name) {
    if (name.size() <= 8) return packed_lower(name);
    return std::hash<std::string>{}(lower_ascii(name));
}

constexpr std::uint64_t kP = packed("p"), kDiv = packed("div"), kAddress = packed("address"), kTd = packed("td"),
                        kTh = packed("th"), kA = packed("a"), kHr = packed("hr");

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// The parts of the parser's state that decide what it opens again: its stack of open elements
// and its list of formatting elements, followed tag by tag. It is a model, not the parser: where
// it strays (foreign content, tables read out of order), it errs towards counting copies that
// the parser does not make.
class FormattingModel {
public:
    FormattingModel(std::string_view html, std::size_t budget) : html_(html), budget_(budget) {}

    bool idle() const { return alive_ == 0; }
    std::vector<MarkupReplacement>& replacements() { return replacements_; }

    // Text from `at` on.
    void text(std::size_t at) { reopen(at); }

    void start_tag(std::size_t open, const Tag& tag, std::uint64_t key, const NamedKind* known) {
        Kind kind = kind_of(known);
        switch (kind) {
            case Kind::Formatting:
                // An a inside an a closes the outer one first.
                if (key == kA) close_formatting(key);
                reopen(open);
                add_entry(open, tag, known->name, key);
                return;
            case Kind::Inline:
                reopen(open);
                push(key, kind);
                return;
            case Kind::VoidInline:
                reopen(open);
                return;
            case Kind::Void:
            case Kind::Text:
                return;
            case Kind::ListItem:
            case Kind::DefinitionItem:
                close_item(kind);
                close_p();
                push(key, kind);
                return;
            case Kind::Heading:
                close_p();
                if (!frames_.empty() && frames_.back().kind == Kind::Heading) pop_to(frames_.size() - 1);
                push(key, kind);
                return;
            case Kind::Cell:
                if (key == kTd || key == kTh) {
                    std::size_t cell = find_frame([&](const Frame& f) { return f.key == kTd || f.key == kTh; });
                    if (cell != kNone) pop_to(cell);
                }
                push(key, kind);
                entries_.push_back({next_id_++, 0, {}, {}, 0, kNone, false, false, true});
                return;
            case Kind::Block:
            case Kind::Table:
                close_p();
                if (!tag.self_closing && key != kHr) push(key, kind);
                return;
            case Kind::TablePart:
                push(key, kind);
                return;
        }
    }

    void end_tag(std::uint64_t key, Kind kind) {
        if (kind == Kind::Formatting && close_formatting(key)) return;
        if (kind == Kind::VoidInline || kind == Kind::Void || kind == Kind::Text) return;
        std::size_t found = find_frame([&](const Frame& f) {
            return kind == Kind::Heading ? f.kind == Kind::Heading : f.key == key;
        }, kind == Kind::Inline || kind == Kind::Formatting ? Stop::AtSpecial : kind == Kind::Table ? Stop::AtTable : Stop::InScope);
        if (found != kNone) pop_to(found);
    }

private:
    struct Frame {
        std::uint64_t key;
        Kind kind;
        std::size_t entry = kNone;
        std::uint64_t entry_id = 0;
    };
    struct Entry {
        std::uint64_t id, key;
        std::string_view name, identity;  // the name is the known element's own
        std::size_t weight, frame;
        bool alive, on_stack, marker;
    };

    void push(std::uint64_t key, Kind kind, std::size_t entry = kNone) {
        if (key == kP) ++open_p_;
        frames_.push_back({key, kind, entry, entry == kNone ? 0 : entries_[entry].id});
        if (entry != kNone) entries_[entry].on_stack = true, entries_[entry].frame = frames_.size() - 1;
    }

    Entry* entry_of(const Frame& frame) {
        if (frame.entry >= entries_.size()) return nullptr;
        Entry& entry = entries_[frame.entry];
        return entry.id == frame.entry_id && entry.alive ? &entry : nullptr;
    }

    // Where a search down the stack gives up: at a boundary of scope, at any element that is
    // not formatting or inline, or (for a table's end tag, which closes its cells) at a table.
    enum class Stop { InScope, AtSpecial, AtTable };

    // The topmost frame that `match` accepts above where the search stops, or kNone.
    template <class Match>
    std::size_t find_frame(Match&& match, Stop stop = Stop::InScope) {
        for (std::size_t i = frames_.size(), seen = 0; i > 0 && seen < kSearchDepth; --i, ++seen) {
            const Frame& frame = frames_[i - 1];
            if (match(frame)) return i - 1;
            bool stops = stop == Stop::AtTable ? frame.kind == Kind::Table
                                               : is_scope_boundary(frame.kind) || (stop == Stop::AtSpecial && is_special(frame.kind));
            if (stops) return kNone;
        }
        return kNone;
    }

    // Closes the frames from `index` up; formatting among them stays listed but no longer open.
    void pop_to(std::size_t index) {
        while (frames_.size() > index) {
            Frame frame = frames_.back();
            frames_.pop_back();
            if (frame.key == kP) --open_p_;
            if (Entry* entry = entry_of(frame)) entry->on_stack = false;
            if (frame.kind == Kind::Cell) clear_to_marker();
        }
    }

    void clear_to_marker() {
        while (!entries_.empty()) {
            Entry entry = entries_.back();
            entries_.pop_back();
            if (entry.marker) return;
            if (entry.alive) --alive_;
            else --dead_;
        }
    }

    void close_p() {
        if (open_p_ == 0) return;
        std::size_t p = find_frame([](const Frame& f) { return f.key == kP; });
        if (p != kNone) pop_to(p);
    }

    void close_item(Kind kind) {
        std::size_t item = find_frame([&](const Frame& f) {
            return f.kind == kind || (is_special(f.kind) && f.key != kAddress && f.key != kDiv && f.key != kP);
        });
        if (item != kNone && frames_[item].kind == kind) pop_to(item);
    }

    // The last listed element named by `key` after the last marker, or kNone.
    std::size_t last_listed(std::uint64_t key) const {
        for (std::size_t i = entries_.size(); i > 0; --i) {
            const Entry& entry = entries_[i - 1];
            if (entry.marker) return kNone;
            if (entry.alive && entry.key == key) return i - 1;
        }
        return kNone;
    }

    // An end tag of a formatting element: the listed one goes, closed if open. False when none
    // is listed, and the tag is read like any other end tag.
    bool close_formatting(std::uint64_t key) {
        std::size_t index = last_listed(key);
        if (index == kNone) return false;
        std::uint64_t id = entries_[index].id;
        if (entries_[index].on_stack) pop_to(entries_[index].frame);
        // Closing it may have closed a cell, and the list up to the cell's marker with it.
        if (index < entries_.size() && entries_[index].id == id && entries_[index].alive) remove(index);
        return true;
    }

    void remove(std::size_t index) {
        unlist(index);
        tidy();
    }

    void unlist(std::size_t index) {
        entries_[index].alive = false;
        --alive_;
        ++dead_;
    }

    // Drops unlisted entries at the end, and all of them once they outnumber the listed ones.
    void tidy() {
        while (!entries_.empty() && !entries_.back().alive && !entries_.back().marker) entries_.pop_back(), --dead_;
        if (dead_ > 64 && dead_ > alive_) compact();
    }

    void compact() {
        std::vector<Entry> kept;
        kept.reserve(alive_ + 16);
        for (const Entry& entry : entries_) {
            if (!entry.alive && !entry.marker) continue;
            if (entry.on_stack && entry.alive) frames_[entry.frame].entry = kept.size();
            kept.push_back(entry);
        }
        entries_ = std::move(kept);
        dead_ = 0;
    }

    void add_entry(std::size_t open, const Tag& tag, std::string_view lowered, std::uint64_t key) {
        // `lowered` is the known formatting element's own name.
        std::string_view identity = attributes_of(html_, tag);
        // A fourth copy of the same element pushes the earliest of the three out of the list.
        std::size_t same = 0;
        for (std::size_t i = entries_.size(), seen = 0; i > 0 && seen < kSameElementWindow; --i, ++seen) {
            const Entry& entry = entries_[i - 1];
            if (entry.marker) break;
            if (entry.alive && entry.key == key && entry.identity == identity && ++same == 3) {
                remove(i - 1);
                break;
            }
        }
        if (alive_ >= kMostEntries) let_go(open, first_closed());
        if (alive_ >= kMostEntries) {
            push(key, Kind::Inline);
            return;
        }
        std::size_t weight = tag.end - open + lowered.size() + 3;
        entries_.push_back({next_id_++, key, lowered, identity, weight, kNone, true, false, false});
        ++alive_;
        push(key, Kind::Formatting, entries_.size() - 1);
    }

    // The first of the listed elements at the end of the list that are not open: those the
    // parser opens again.
    std::size_t first_closed() const {
        std::size_t first = entries_.size();
        while (first > 0) {
            const Entry& entry = entries_[first - 1];
            if (entry.marker || (entry.alive && entry.on_stack)) break;
            --first;
        }
        return first;
    }

    // What the parser does before it puts in an element or text: it opens again, inside the
    // current element, a copy of each listed element that is closed.
    void reopen(std::size_t at) {
        if (alive_ == 0) return;
        std::size_t first = first_closed(), copied = 0, copies = 0;
        for (std::size_t i = first; i < entries_.size(); ++i) {
            if (entries_[i].alive) copied += entries_[i].weight, ++copies;
        }
        if (copies == 0) return;
        // Copies nest inside each other block by block, and the nesting limit counts only the
        // tags as written; the parser's checks walk the list and the open elements for each tag.
        if (spent_ + copied > budget_ || alive_ > kMostCarried || frames_.size() + copies > static_cast<std::size_t>(kMaxNesting)) {
            let_go(at, first);
            return;
        }
        spent_ += copied;
        for (std::size_t i = first; i < entries_.size(); ++i) {
            if (entries_[i].alive) push(entries_[i].key, Kind::Formatting, i);
        }
    }

    // Takes the listed elements from `first` on, none of them open, out of the parser's list: an
    // end tag for each, the last first, finds it listed but not open and only unlists it.
    void let_go(std::size_t at, std::size_t first) {
        std::string closing;
        for (std::size_t i = entries_.size(); i > first; --i) {
            if (!entries_[i - 1].alive) continue;
            closing += "</";
            closing += entries_[i - 1].name;
            closing += '>';
            unlist(i - 1);
        }
        tidy();
        if (closing.empty()) return;
        if (!replacements_.empty() && replacements_.back().begin == at) replacements_.back().text += closing;
        else replacements_.push_back({at, at, std::move(closing)});
    }

    std::string_view html_;
    std::size_t budget_, spent_ = 0, alive_ = 0, dead_ = 0, open_p_ = 0;
    std::uint64_t next_id_ = 1;
    std::vector<Frame> frames_;
    std::vector<Entry> entries_;
    std::vector<MarkupReplacement> replacements_;
};

}  // namespace

bool bound_reopened_formatting(WrittenHtml& written) {
    return bound_reopened_formatting(written, std::max(written.html.size(), kMinimumBudget));
}

bool bound_reopened_formatting(WrittenHtml& written, std::size_t budget) {
    std::string_view html = written.html;
    const auto& segments = written.segments;
    const auto& clean = written.clean;
    FormattingModel model(html, budget);
    Tag tag;
    std::size_t segment = 0, next_clean = 0;
    for (std::size_t at = 0; at < html.size();) {
        while (segment < segments.size() && segments[segment].end <= at) ++segment;
        // Our own markup holds no raw HTML and closes all it opens: while no formatting is
        // listed, nothing in it matters.
        if (model.idle() && segment < segments.size() && !segments[segment].raw) {
            at = segments[segment].end;
            continue;
        }
        // Highlighted code is spans and text inside a code element, which the parser opened
        // the list again for already.
        while (next_clean < clean.size() && clean[next_clean].end <= at) ++next_clean;
        if (next_clean < clean.size() && clean[next_clean].begin <= at) {
            at = clean[next_clean].end;
            continue;
        }
        std::size_t open = html.find('<', at);
        if (open != at) model.text(at);
        if (open == std::string_view::npos) break;
        if (html.compare(open, 4, "<!--") == 0) {
            at = past(html, open + 4, "-->");
            continue;
        }
        if (html.compare(open, 9, "<![CDATA[") == 0) {
            at = past(html, open + 9, "]]>");
            continue;
        }
        bool end_tag = open + 1 < html.size() && html[open + 1] == '/';
        std::size_t name_at = open + (end_tag ? 2 : 1);
        if (name_at >= html.size() || !is_ascii_alpha(html[name_at])) {
            char next = open + 1 < html.size() ? html[open + 1] : '\0';
            if (next == '!' || next == '?' || end_tag) {
                at = past(html, open + 1, ">");
            } else {
                model.text(open);
                at = open + 1;
            }
            continue;
        }
        read_tag(html, name_at, tag);
        if (tag.end == std::string_view::npos) break;
        std::string_view name = html.substr(tag.name_begin, tag.name_end - tag.name_begin);
        const NamedKind* known = known_element(name);
        Kind kind = kind_of(known);
        at = tag.end;
        if (end_tag) {
            model.end_tag(key_of(name), kind);
        } else if (kind == Kind::Text) {
            if (known->key == 0 && known->name == "plaintext") break;
            at = text_end(html, tag.end, name);
        } else {
            model.start_tag(open, tag, key_of(name), known);
        }
    }
    if (model.replacements().empty()) return false;
    replace_markup(written, model.replacements());
    return true;
}

}  // namespace scriptory
