#include "render/sanitizer.hpp"

#include <gumbo.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <deque>
#include <utility>
#include <vector>

#include "commands/utf8.hpp"
#include "render/clean_markup.hpp"
#include "render/guarded_html_parse.hpp"
#include "render/html_policy.hpp"
#include "render/html_tag_reader.hpp"

namespace scriptory {

namespace {

// Every block the HTML parser takes is linked into one list, so the whole tree is freed in
// one pass without the parser's own recursive release (deep nesting would exhaust the stack).
class ParseMemory {
public:
    ParseMemory() = default;
    ParseMemory(const ParseMemory&) = delete;
    ParseMemory& operator=(const ParseMemory&) = delete;
    ~ParseMemory() {
        while (head_) {
            Block* next = head_->next;
            std::free(head_);
            head_ = next;
        }
    }

    static void* allocate(void* self, std::size_t size) { return static_cast<ParseMemory*>(self)->take(size); }
    static void release(void* self, void* pointer) { static_cast<ParseMemory*>(self)->give_back(pointer); }

private:
    struct alignas(16) Block {
        Block* prev;
        Block* next;
    };

    void* take(std::size_t size) {
        // Zeroed: the parser reads a field of its own state that it never sets, and the same
        // markup must parse the same way every time.
        auto* block = static_cast<Block*>(std::calloc(1, sizeof(Block) + size));
        if (!block) std::abort();
        block->prev = nullptr;
        block->next = head_;
        if (head_) head_->prev = block;
        head_ = block;
        return block + 1;
    }

    void give_back(void* pointer) {
        if (!pointer) return;
        Block* block = static_cast<Block*>(pointer) - 1;
        if (block->prev) block->prev->next = block->next;
        else head_ = block->next;
        if (block->next) block->next->prev = block->prev;
        std::free(block);
    }

    Block* head_ = nullptr;
};

using Action = ElementAction;

// What to do with each element the parser knows by tag, decided once.
class TagTable {
public:
    TagTable() {
        for (int tag = 0; tag < GUMBO_TAG_UNKNOWN; ++tag) {
            actions_[static_cast<std::size_t>(tag)] = element_action(gumbo_normalized_tagname(static_cast<GumboTag>(tag)));
        }
    }
    Action action(GumboTag tag) const { return actions_[static_cast<std::size_t>(tag)]; }

private:
    std::array<Action, GUMBO_TAG_UNKNOWN> actions_{};
};

const TagTable& tag_table() {
    static const TagTable table;
    return table;
}

// The name of an element the parser does not know, as the document spelled it.
std::string unknown_tag_name(const GumboElement& element) {
    GumboStringPiece piece = element.original_tag;
    if (piece.length == 0) return {};
    gumbo_tag_from_original_text(&piece);
    return lower_ascii(std::string_view(piece.data, piece.length));
}

class Sanitizer {
public:
    Sanitizer(const ImageMode& mode, std::size_t size_hint) : mode_(mode) { out_.reserve(size_hint); }

    // Writes the first `count` children of the root (all of them by default).
    std::string run(const GumboNode* root, std::size_t count = static_cast<std::size_t>(-1)) {
        struct Frame {
            const GumboNode* node;
            std::size_t next_child;
            std::string_view close_tag;  // empty when the element is not written
        };
        std::vector<Frame> stack;
        stack.push_back({root, 0, {}});
        while (!stack.empty()) {
            Frame& frame = stack.back();
            const GumboVector& children = frame.node->v.element.children;
            std::size_t length = frame.node == root ? std::min<std::size_t>(children.length, count) : children.length;
            if (frame.next_child >= length) {
                if (!frame.close_tag.empty()) {
                    out_ += "</";
                    out_ += frame.close_tag;
                    out_ += '>';
                }
                stack.pop_back();
                continue;
            }
            const auto* child = static_cast<const GumboNode*>(children.data[frame.next_child++]);
            switch (child->type) {
                case GUMBO_NODE_TEXT:
                case GUMBO_NODE_WHITESPACE:
                case GUMBO_NODE_CDATA:
                    append_escaped(out_, child->v.text.text, EscapeFor::Text);
                    break;
                case GUMBO_NODE_ELEMENT:
                case GUMBO_NODE_TEMPLATE: {
                    std::string_view close;
                    if (enter_element(child, close)) stack.push_back({child, 0, close});
                    break;
                }
                default:  // comments
                    break;
            }
        }
        // The parser writes a numeric reference far beyond U+10FFFF as one stray byte; read it
        // as a browser does, U+FFFD, so the answer stays valid UTF-8.
        if (!is_valid_utf8(out_)) return lossy_utf8(out_);
        return std::move(out_);
    }

private:
    // Writes the start tag of a kept element; true when its children are to be visited.
    bool enter_element(const GumboNode* node, std::string_view& close_tag) {
        const GumboElement& element = node->v.element;
        std::string_view name;
        Action action;
        std::string unknown_name;
        if (element.tag == GUMBO_TAG_UNKNOWN) {
            unknown_name = unknown_tag_name(element);
            action = element_action(unknown_name);
            name = unknown_name;
        } else {
            action = tag_table().action(element.tag);
            name = gumbo_normalized_tagname(element.tag);
        }
        if (action == Action::Drop) return false;
        // Elements of svg and math are never kept: their attributes mean other things there.
        if (action == Action::Unwrap || element.tag_namespace != GUMBO_NAMESPACE_HTML) return true;
        if (!unknown_name.empty()) name = kept_names_.emplace_back(std::move(unknown_name));
        write_start_tag(name, element);
        if (is_void_element(name)) return false;
        close_tag = name;
        if (name == "pre" && starts_with_line_feed(element)) out_ += '\n';
        return true;
    }

