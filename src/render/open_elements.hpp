#pragma once
// The HTML parser's tree building followed from the tags alone, as it reads a fragment for the
// sanitiser: its stack of open elements, its list of formatting elements with their markers, its
// insertion modes (those of templates too) and its form pointer. What it keeps is how deeply the
// parser nests what it reads, counted as the nesting limit counts: elements whose end tag may be
// left out, void ones and the copies of formatting the parser makes are not counted.
//
// Where the parser takes an element off its stack but keeps it around what follows (a form's end
// tag, an a start tag past a table), the element stays counted here, so the depth is never below
// the parser's. Foster parenting puts elements beside a table rather than in it; they are counted
// as though they were in it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gumbo.h>

namespace scriptory {

// A start tag as the tree building reads it.
struct StartTag {
    GumboTag tag = GUMBO_TAG_UNKNOWN;  // the parser's tag for the name
    std::string_view name;             // as written
    bool self_closing = false;
    bool html_encoding = false;  // an annotation-xml whose encoding says it holds HTML
    bool hidden_input = false;   // an input of type "hidden"
    std::string identity;        // of a formatting element: its attributes, sorted by name
};

// How the tokenizer reads on after a start tag.
enum class TextState { Tags, RcData, RawText, ScriptData, Plaintext };

class OpenElements {
public:
    OpenElements();

    // The elements counted around what comes next.
    std::size_t depth() const { return depth_; }

    // Whether the start tag may open an element that is counted; never false where it does.
    bool may_open_counted(const StartTag& tag) const;

    TextState start_tag(const StartTag& tag);
    void end_tag(GumboTag tag, std::string_view name);
    // Text between tags, as written.
    void text(std::string_view text);
    // A comment or some other markup that opens nothing.
    void markup() { ignore_linefeed_ = false; }

    // The tokenizer reads "<![CDATA[" as such only while the current element is SVG or MathML.
    bool reads_cdata() const;

    // For markup known to close all it opens, whose first start tag is `first`: that tag closes
    // a p around it as it would read.
    void close_paragraph_before(GumboTag first);
    // Whether such markup, read here, leaves all as it was: in body, no formatting listed since
    // the last marker, no p in button scope, no heading current.
    bool unchanged_by_balanced() const;
    // Such markup was passed over unread.
    void passed_over() { ignore_linefeed_ = false; }
private:
    enum class Space : std::uint8_t { Html, Svg, MathMl };
    enum class Mode : std::uint8_t {
        InBody, InTable, InCaption, InColumnGroup, InTableBody, InRow, InCell, InSelect, InSelectInTable,
        InTemplate, Text,
    };
    enum class Scope : std::uint8_t { Default, ListItem, Button, Table, Select };
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    struct Element {
        GumboTag tag;
        Space space;
        bool counted;
        bool html_integration;  // an annotation-xml that holds HTML
        bool listed = false;    // in the list of formatting elements
        bool ghost = false;     // off the parser's stack, still around all above it
        std::uint32_t id = 0;
        std::string_view name;
    };

    struct Formatting {
        bool marker;
        bool open;
        GumboTag tag;
        std::uint32_t element;
        std::string_view name;
        std::string identity;
    };

    struct Token {
        bool start;
        GumboTag tag;
        std::string_view name;
        const StartTag* start_tag;  // null for an end tag
    };

    void dispatch(const Token& t);
    void by_mode(const Token& t);
    bool html_rules_for(const Token& t) const;
    void foreign_start(const Token& t);
    void foreign_end(const Token& t);

    void in_body(const Token& t);
    void in_body_start(const Token& t);
    void in_body_end(const Token& t);
    void in_head(const Token& t);
    void in_table(const Token& t);
    void in_caption(const Token& t);
    void in_column_group(const Token& t);
    void in_table_body(const Token& t);
    void in_row(const Token& t);
    void in_cell(const Token& t);
    void in_select(const Token& t);
    void in_select_in_table(const Token& t);
    void in_template(const Token& t);
    void table_text(bool significant);

    // The stack.
    Element& current() { return open_.back(); }
    const Element& current() const { return open_.back(); }
    bool current_is(GumboTag tag) const { return is_html(current(), tag); }
    static bool is_html(const Element& e, GumboTag tag) { return e.space == Space::Html && e.tag == tag; }
    static bool is_special(const Element& e);
    static bool bounds(const Element& e, Scope scope);
    Element& insert(const Token& t, Space space = Space::Html);
    void insert_implied(GumboTag tag);
    void insert_void(const Token& t);
    TextState insert_text_element(const Token& t, TextState state);
    void pop();
    void pop_until(GumboTag tag);
    void pop_through(std::size_t index);
    void take_out(std::size_t index);
    bool in_scope(GumboTag tag, Scope scope) const;
    bool element_in_scope(std::uint32_t id) const;
    std::size_t index_of(std::uint32_t id) const;
    std::size_t below(std::size_t index) const;
    bool template_open() const;
    void close_paragraph();
    void close_list_item(GumboTag tag);
    void implied_end_tags(GumboTag except = GUMBO_TAG_LAST);
    void clear_to(std::initializer_list<GumboTag> context);
    void close_cell();
    void close_select();
    void reset_mode();
    // A construct the reading does not follow: from here on every start tag counts, and no end
    // tag makes room, so the depth stays above the parser's.
    void lose_track();

    // The list of formatting elements.
    void push_marker();
    void push_formatting(Element& e, const StartTag& tag);
    void clear_to_marker();
    void reconstruct();
    std::size_t entry_of(std::uint32_t id) const;
    std::size_t listed_after_marker(GumboTag tag) const;
    void unlist(std::size_t entry);
    void adopt(GumboTag tag);

    std::vector<Element> open_;
    std::vector<Formatting> formatting_;
    std::vector<Mode> template_modes_;
    Mode mode_ = Mode::InBody;
    Mode original_mode_ = Mode::InBody;
    std::uint32_t form_ = 0;  // the form pointer's element, 0 for none
    std::uint32_t next_id_ = 0;
    std::size_t depth_ = 0;
    bool reprocess_ = false;
    bool ignore_linefeed_ = false;
    bool lost_ = false;
    TextState text_state_ = TextState::Tags;
};

}  // namespace scriptory
