#include "render/open_elements.hpp"

#include <algorithm>

#include "render/html_element_kinds.hpp"
#include "render/html_tag_reader.hpp"
#include "render/nesting_limit.hpp"

namespace scriptory {

namespace {

bool is_mathml_text_integration(GumboTag tag) {
    return tag == GUMBO_TAG_MI || tag == GUMBO_TAG_MO || tag == GUMBO_TAG_MN || tag == GUMBO_TAG_MS ||
           tag == GUMBO_TAG_MTEXT;
}

bool is_svg_html_integration(GumboTag tag) {
    return tag == GUMBO_TAG_FOREIGNOBJECT || tag == GUMBO_TAG_DESC || tag == GUMBO_TAG_TITLE;
}

// Text the parser takes as more than white space (a NUL it drops).
bool significant(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return !is_html_space(c) && c != '\0'; });
}

}  // namespace

OpenElements::OpenElements() {
    // The root the parser puts the fragment in.
    open_.push_back({GUMBO_TAG_HTML, Space::Html, false, false, false, false, 0, {}});
}

bool OpenElements::is_special(const Element& e) {
    switch (e.space) {
    case Space::Html: return kSpecialHtmlTags.has(e.tag);
    case Space::MathMl: return is_mathml_text_integration(e.tag) || e.tag == GUMBO_TAG_ANNOTATION_XML;
    case Space::Svg: return e.tag == GUMBO_TAG_FOREIGNOBJECT || e.tag == GUMBO_TAG_DESC;  // an SVG title is none to it
    }
    return false;
}

bool OpenElements::bounds(const Element& e, Scope scope) {
    if (scope == Scope::Select) return !is_html(e, GUMBO_TAG_OPTGROUP) && !is_html(e, GUMBO_TAG_OPTION);
    if (scope == Scope::Table) return is_html(e, GUMBO_TAG_HTML) || is_html(e, GUMBO_TAG_TABLE) || is_html(e, GUMBO_TAG_TEMPLATE);
    if (e.space == Space::MathMl) return is_mathml_text_integration(e.tag) || e.tag == GUMBO_TAG_ANNOTATION_XML;
    if (e.space == Space::Svg) return is_svg_html_integration(e.tag);
    if (kScopeHtmlTags.has(e.tag)) return true;
    if (scope == Scope::ListItem) return e.tag == GUMBO_TAG_OL || e.tag == GUMBO_TAG_UL;
    return scope == Scope::Button && e.tag == GUMBO_TAG_BUTTON;
}

bool OpenElements::may_open_counted(const StartTag& tag) const {
    if (lost_) return true;
    Token t{true, tag.tag, tag.name, &tag};
    if (!html_rules_for(t)) return !tag.self_closing;
    return counts_toward_nesting(tag.name);
}

// Lost, the reading takes "<![CDATA[" for a comment up to the next ">", which hides fewer tags.
bool OpenElements::reads_cdata() const { return !lost_ && current().space != Space::Html; }

TextState OpenElements::start_tag(const StartTag& tag) {
    ignore_linefeed_ = false;
    if (lost_) {
        // Every start tag counts, and none begins text: the tags in it are counted too.
        ++depth_;
        return TextState::Tags;
    }
    text_state_ = TextState::Tags;
    Token t{true, tag.tag, tag.name, &tag};
    do {
        reprocess_ = false;
        dispatch(t);
    } while (reprocess_);
    return text_state_;
}

void OpenElements::end_tag(GumboTag tag, std::string_view name) {
    ignore_linefeed_ = false;
    if (lost_) return;
    if (mode_ == Mode::Text) {
        // The end of a raw-text element's text.
        pop();
        mode_ = original_mode_;
        return;
    }
    Token t{false, tag, name, nullptr};
    do {
        reprocess_ = false;
        dispatch(t);
    } while (reprocess_);
}