    // A line feed right after <pre> is dropped by parsers, so one that was content is doubled.
    static bool starts_with_line_feed(const GumboElement& element) {
        if (element.children.length == 0) return false;
        const auto* first = static_cast<const GumboNode*>(element.children.data[0]);
        if (first->type != GUMBO_NODE_TEXT && first->type != GUMBO_NODE_WHITESPACE) return false;
        return first->v.text.text[0] == '\n';
    }

    void write_start_tag(std::string_view name, const GumboElement& element) {
        attributes_.clear();
        for (unsigned i = 0; i < element.attributes.length; ++i) {
            const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
            attributes_.push_back({attribute->name, attribute->value});
        }
        write_clean_start_tag(out_, name, attributes_, mode_);
    }

    const ImageMode& mode_;
    std::string out_;
    std::vector<HtmlAttribute> attributes_;
    std::deque<std::string> kept_names_;  // names of unknown kept elements; stable for the end tags
};

}  // namespace

namespace {

GumboOptions parse_options(ParseMemory& memory) {
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &ParseMemory::allocate;
    options.deallocator = &ParseMemory::release;
    options.userdata = &memory;
    options.max_errors = 0;
    options.fragment_context = GUMBO_TAG_DIV;
    options.fragment_namespace = GUMBO_NAMESPACE_HTML;
    return options;
}

bool is_formatting(GumboTag tag) {
    switch (tag) {
        case GUMBO_TAG_A: case GUMBO_TAG_B: case GUMBO_TAG_BIG: case GUMBO_TAG_CODE: case GUMBO_TAG_EM:
        case GUMBO_TAG_FONT: case GUMBO_TAG_I: case GUMBO_TAG_NOBR: case GUMBO_TAG_S: case GUMBO_TAG_SMALL:
        case GUMBO_TAG_STRIKE: case GUMBO_TAG_STRONG: case GUMBO_TAG_TT: case GUMBO_TAG_U:
            return true;
        default:
            return false;
    }
}

// Where a top-level node of the parse begins and ends in the input, how many input bytes its
// tokens account for, and whether it leaves the parser as it found it. An element closed
// without its own end tag ends where the token that closed it begins.
struct NodeReach {
    std::size_t start = 0, end = 0, covered = 0;
    bool clean = true;
};

// True when the token at `at` is a start or end tag named `name`: a formatting element that
// such a token closes was closed by the parser's adoption of that tag, which also takes it out
// of the list of formatting elements to reopen.
bool closed_by_same_tag(std::string_view html, std::size_t at, const char* name) {
    if (at >= html.size() || html[at] != '<') return false;
    return is_tag_named(html, html.compare(at, 2, "</") == 0 ? at + 2 : at + 1, name);
}

NodeReach reach_of(const GumboNode* top, std::string_view html) {
    // Flags of nodes whose parse left nothing behind once they are closed; converted end tags
    // and the like may not account for their bytes.
    constexpr unsigned kKnownFlags = GUMBO_INSERTION_BY_PARSER | GUMBO_INSERTION_IMPLICIT_END_TAG | GUMBO_INSERTION_IMPLIED |
                                     GUMBO_INSERTION_RECONSTRUCTED_FORMATTING_ELEMENT | GUMBO_INSERTION_ADOPTION_AGENCY_CLONED |
                                     GUMBO_INSERTION_ADOPTION_AGENCY_MOVED | GUMBO_INSERTION_FOSTER_PARENTED;
    constexpr unsigned kClone = GUMBO_INSERTION_RECONSTRUCTED_FORMATTING_ELEMENT | GUMBO_INSERTION_ADOPTION_AGENCY_CLONED;
    NodeReach reach;
    bool first = true;
    std::vector<const GumboNode*> pending{top};
    while (!pending.empty()) {
        const GumboNode* node = pending.back();
        pending.pop_back();
        std::size_t start = 0, end = 0;
        if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) {
            const GumboElement& element = node->v.element;
            unsigned flags = node->parse_flags;
            bool implicit_end = flags & GUMBO_INSERTION_IMPLICIT_END_TAG;
            bool clone = flags & kClone;
            if ((flags & ~kKnownFlags) != 0) reach.clean = false;
            if (element.original_tag.length == 0 && !(flags & GUMBO_INSERTION_IMPLIED) && !clone) reach.clean = false;
            // A formatting element closed by anything but its own tag stays in the parser's list
            // and is opened again in what follows; a form left open keeps later forms out.
            if (implicit_end && is_formatting(element.tag) &&
                !closed_by_same_tag(html, element.end_pos.offset, gumbo_normalized_tagname(element.tag))) {
                reach.clean = false;
            }
            if (implicit_end && element.tag == GUMBO_TAG_FORM) reach.clean = false;
            start = element.start_pos.offset;
            end = start + element.original_tag.length;
            // A clone stands on the start tag of the element it copies.
            if (!clone) reach.covered += element.original_tag.length;
            if (implicit_end) {
                end = std::max<std::size_t>(end, element.end_pos.offset);
            } else {
                end = std::max<std::size_t>(end, element.end_pos.offset + element.original_end_tag.length);
                reach.covered += element.original_end_tag.length;
            }
            for (unsigned i = 0; i < element.children.length; ++i) pending.push_back(static_cast<const GumboNode*>(element.children.data[i]));
        } else {
            std::string_view original(node->v.text.original_text.data, node->v.text.original_text.length);
            if (node->type == GUMBO_NODE_COMMENT) {
                bool closed = original.starts_with("<!--") ? original.ends_with("-->") || original.ends_with("--!>") : original.ends_with(">");
                if (!closed) reach.clean = false;
            }
            start = node->v.text.start_pos.offset;
            end = start + original.size();
            reach.covered += original.size();
        }
        if (first) reach.start = start;
        first = false;
        reach.start = std::min(reach.start, start);
        reach.end = std::max(reach.end, end);
    }
    return reach;
}

GumboOutput* parse_fragment(ParseMemory& memory, std::string_view html) {
    GumboOutput* output = parse_html_guarded(parse_options(memory), html);
    if (!output) throw UnreadableHtml();
    return output;
}

}  // namespace

