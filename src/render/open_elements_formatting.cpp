// The parser's list of formatting elements: listing with its limit on alike ones, markers,
// opening again what was closed, and the adoption of a formatting end tag.
#include "render/open_elements.hpp"

#include <algorithm>

#include "render/html_element_kinds.hpp"

namespace scriptory {

void OpenElements::push_marker() { formatting_.push_back({true, false, GUMBO_TAG_UNKNOWN, 0, {}, {}}); }

// Of three alike listed since the last marker (the same tag and attributes), the earliest leaves.
void OpenElements::push_formatting(Element& e, const StartTag& tag) {
    std::size_t alike = 0, earliest = kNone;
    for (std::size_t i = formatting_.size(); i > 0 && !formatting_[i - 1].marker; --i) {
        const Formatting& f = formatting_[i - 1];
        if (f.tag == e.tag && f.identity == tag.identity) {
            ++alike;
            earliest = i - 1;
        }
    }
    if (alike >= 3) {
        // A copy is left uncounted only while the list bounds how many there are: one that leaves
        // it and stays open (a button closed around the formatting opened again) counts from now.
        if (std::size_t at = formatting_[earliest].open ? index_of(formatting_[earliest].element) : kNone;
            at != kNone && !open_[at].counted) {
            open_[at].counted = true;
            ++depth_;
        }
        unlist(earliest);
    }
    e.listed = true;
    formatting_.push_back({false, true, e.tag, e.id, e.name, tag.identity});
}

void OpenElements::unlist(std::size_t entry) {
    if (formatting_[entry].open) {
        if (std::size_t at = index_of(formatting_[entry].element); at != kNone) open_[at].listed = false;
    }
    formatting_.erase(formatting_.begin() + static_cast<std::ptrdiff_t>(entry));
}

void OpenElements::clear_to_marker() {
    while (!formatting_.empty()) {
        bool marker = formatting_.back().marker;
        unlist(formatting_.size() - 1);
        if (marker) return;
    }
}

std::size_t OpenElements::entry_of(std::uint32_t id) const {
    for (std::size_t i = formatting_.size(); i > 0; --i) {
        if (!formatting_[i - 1].marker && formatting_[i - 1].element == id) return i - 1;
    }
    return kNone;
}

std::size_t OpenElements::listed_after_marker(GumboTag tag) const {
    for (std::size_t i = formatting_.size(); i > 0 && !formatting_[i - 1].marker; --i) {
        if (formatting_[i - 1].tag == tag) return i - 1;
    }
    return kNone;
}

// The formatting listed since the last one open or marker is opened again, as uncounted copies.
void OpenElements::reconstruct() {
    if (formatting_.empty() || formatting_.back().marker || formatting_.back().open) return;
    std::size_t first = formatting_.size() - 1;
    while (first > 0 && !formatting_[first - 1].marker && !formatting_[first - 1].open) --first;
    for (std::size_t i = first; i < formatting_.size(); ++i) {
        Formatting& f = formatting_[i];
        open_.push_back({f.tag, Space::Html, false, false, true, false, ++next_id_, f.name});
        f.element = next_id_;
        f.open = true;
    }
}

// The parser's adoption of a formatting element's end tag.
void OpenElements::adopt(GumboTag tag) {
    // A current element of the tag that is not listed just closes.
    if (current_is(tag) && !current().listed) return pop();
    for (int round = 0; round < 8; ++round) {
        std::size_t entry = listed_after_marker(tag);
        if (entry == kNone) return;
        if (!formatting_[entry].open) {
            unlist(entry);
            return;
        }
        std::size_t fe = index_of(formatting_[entry].element);
        if (fe == kNone) {
            unlist(entry);
            return;
        }
        if (!element_in_scope(open_[fe].id)) return;
        std::size_t fb = kNone;
        for (std::size_t i = fe + 1; i < open_.size(); ++i) {
            if (!open_[i].ghost && is_special(open_[i])) {
                fb = i;
                break;
            }
        }
        if (fb == kNone) {
            // No block inside it: it closes with all opened inside it.
            pop_through(fe);
            unlist(entry);
            return;
        }
        std::size_t bookmark = entry;
        std::size_t node = fb, last = fb;
        bool kept = false;  // formatting left on the stack above: what it is inside stays around it
        for (int inner = 1;; ++inner) {
            // Elements off the parser's stack are passed (and still counted).
            do --node;
            while (open_[node].ghost);
            if (node == fe) break;
            std::size_t listed = open_[node].listed ? entry_of(open_[node].id) : kNone;
            if (inner > 3 && listed != kNone) {
                // Past the third, formatting leaves the list but stays on the parser's stack,
                // inside all below it: a later adoption may put a block back inside it.
                unlist(listed);
                if (listed < bookmark) --bookmark;
                if (listed < entry) --entry;
                kept = true;
                continue;
            }
            if (listed == kNone) {
                if (kept) {
                    if (open_[node].counted) open_[node].ghost = true;
                    continue;
                }
                if (open_[node].counted) --depth_;
                open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(node));
                --fb;
                --last;
                continue;
            }
            // The element is replaced by an uncounted copy that holds the block.
            Element& e = open_[node];
            if (e.counted) --depth_;
            e.counted = false;
            e.id = ++next_id_;
            formatting_[listed].element = e.id;
            if (last == fb) bookmark = listed + 1;
            last = node;
        }
        // The formatting element leaves; a copy of it, inside the block, holds what the block held.
        Formatting moved = std::move(formatting_[entry]);
        formatting_.erase(formatting_.begin() + static_cast<std::ptrdiff_t>(entry));
        if (entry < bookmark) --bookmark;
        Element copy = open_[fe];
        if (kept && copy.counted) {
            open_[fe].ghost = true;
            open_[fe].listed = false;
        } else {
            if (copy.counted) --depth_;
            open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(fe));
            --fb;
        }
        copy.counted = false;
        copy.listed = true;
        copy.id = ++next_id_;
        moved.element = copy.id;
        moved.open = true;
        formatting_.insert(formatting_.begin() + static_cast<std::ptrdiff_t>(bookmark), std::move(moved));
        open_.insert(open_.begin() + static_cast<std::ptrdiff_t>(fb + 1), copy);
    }
}

}  // namespace scriptory