void OpenElements::text(std::string_view text) {
    if (lost_) return;
    if (ignore_linefeed_) {
        // A line feed right after <pre> or <listing> is dropped.
        if (text.starts_with("\r\n")) text.remove_prefix(2);
        else if (text.starts_with('\n') || text.starts_with('\r')) text.remove_prefix(1);
        ignore_linefeed_ = false;
    }
    if (text.empty()) return;
    const Element& e = current();
    bool html = e.space == Space::Html || e.html_integration ||
                (e.space == Space::MathMl && is_mathml_text_integration(e.tag)) ||
                (e.space == Space::Svg && is_svg_html_integration(e.tag));
    if (!html) return;
    switch (mode_) {
    case Mode::InBody:
    case Mode::InCaption:
    case Mode::InCell:
    case Mode::InTemplate:
        if (std::any_of(text.begin(), text.end(), [](char c) { return c != '\0'; })) reconstruct();
        return;
    case Mode::InTable:
    case Mode::InTableBody:
    case Mode::InRow:
        table_text(significant(text));
        return;
    case Mode::InColumnGroup:
        if (std::all_of(text.begin(), text.end(), is_html_space)) return;
        // Anything but white space ends the column group, then is read as a table's text.
        if (!current_is(GUMBO_TAG_COLGROUP)) return;
        pop();
        mode_ = Mode::InTable;
        table_text(significant(text));
        return;
    case Mode::InSelect:
    case Mode::InSelectInTable:
    case Mode::Text:
        return;
    }
}

// Text in a table: white space stays in it; other text goes before the table, inside the
// formatting opened again.
void OpenElements::table_text(bool significant_text) {
    if (significant_text) reconstruct();
}

void OpenElements::close_paragraph_before(GumboTag first) {
    if (lost_) return;
    bool body = mode_ == Mode::InBody || mode_ == Mode::InCell || mode_ == Mode::InCaption;
    if (!body || current().space != Space::Html) return;
    if (kClosesParagraph.has(first) || kHeadingTags.has(first) || first == GUMBO_TAG_PRE || first == GUMBO_TAG_LISTING ||
        first == GUMBO_TAG_TABLE || first == GUMBO_TAG_HR)
        close_paragraph();
}

bool OpenElements::unchanged_by_balanced() const {
    if (lost_) return false;
    bool body = mode_ == Mode::InBody || mode_ == Mode::InCell || mode_ == Mode::InCaption;
    if (!body || current().space != Space::Html) return false;
    if (!formatting_.empty() && !formatting_.back().marker) return false;
    if (kHeadingTags.has(current().tag)) return false;
    return !in_scope(GUMBO_TAG_P, Scope::Button);
}

bool OpenElements::html_rules_for(const Token& t) const {
    const Element& e = current();
    if (e.space == Space::Html) return true;
    if (!t.start) return false;
    if (e.space == Space::MathMl) {
        if (is_mathml_text_integration(e.tag)) return t.tag != GUMBO_TAG_MGLYPH && t.tag != GUMBO_TAG_MALIGNMARK;
        if (e.tag == GUMBO_TAG_ANNOTATION_XML && t.tag == GUMBO_TAG_SVG) return true;
        return e.html_integration;
    }
    return is_svg_html_integration(e.tag);
}

void OpenElements::dispatch(const Token& t) {
    if (!html_rules_for(t)) {
        if (t.start) foreign_start(t);
        else foreign_end(t);
        return;
    }
    by_mode(t);
}

void OpenElements::by_mode(const Token& t) {
    switch (mode_) {
    case Mode::InBody: in_body(t); return;
    case Mode::InTable: in_table(t); return;
    case Mode::InCaption: in_caption(t); return;
    case Mode::InColumnGroup: in_column_group(t); return;
    case Mode::InTableBody: in_table_body(t); return;
    case Mode::InRow: in_row(t); return;
    case Mode::InCell: in_cell(t); return;
    case Mode::InSelect: in_select(t); return;
    case Mode::InSelectInTable: in_select_in_table(t); return;
    case Mode::InTemplate: in_template(t); return;
    case Mode::Text: return;
    }
}