std::size_t append_leading_part(std::string& out, std::string_view html, std::span<const std::size_t> cuts,
                                const ImageMode& mode) {
    ParseMemory memory;
    GumboOutput* output = parse_fragment(memory, html);
    const GumboVector& children = output->root->v.element.children;
    std::size_t best = 0, best_count = 0, count = 0, covered = 0, reach = 0;
    bool clean = true;
    NodeReach next;
    bool have_next = false;
    for (std::size_t cut : cuts) {
        if (cut == 0 || cut >= html.size()) continue;
        while (clean && count < children.length) {
            if (!have_next) next = reach_of(static_cast<const GumboNode*>(children.data[count]), html);
            have_next = true;
            if (next.start >= cut) break;
            clean = next.clean;
            covered += next.covered;
            reach = std::max(reach, next.end);
            ++count;
            have_next = false;
        }
        if (!clean) break;
        // Nothing begun before the cut reaches past it, and every byte before it is accounted for.
        if (reach <= cut && covered == cut) best = cut, best_count = count;
    }
    if (best == 0) return 0;
    out += Sanitizer(mode, best).run(output->root, best_count);
    return best;
}


std::string sanitize_html(std::string_view html, const ImageMode& mode) {
    ParseMemory memory;
    GumboOutput* output = parse_fragment(memory, html);  // released with `memory`
    return Sanitizer(mode, html.size()).run(output->root);
}

}  // namespace scriptory
