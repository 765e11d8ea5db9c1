#include "render/sanitizer.hpp"

#include <gumbo.h>

#include <array>
#include <cstdlib>
#include <deque>
#include <utility>
#include <vector>

#include "render/attribute_filter.hpp"
#include "render/html_policy.hpp"
#include "render/url_check.hpp"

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
        auto* block = static_cast<Block*>(std::malloc(sizeof(Block) + size));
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

enum class Action { Keep, Unwrap, Drop };

// What to do with each element the parser knows by tag, decided once.
class TagTable {
public:
    TagTable() {
        for (int tag = 0; tag < GUMBO_TAG_UNKNOWN; ++tag) {
            std::string_view name = gumbo_normalized_tagname(static_cast<GumboTag>(tag));
            actions_[static_cast<std::size_t>(tag)] = action_for(name);
        }
    }
    Action action(GumboTag tag) const { return actions_[static_cast<std::size_t>(tag)]; }

    static Action action_for(std::string_view name) {
        if (drops_content(name)) return Action::Drop;
        return is_allowed_element(name) ? Action::Keep : Action::Unwrap;
    }

private:
    std::array<Action, GUMBO_TAG_UNKNOWN> actions_{};
};

const TagTable& tag_table() {
    static const TagTable table;
    return table;
}

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// The name of an element the parser does not know, as the document spelled it.
std::string unknown_tag_name(const GumboElement& element) {
    GumboStringPiece piece = element.original_tag;
    if (piece.length == 0) return {};
    gumbo_tag_from_original_text(&piece);
    return lower_ascii(std::string_view(piece.data, piece.length));
}

constexpr std::string_view kNbsp = "\xC2\xA0";

enum class EscapeFor { Text, Attribute };

// Escapes "&", "<", ">" and U+00A0, and '"' in attributes. Serialisers may leave "<" and ">"
// in attribute values; escaping them keeps tag-like text out of the markup for any reader.
void append_escaped(std::string& out, std::string_view text, EscapeFor where) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::string_view reference;
        std::size_t length = 1;
        switch (text[i]) {
            case '&': reference = "&amp;"; break;
            case '<': reference = "&lt;"; break;
            case '>': reference = "&gt;"; break;
            case '"': if (where == EscapeFor::Attribute) reference = "&quot;"; break;
            case '\xC2':
                if (text.substr(i, 2) == kNbsp) reference = "&nbsp;", length = 2;
                break;
            default: break;
        }
        if (reference.empty()) continue;
        out.append(text.substr(start, i - start));
        out.append(reference);
        i += length - 1;
        start = i + 1;
    }
    out.append(text.substr(start));
}

struct Attribute {
    std::string_view name;
    std::string value;
};

void set_forced(std::vector<Attribute>& attributes, std::string_view name, std::string_view value) {
    for (Attribute& attribute : attributes) {
        if (attribute.name == name) {
            attribute.value = value;
            return;
        }
    }
    attributes.push_back({name, std::string(value)});
}

class Sanitizer {
public:
    Sanitizer(const ImageMode& mode, std::size_t size_hint) : mode_(mode) { out_.reserve(size_hint); }

    std::string run(const GumboNode* root) {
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
            if (frame.next_child >= children.length) {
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
                case GUMBO_NODE_ELEMENT: {
                    std::string_view close;
                    if (enter_element(child, close)) stack.push_back({child, 0, close});
                    break;
                }
                default:  // comments, templates with their content
                    break;
            }
        }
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
            action = TagTable::action_for(unknown_name);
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
            std::string_view attribute_name = attribute->name;
            if (!is_allowed_attribute(name, attribute_name)) continue;
            if (is_url_attribute(attribute_name) && !is_allowed_url(attribute->value)) continue;
            attributes_.push_back({attribute_name, attribute->value});
        }
        if (name == "input") {
            set_forced(attributes_, "type", "checkbox");
            set_forced(attributes_, "disabled", "");
        } else if (name == "a") {
            attributes_.push_back({"rel", "noopener noreferrer"});
        }
        // Removed attributes give their place to the last one, from the highest position down.
        for (std::size_t i = attributes_.size(); i-- > 0;) {
            auto value = filter_attribute(mode_, name, attributes_[i].name, attributes_[i].value);
            if (value) {
                attributes_[i].value = std::move(*value);
            } else {
                if (i != attributes_.size() - 1) attributes_[i] = std::move(attributes_.back());
                attributes_.pop_back();
            }
        }
        out_ += '<';
        out_ += name;
        for (const Attribute& attribute : attributes_) {
            out_ += ' ';
            out_ += attribute.name;
            out_ += "=\"";
            append_escaped(out_, attribute.value, EscapeFor::Attribute);
            out_ += '"';
        }
        out_ += '>';
    }

    const ImageMode& mode_;
    std::string out_;
    std::vector<Attribute> attributes_;
    std::deque<std::string> kept_names_;  // names of unknown kept elements; stable for the end tags
};

}  // namespace

std::string sanitize_html(std::string_view html, const ImageMode& mode) {
    ParseMemory memory;
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &ParseMemory::allocate;
    options.deallocator = &ParseMemory::release;
    options.userdata = &memory;
    options.max_errors = 0;
    options.fragment_context = GUMBO_TAG_DIV;
    options.fragment_namespace = GUMBO_NAMESPACE_HTML;
    GumboOutput* output = gumbo_parse_with_options(&options, html.data(), html.size());
    // The tree is released with `memory`.
    return Sanitizer(mode, html.size()).run(output->root);
}

}  // namespace scriptory