// The sanitiser parses a fragment: there no start tag ends foreign content, and every one opens
// an element in the namespace around it.
void OpenElements::foreign_start(const Token& t) {
    Space space = current().space;
    Element& e = insert(t, space);
    e.html_integration = space == Space::MathMl && t.tag == GUMBO_TAG_ANNOTATION_XML && t.start_tag->html_encoding;
    if (t.start_tag->self_closing) pop();
}

// An end tag closes the nearest SVG or MathML element of its name, unless an HTML element comes
// first: then the HTML rules read it.
void OpenElements::foreign_end(const Token& t) {
    for (std::size_t i = open_.size() - 1; i > 0; i = below(i)) {
        const Element& e = open_[i];
        if (e.space == Space::Html) break;
        if (e.name.size() == t.name.size() &&
            std::equal(e.name.begin(), e.name.end(), t.name.begin(), [](char a, char b) { return ascii_lower(a) == ascii_lower(b); })) {
            pop_through(i);
            return;
        }
    }
    by_mode(t);
}

// The stack.

OpenElements::Element& OpenElements::insert(const Token& t, Space space) {
    bool counted = space != Space::Html || counts_toward_nesting(t.name);
    open_.push_back({t.tag, space, counted, false, false, false, ++next_id_, t.name});
    if (counted) ++depth_;
    return open_.back();
}

void OpenElements::insert_implied(GumboTag tag) { open_.push_back({tag, Space::Html, false, false, false, false, ++next_id_, {}}); }

void OpenElements::insert_void(const Token& t) {
    insert(t);
    pop();
}

TextState OpenElements::insert_text_element(const Token& t, TextState state) {
    insert(t);
    original_mode_ = mode_;
    mode_ = Mode::Text;
    text_state_ = state;
    return state;
}

void OpenElements::pop() {
    do {
        const Element& e = open_.back();
        if (e.counted) --depth_;
        if (e.listed) {
            if (std::size_t entry = entry_of(e.id); entry != kNone) formatting_[entry].open = false;
        }
        open_.pop_back();
        // An element off the parser's stack holds nothing more once all above it is closed.
    } while (open_.size() > 1 && open_.back().ghost);
}

void OpenElements::pop_until(GumboTag tag) {
    while (open_.size() > 1) {
        bool found = is_html(current(), tag);
        pop();
        if (found) return;
    }
}

void OpenElements::pop_through(std::size_t index) {
    while (open_.size() > index) pop();
}

// The parser takes the element off its stack where it is; what is above it stays inside it.
void OpenElements::take_out(std::size_t index) {
    if (index == kNone || index == 0) return;
    if (index + 1 == open_.size()) return pop();
    Element& e = open_[index];
    if (e.listed) {
        if (std::size_t entry = entry_of(e.id); entry != kNone) formatting_[entry].open = false;
        e.listed = false;
    }
    if (e.counted) e.ghost = true;
    else open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(index));
}

std::size_t OpenElements::below(std::size_t index) const {
    do --index;
    while (index > 0 && open_[index].ghost);
    return index;
}

bool OpenElements::in_scope(GumboTag tag, Scope scope) const {
    for (std::size_t i = open_.size() - 1;; i = below(i)) {
        const Element& e = open_[i];
        if (is_html(e, tag)) return true;
        if (bounds(e, scope) || i == 0) return false;
    }
}

bool OpenElements::element_in_scope(std::uint32_t id) const {
    for (std::size_t i = open_.size() - 1;; i = below(i)) {
        const Element& e = open_[i];
        if (e.id == id) return true;
        if (bounds(e, Scope::Default) || i == 0) return false;
    }
}

std::size_t OpenElements::index_of(std::uint32_t id) const {
    for (std::size_t i = open_.size(); i > 1; --i) {
        if (open_[i - 1].id == id && !open_[i - 1].ghost) return i - 1;
    }
    return kNone;
}

bool OpenElements::template_open() const {
    return template_modes_.size() > 0 &&
           std::any_of(open_.begin(), open_.end(), [](const Element& e) { return !e.ghost && is_html(e, GUMBO_TAG_TEMPLATE); });
}

