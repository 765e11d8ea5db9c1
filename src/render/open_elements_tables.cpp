// The tree building's rules in tables and their parts, and in selects and templates, whose
// modes depend on the tables around them.
#include "render/open_elements.hpp"

#include <algorithm>

#include "render/html_element_kinds.hpp"

namespace scriptory {

// Each start tag of a table part first cuts the stack back to the table or template, so the part
// goes directly inside it. Missing parents are supplied one level per pass: for a td right inside
// a table, this adds a tbody and reprocesses, in_table_body adds a tr and reprocesses, and in_row
// at last inserts the td.
void OpenElements::in_table(const Token& t) {
    const GumboTag tag = t.tag;
    if (t.start) {
        switch (tag) {
        case GUMBO_TAG_CAPTION:
            clear_to({GUMBO_TAG_TABLE, GUMBO_TAG_TEMPLATE});
            // The marker fences off formatting listed before the caption, since reconstruct stops
            // there. in_caption takes it off again with clear_to_marker, so the two must stay
            // paired.
            push_marker();
            insert(t);
            mode_ = Mode::InCaption;
            return;
        case GUMBO_TAG_COLGROUP:
            clear_to({GUMBO_TAG_TABLE, GUMBO_TAG_TEMPLATE});
            insert(t);
            mode_ = Mode::InColumnGroup;
            return;
        case GUMBO_TAG_COL:
            clear_to({GUMBO_TAG_TABLE, GUMBO_TAG_TEMPLATE});
            insert_implied(GUMBO_TAG_COLGROUP);
            mode_ = Mode::InColumnGroup;
            reprocess_ = true;
            return;
        case GUMBO_TAG_TBODY:
        case GUMBO_TAG_TFOOT:
        case GUMBO_TAG_THEAD:
            clear_to({GUMBO_TAG_TABLE, GUMBO_TAG_TEMPLATE});
            insert(t);
            mode_ = Mode::InTableBody;
            return;
        case GUMBO_TAG_TD:
        case GUMBO_TAG_TH:
        case GUMBO_TAG_TR:
            clear_to({GUMBO_TAG_TABLE, GUMBO_TAG_TEMPLATE});
            insert_implied(GUMBO_TAG_TBODY);
            mode_ = Mode::InTableBody;
            reprocess_ = true;
            return;
        case GUMBO_TAG_TABLE:
            // A table start tag here ends the open table and is then read again in the mode that
            // reset_mode picks. No table need be open, since in_template can choose this mode too;
            // the tag is then dropped.
            if (!in_scope(GUMBO_TAG_TABLE, Scope::Table)) return;
            pop_until(GUMBO_TAG_TABLE);
            reset_mode();
            reprocess_ = true;
            return;
        case GUMBO_TAG_STYLE:
        case GUMBO_TAG_SCRIPT:
        case GUMBO_TAG_TEMPLATE:
            return in_head(t);
        case GUMBO_TAG_INPUT:
            // A hidden input stays inside the table; other inputs leave the switch and are read as
            // in body.
            if (t.start_tag->hidden_input) return insert_void(t);
            break;
        case GUMBO_TAG_FORM:
            // The form is popped at once, so it holds none of the table's content. Its id stays in
            // form_, which makes a second form start tag be ignored here.
            if (template_open() || form_ != 0) return;
            form_ = insert(t).id;
            pop();
            return;
        default:
            break;
        }
    } else {
        if (tag == GUMBO_TAG_TABLE) {
            if (!in_scope(GUMBO_TAG_TABLE, Scope::Table)) return;
            pop_until(GUMBO_TAG_TABLE);
            reset_mode();
            return;
        }
        if (kTablePartTags.has(tag) || tag == GUMBO_TAG_BODY || tag == GUMBO_TAG_HTML) return;
        if (tag == GUMBO_TAG_TEMPLATE) return in_head(t);
    }
    // Anything else is read as in body, its elements put before the table.
    in_body(t);
}

// A tag that ends the caption is dropped if no caption is in table scope. Otherwise the caption
// closes and the tag is read again in the table, except for the caption's own end tag, which is
// used up here.
void OpenElements::in_caption(const Token& t) {
    const GumboTag tag = t.tag;
    bool ends = (t.start && kTablePartTags.has(tag)) || (!t.start && (tag == GUMBO_TAG_CAPTION || tag == GUMBO_TAG_TABLE));
    if (ends) {
        if (!in_scope(GUMBO_TAG_CAPTION, Scope::Table)) return;
        implied_end_tags();
        pop_until(GUMBO_TAG_CAPTION);
        // Without this, formatting listed inside the caption could be opened again after it, and
        // the marker left behind would hide the formatting listed before it from reconstruct.
        clear_to_marker();
        mode_ = Mode::InTable;
        reprocess_ = !(!t.start && tag == GUMBO_TAG_CAPTION);
        return;
    }
    if (!t.start && (tag == GUMBO_TAG_BODY || tag == GUMBO_TAG_HTML || (kTablePartTags.has(tag) && tag != GUMBO_TAG_CAPTION)))
        return;
    in_body(t);
}

// Tags that do not belong in a column group close it and are read again in the table.
void OpenElements::in_column_group(const Token& t) {
    const GumboTag tag = t.tag;
    if (t.start && tag == GUMBO_TAG_HTML) return;
    if (t.start && tag == GUMBO_TAG_COL) return insert_void(t);
    if (!t.start && tag == GUMBO_TAG_COLGROUP) {
        if (!current_is(GUMBO_TAG_COLGROUP)) return;
        pop();
        mode_ = Mode::InTable;
        return;
    }
    if (!t.start && tag == GUMBO_TAG_COL) return;
    if (tag == GUMBO_TAG_TEMPLATE) return in_head(t);
    // The current element may be a template instead, when in_template chose this mode for a col.
    // Nothing can be closed then, so the tag is dropped: a div after that col disappears.
    if (!current_is(GUMBO_TAG_COLGROUP)) return;
    pop();
    mode_ = Mode::InTable;
    reprocess_ = true;
}

void OpenElements::in_table_body(const Token& t) {
    const GumboTag tag = t.tag;
    // The template is a stop as well, because in_template sends a bare tr here with no section
    // around it.
    const std::initializer_list<GumboTag> context{GUMBO_TAG_TBODY, GUMBO_TAG_TFOOT, GUMBO_TAG_THEAD, GUMBO_TAG_TEMPLATE};
    if (t.start && tag == GUMBO_TAG_TR) {
        clear_to(context);
        insert(t);
        mode_ = Mode::InRow;
        return;
    }
    if (t.start && (tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH)) {
        clear_to(context);
        insert_implied(GUMBO_TAG_TR);
        mode_ = Mode::InRow;
        reprocess_ = true;
        return;
    }
    bool section = tag == GUMBO_TAG_TBODY || tag == GUMBO_TAG_TFOOT || tag == GUMBO_TAG_THEAD;
    if (!t.start && section) {
        // The scope is tested for the very section named, so a thead end tag inside a tbody closes
        // nothing.
        if (!in_scope(tag, Scope::Table)) return;
        clear_to(context);
        pop();
        mode_ = Mode::InTable;
        return;
    }
    if ((t.start && (section || tag == GUMBO_TAG_CAPTION || tag == GUMBO_TAG_COL || tag == GUMBO_TAG_COLGROUP)) ||
        (!t.start && tag == GUMBO_TAG_TABLE)) {
        // The test must come before clear_to and pop: pop takes whatever is current, and with no
        // section open that could be the template clear_to stopped at.
        if (!in_scope(GUMBO_TAG_TBODY, Scope::Table) && !in_scope(GUMBO_TAG_THEAD, Scope::Table) &&
            !in_scope(GUMBO_TAG_TFOOT, Scope::Table))
            return;
        clear_to(context);
        pop();
        mode_ = Mode::InTable;
        reprocess_ = true;
        return;
    }
    if (!t.start && (tag == GUMBO_TAG_BODY || tag == GUMBO_TAG_CAPTION || tag == GUMBO_TAG_COL ||
                     tag == GUMBO_TAG_COLGROUP || tag == GUMBO_TAG_HTML || tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH ||
                     tag == GUMBO_TAG_TR))
        return;
    in_table(t);
}

// Tags that end the row are passed outwards level by level. For a table end tag, this pops the tr
// and reprocesses, in_table_body pops the section and reprocesses, and in_table pops the table and
// resets the mode.
void OpenElements::in_row(const Token& t) {
    const GumboTag tag = t.tag;
    const std::initializer_list<GumboTag> context{GUMBO_TAG_TR, GUMBO_TAG_TEMPLATE};
    if (t.start && (tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH)) {
        clear_to(context);
        insert(t);
        mode_ = Mode::InCell;
        // Keeps formatting opened outside the cell from being opened again within it; in_cell
        // clears back to this marker when the cell's end tag comes.
        push_marker();
        return;
    }
    bool section = tag == GUMBO_TAG_TBODY || tag == GUMBO_TAG_TFOOT || tag == GUMBO_TAG_THEAD;
    bool ends_row = (!t.start && tag == GUMBO_TAG_TR) ||
                    (t.start && (section || tag == GUMBO_TAG_CAPTION || tag == GUMBO_TAG_COL ||
                                 tag == GUMBO_TAG_COLGROUP || tag == GUMBO_TAG_TR)) ||
                    (!t.start && (tag == GUMBO_TAG_TABLE || section));
    if (ends_row) {
        // A section's end tag needs both that section and a row in scope. Otherwise it is dropped
        // before the stack is touched.
        if (!t.start && section && !in_scope(tag, Scope::Table)) return;
        if (!in_scope(GUMBO_TAG_TR, Scope::Table)) return;
        clear_to(context);
        pop();
        mode_ = Mode::InTableBody;
        // Only the row's own end tag is used up; other tags still have work to do in the table
        // body.
        reprocess_ = !(!t.start && tag == GUMBO_TAG_TR);
        return;
    }
    if (!t.start && (tag == GUMBO_TAG_BODY || tag == GUMBO_TAG_CAPTION || tag == GUMBO_TAG_COL ||
                     tag == GUMBO_TAG_COLGROUP || tag == GUMBO_TAG_HTML || tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH))
        return;
    in_table(t);
}

void OpenElements::in_cell(const Token& t) {
    const GumboTag tag = t.tag;
    if (!t.start && (tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH)) {
        if (!in_scope(tag, Scope::Table)) return;
        // Elements whose end tags may be left out close first, then the cell with whatever is
        // still open in it, and last the formatting listed since its marker.
        implied_end_tags();
        pop_until(tag);
        clear_to_marker();
        mode_ = Mode::InRow;
        return;
    }
    if (t.start && kTablePartTags.has(tag)) {
        if (!in_scope(GUMBO_TAG_TD, Scope::Table) && !in_scope(GUMBO_TAG_TH, Scope::Table)) return;
        close_cell();
        reprocess_ = true;
        return;
    }
    if (!t.start && (tag == GUMBO_TAG_BODY || tag == GUMBO_TAG_CAPTION || tag == GUMBO_TAG_COL ||
                     tag == GUMBO_TAG_COLGROUP || tag == GUMBO_TAG_HTML))
        return;
    if (!t.start && (tag == GUMBO_TAG_TABLE || tag == GUMBO_TAG_TBODY || tag == GUMBO_TAG_TFOOT ||
                     tag == GUMBO_TAG_THEAD || tag == GUMBO_TAG_TR)) {
        // A stray end tag must not close the cell: a tfoot end tag in a cell of a tbody is dropped
        // here.
        if (!in_scope(tag, Scope::Table)) return;
        close_cell();
        reprocess_ = true;
        return;
    }
    in_body(t);
}

void OpenElements::in_select(const Token& t) {
    const GumboTag tag = t.tag;
    if (t.start) {
        switch (tag) {
        case GUMBO_TAG_OPTION:
            if (current_is(GUMBO_TAG_OPTION)) pop();
            insert(t);
            return;
        case GUMBO_TAG_OPTGROUP:
            // The order matters: an option lies inside its optgroup, so the optgroup becomes
            // current only once the option is popped.
            if (current_is(GUMBO_TAG_OPTION)) pop();
            if (current_is(GUMBO_TAG_OPTGROUP)) pop();
            insert(t);
            return;
        case GUMBO_TAG_SELECT:
            // A select start tag inside a select acts as its end tag: it is not reprocessed, so no
            // new select opens.
            if (in_scope(GUMBO_TAG_SELECT, Scope::Select)) close_select();
            return;
        case GUMBO_TAG_INPUT:
        case GUMBO_TAG_KEYGEN:
        case GUMBO_TAG_TEXTAREA:
            if (!in_scope(GUMBO_TAG_SELECT, Scope::Select)) return;
            // The select closes and the tag is read again, so the control lands outside it.
            close_select();
            reprocess_ = true;
            return;
        case GUMBO_TAG_SCRIPT:
        case GUMBO_TAG_TEMPLATE:
            return in_head(t);
        default:
            return;  // ignored
        }
    }
    switch (tag) {
    case GUMBO_TAG_OPTGROUP:
        // The option is popped only when its optgroup is right below it, so both close together.
        // An option standing directly in the select stays open.
        if (current_is(GUMBO_TAG_OPTION) && is_html(open_[below(open_.size() - 1)], GUMBO_TAG_OPTGROUP)) pop();
        if (current_is(GUMBO_TAG_OPTGROUP)) pop();
        return;
    case GUMBO_TAG_OPTION:
        if (current_is(GUMBO_TAG_OPTION)) pop();
        return;
    case GUMBO_TAG_SELECT:
        if (in_scope(GUMBO_TAG_SELECT, Scope::Select)) close_select();
        return;
    case GUMBO_TAG_TEMPLATE:
        return in_head(t);
    default:
        return;
    }
}

// A table tag breaks out of the select and is read again in the mode left after closing it. An end
// tag does so only if its element is in table scope; other tags follow the plain select rules.
void OpenElements::in_select_in_table(const Token& t) {
    static constexpr TagSet kTableTags{GUMBO_TAG_CAPTION, GUMBO_TAG_TABLE, GUMBO_TAG_TBODY, GUMBO_TAG_TFOOT,
                                       GUMBO_TAG_THEAD,   GUMBO_TAG_TR,    GUMBO_TAG_TD,    GUMBO_TAG_TH};
    if (kTableTags.has(t.tag)) {
        if (!t.start && !in_scope(t.tag, Scope::Table)) return;
        close_select();
        reprocess_ = true;
        return;
    }
    in_select(t);
}

// The first start tag that is not for the head decides how the template's content is read. A td
// gives InRow, so in_row inserts the cell straight into the template with no tr added.
void OpenElements::in_template(const Token& t) {
    const GumboTag tag = t.tag;
    if (!t.start) {
        if (tag == GUMBO_TAG_TEMPLATE) in_head(t);
        return;
    }
    if (kHeadTags.has(tag) && tag != GUMBO_TAG_MENUITEM) return in_head(t);
    Mode mode = Mode::InBody;
    switch (tag) {
    case GUMBO_TAG_CAPTION:
    case GUMBO_TAG_COLGROUP:
    case GUMBO_TAG_TBODY:
    case GUMBO_TAG_TFOOT:
    case GUMBO_TAG_THEAD: mode = Mode::InTable; break;
    case GUMBO_TAG_COL: mode = Mode::InColumnGroup; break;
    case GUMBO_TAG_TR: mode = Mode::InTableBody; break;
    case GUMBO_TAG_TD:
    case GUMBO_TAG_TH: mode = Mode::InRow; break;
    default: break;
    }
    // The template's own entry is replaced along with mode_, so that the two agree. The list must
    // not be empty here, as back() needs an entry.
    template_modes_.back() = mode;
    mode_ = mode;
    reprocess_ = true;
}

}  // namespace scriptory