void OpenElements::close_paragraph() {
    if (!in_scope(GUMBO_TAG_P, Scope::Button)) return;
    implied_end_tags(GUMBO_TAG_P);
    pop_until(GUMBO_TAG_P);
}

// A list item's start tag closes the one open before it (an li an li, a dd or dt either),
// unless a special element other than an address, div or p comes first.
void OpenElements::close_list_item(GumboTag tag) {
    for (std::size_t i = open_.size() - 1; i > 0; i = below(i)) {
        const Element& e = open_[i];
        bool item = tag == GUMBO_TAG_LI ? is_html(e, GUMBO_TAG_LI) : is_html(e, GUMBO_TAG_DD) || is_html(e, GUMBO_TAG_DT);
        if (item) {
            GumboTag found = e.tag;
            implied_end_tags(found);
            pop_until(found);
            return;
        }
        if (is_special(e) && !is_html(e, GUMBO_TAG_ADDRESS) && !is_html(e, GUMBO_TAG_DIV) && !is_html(e, GUMBO_TAG_P)) return;
    }
}

void OpenElements::implied_end_tags(GumboTag except) {
    while (current().space == Space::Html && kImpliedEndTags.has(current().tag) && current().tag != except) pop();
}

void OpenElements::clear_to(std::initializer_list<GumboTag> context) {
    auto stops = [&](const Element& e) {
        return is_html(e, GUMBO_TAG_HTML) || std::any_of(context.begin(), context.end(), [&](GumboTag tag) { return is_html(e, tag); });
    };
    while (open_.size() > 1 && !stops(current())) pop();
}

void OpenElements::close_cell() {
    implied_end_tags();
    while (open_.size() > 1 && !current_is(GUMBO_TAG_TD) && !current_is(GUMBO_TAG_TH)) pop();
    if (open_.size() > 1) pop();
    clear_to_marker();
    mode_ = Mode::InRow;
}

void OpenElements::close_select() {
    pop_until(GUMBO_TAG_SELECT);
    reset_mode();
}

// The parser tells the mode by an element's tag alone, whatever its namespace: an SVG or MathML
// table, cell or select sets the mode of an HTML one.
void OpenElements::reset_mode() {
    for (std::size_t i = open_.size() - 1; i > 0; i = below(i)) {
        const Element& e = open_[i];
        switch (e.tag) {
        case GUMBO_TAG_SELECT:
            for (std::size_t k = below(i); k > 0; k = below(k)) {
                if (is_html(open_[k], GUMBO_TAG_TEMPLATE)) break;
                if (is_html(open_[k], GUMBO_TAG_TABLE)) {
                    mode_ = Mode::InSelectInTable;
                    return;
                }
            }
            mode_ = Mode::InSelect;
            return;
        case GUMBO_TAG_TD:
        case GUMBO_TAG_TH: mode_ = Mode::InCell; return;
        case GUMBO_TAG_TR: mode_ = Mode::InRow; return;
        case GUMBO_TAG_TBODY:
        case GUMBO_TAG_THEAD:
        case GUMBO_TAG_TFOOT: mode_ = Mode::InTableBody; return;
        case GUMBO_TAG_CAPTION: mode_ = Mode::InCaption; return;
        case GUMBO_TAG_COLGROUP: mode_ = Mode::InColumnGroup; return;
        case GUMBO_TAG_TABLE: mode_ = Mode::InTable; return;
        case GUMBO_TAG_BODY: mode_ = Mode::InBody; return;
        case GUMBO_TAG_TEMPLATE:
            if (template_modes_.empty()) break;
            mode_ = template_modes_.back();
            return;
        case GUMBO_TAG_HEAD:
        case GUMBO_TAG_FRAMESET:
        case GUMBO_TAG_HTML:
            // Only an SVG or MathML one gets here, and puts the parser in a mode of a whole
            // document's, which is not followed here.
            lose_track();
            return;
        default: break;
        }
    }
    // The fragment's own context, a div.
    mode_ = Mode::InBody;
}

void OpenElements::lose_track() {
    lost_ = true;
    mode_ = Mode::InBody;
}

}  // namespace scriptory
