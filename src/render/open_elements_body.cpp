// The tree building's rules in body, and those of the head that start tags anywhere follow.
#include "render/open_elements.hpp"

#include <algorithm>

#include "render/html_element_kinds.hpp"

namespace scriptory {

// Applies one tag to the stack of open elements, the formatting list, the insertion mode and the
// form pointer, so that depth() keeps up with the parser's nesting. Start and end tags take
// separate paths, and both hand a template's tags to in_head. A start tag's rule first closes what
// the tag ends, then reopens listed formatting where the rule asks for it, and only then inserts,
// so the new element lands at the right depth. Results also go back through members: text_state_
// tells start_tag's caller how to read on, and reprocess_ makes start_tag dispatch the same token
// again.
void OpenElements::in_body(const Token& t) {
    if (t.start) in_body_start(t);
    else in_body_end(t);
}

// A path that returns without inserting leaves the tag unopened. The slash of a self-closing tag
// is heeded only for math and svg, so <div/> opens a div that stays open.
void OpenElements::in_body_start(const Token& t) {
    const GumboTag tag = t.tag;
    if (tag == GUMBO_TAG_HTML || tag == GUMBO_TAG_BODY || tag == GUMBO_TAG_FRAMESET) return;
    if (kHeadTags.has(tag)) return in_head(t);
    if (kClosesParagraph.has(tag)) {
        close_paragraph();
        insert(t);
        return;
    }
    if (kHeadingTags.has(tag)) {
        close_paragraph();
        // Only a heading that is current is closed: <h1><h2> leaves just the h2 open, while in
        // <h1><b><h2> the b is current and the h2 nests inside both.
        if (current().space == Space::Html && kHeadingTags.has(current().tag)) pop();
        insert(t);
        return;
    }
    switch (tag) {
    case GUMBO_TAG_PRE:
    case GUMBO_TAG_LISTING:
        close_paragraph();
        insert(t);
        ignore_linefeed_ = true;
        return;
    case GUMBO_TAG_FORM:
        // A form inside a form is ignored, except in a template, whose forms never set the
        // pointer. Ids start at 1, so 0 can stand for no form.
        if (form_ != 0 && !template_open()) return;
        close_paragraph();
        if (Element& form = insert(t); !template_open()) form_ = form.id;
        return;
    case GUMBO_TAG_LI:
    case GUMBO_TAG_DD:
    case GUMBO_TAG_DT:
        // The item goes first, along with a p inside it; close_paragraph then deals with a p that
        // lies around the new item.
        close_list_item(tag);
        close_paragraph();
        insert(t);
        return;
    case GUMBO_TAG_PLAINTEXT:
        close_paragraph();
        insert(t);
        text_state_ = TextState::Plaintext;
        return;
    case GUMBO_TAG_BUTTON:
        if (in_scope(GUMBO_TAG_BUTTON, Scope::Default)) {
            implied_end_tags();
            pop_until(GUMBO_TAG_BUTTON);
            // The open button is gone by now, so the second reading, under whatever element is
            // then current, gets past this test once no button is left in scope.
            reprocess_ = true;
            return;
        }
        reconstruct();
        insert(t);
        return;
    case GUMBO_TAG_A:
        if (std::size_t listed = listed_after_marker(GUMBO_TAG_A); listed != kNone) {
            adopt(GUMBO_TAG_A);
            // When the adoption left it listed, it leaves the list and the stack.
            if (listed = listed_after_marker(GUMBO_TAG_A); listed != kNone) {
                std::uint32_t element = formatting_[listed].element;
                bool open = formatting_[listed].open;
                unlist(listed);
                // If other elements lie above it, a counted a stays as a ghost and keeps counting
                // until they close. An index of kNone is ignored.
                if (open) take_out(index_of(element));
            }
        }
        reconstruct();
        push_formatting(insert(t), *t.start_tag);
        return;
    case GUMBO_TAG_NOBR:
        // Reopening comes before the scope test because it may bring back a listed nobr, which
        // must then be closed like any other.
        reconstruct();
        if (in_scope(GUMBO_TAG_NOBR, Scope::Default)) {
            adopt(GUMBO_TAG_NOBR);
            reconstruct();
        }
        push_formatting(insert(t), *t.start_tag);
        return;
    case GUMBO_TAG_APPLET:
    case GUMBO_TAG_MARQUEE:
    case GUMBO_TAG_OBJECT:
        reconstruct();
        insert(t);
        // The marker keeps formatting listed outside from being reopened inside; the end tag
        // clears the list back to it.
        push_marker();
        return;
    case GUMBO_TAG_TABLE:
        close_paragraph();
        insert(t);
        mode_ = Mode::InTable;
        return;
    case GUMBO_TAG_AREA:
    case GUMBO_TAG_BR:
    case GUMBO_TAG_EMBED:
    case GUMBO_TAG_IMG:
    case GUMBO_TAG_IMAGE:
    case GUMBO_TAG_KEYGEN:
    case GUMBO_TAG_WBR:
    case GUMBO_TAG_INPUT:
        reconstruct();
        // The element itself leaves the stack as it was, but the formatting reopened before it
        // stays open.
        insert_void(t);
        return;
    case GUMBO_TAG_PARAM:
    case GUMBO_TAG_SOURCE:
    case GUMBO_TAG_TRACK:
        insert_void(t);
        return;
    case GUMBO_TAG_HR:
        close_paragraph();
        insert_void(t);
        return;
    case GUMBO_TAG_ISINDEX:
        // A form with a field in it, closed at once.
        if (form_ != 0) return;
        close_paragraph();
        return;
    case GUMBO_TAG_TEXTAREA:
        // Mode::Text lasts until the next end tag, which pops this element and restores the mode
        // saved here.
        insert_text_element(t, TextState::RcData);
        ignore_linefeed_ = true;
        return;
    case GUMBO_TAG_XMP:
        close_paragraph();
        reconstruct();
        insert_text_element(t, TextState::RawText);
        return;
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_NOEMBED:
        insert_text_element(t, TextState::RawText);
        return;
    case GUMBO_TAG_SELECT: {
        reconstruct();
        insert(t);
        // mode_ still holds the mode around the select, so this must be worked out before it is
        // overwritten: in a cell it is InCell, which gives InSelectInTable.
        bool in_table = mode_ == Mode::InTable || mode_ == Mode::InCaption || mode_ == Mode::InTableBody ||
                        mode_ == Mode::InRow || mode_ == Mode::InCell;
        mode_ = in_table ? Mode::InSelectInTable : Mode::InSelect;
        return;
    }
    case GUMBO_TAG_OPTGROUP:
    case GUMBO_TAG_OPTION:
        // Only a current option closes. In <optgroup><option><optgroup> the option goes, but the
        // second optgroup nests in the first.
        if (current_is(GUMBO_TAG_OPTION)) pop();
        reconstruct();
        insert(t);
        return;
    case GUMBO_TAG_RB:
    case GUMBO_TAG_RTC:
        if (in_scope(GUMBO_TAG_RUBY, Scope::Default)) implied_end_tags();
        insert(t);
        return;
    case GUMBO_TAG_RP:
    case GUMBO_TAG_RT:
        // An open rtc is spared, since it may hold rt and rp; rb and rtc above spare nothing.
        if (in_scope(GUMBO_TAG_RUBY, Scope::Default)) implied_end_tags(GUMBO_TAG_RTC);
        insert(t);
        return;
    case GUMBO_TAG_MATH:
    case GUMBO_TAG_SVG:
        reconstruct();
        insert(t, tag == GUMBO_TAG_MATH ? Space::MathMl : Space::Svg);
        // In the SVG or MathML namespace the slash does close the element.
        if (t.start_tag->self_closing) pop();
        return;
    default:
        break;
    }
    // The parts of a table outside one, and those of a frameset or a head, are ignored.
    if (kTablePartTags.has(tag) || tag == GUMBO_TAG_FRAME || tag == GUMBO_TAG_HEAD) return;
    if (kFormattingTags.has(tag)) {
        reconstruct();
        push_formatting(insert(t), *t.start_tag);
        return;
    }
    reconstruct();
    insert(t);
}

void OpenElements::in_body_end(const Token& t) {
    const GumboTag tag = t.tag;
    if (tag == GUMBO_TAG_BODY || tag == GUMBO_TAG_HTML) return;  // no body in a fragment
    if (kClosedInScope.has(tag)) {
        // An end tag with nothing to close in scope is ignored. Otherwise all above the match goes
        // too: </div> after <div><span> closes both.
        if (!in_scope(tag, Scope::Default)) return;
        implied_end_tags();
        pop_until(tag);
        return;
    }
    if (kHeadingTags.has(tag)) {
        bool open = false;
        // Any heading's end tag closes any open heading, so </h2> closes an h1. Finding one here
        // also guarantees that the popping below stops before the root.
        for (std::size_t i = open_.size() - 1; !open; i = below(i)) {
            const Element& e = open_[i];
            if (e.space == Space::Html && kHeadingTags.has(e.tag)) open = true;
            else if (bounds(e, Scope::Default) || i == 0) break;
        }
        if (!open) return;
        implied_end_tags();
        while (!(current().space == Space::Html && kHeadingTags.has(current().tag))) pop();
        pop();
        return;
    }
    if (kFormattingTags.has(tag)) return adopt(tag);
    switch (tag) {
    case GUMBO_TAG_FORM: {
        if (template_open()) {
            // Inside a template the parser closes only a form that is current then.
            if (!in_scope(GUMBO_TAG_FORM, Scope::Default)) return;
            implied_end_tags();
            if (current_is(GUMBO_TAG_FORM)) pop();
            return;
        }
        std::uint32_t form = form_;
        // Cleared even when the form turns out not to be in scope, so that a later form start tag
        // is heeded again.
        form_ = 0;
        if (form == 0 || !element_in_scope(form)) return;
        // This runs before the form's index is looked up, as it may shorten the stack. After
        // <form><div></form> the depth stays 2; closing the div then drops both, to 0.
        implied_end_tags();
        // Only the form leaves the stack: what it holds stays open inside it.
        take_out(index_of(form));
        return;
    }
    case GUMBO_TAG_P:
        // Without a p to close, an empty one is made and closed at once.
        if (!in_scope(GUMBO_TAG_P, Scope::Button)) return;
        implied_end_tags(GUMBO_TAG_P);
        pop_until(GUMBO_TAG_P);
        return;
    case GUMBO_TAG_LI:
        // An ol or ul bounds this scope, so </li> directly in a nested list does not close the
        // item around that list.
        if (!in_scope(GUMBO_TAG_LI, Scope::ListItem)) return;
        implied_end_tags(GUMBO_TAG_LI);
        pop_until(GUMBO_TAG_LI);
        return;
    case GUMBO_TAG_DD:
    case GUMBO_TAG_DT:
        if (!in_scope(tag, Scope::Default)) return;
        // Unlike the start tags, where a dd closes a dt, an end tag closes only its own kind.
        implied_end_tags(tag);
        pop_until(tag);
        return;
    case GUMBO_TAG_APPLET:
    case GUMBO_TAG_MARQUEE:
    case GUMBO_TAG_OBJECT:
        // The parser looks for these as far as a table: past SVG, MathML and cells.
        if (!in_scope(tag, Scope::Table)) return;
        implied_end_tags();
        pop_until(tag);
        clear_to_marker();
        return;
    case GUMBO_TAG_BR:
        // Read as a br start tag: an element that holds nothing.
        reconstruct();
        return;
    case GUMBO_TAG_TEMPLATE:
        return in_head(t);
    default:
        break;
    }
    // Any other end tag closes the nearest element of its tag, unless a special element comes
    // first; names the parser does not know are all one tag to it.
    for (std::size_t i = open_.size() - 1; i > 0; i = below(i)) {
        const Element& e = open_[i];
        if (is_html(e, tag)) {
            // These pops cannot go past i, because the element there has the excepted tag, so the
            // index still holds for pop_through.
            implied_end_tags(tag);
            pop_through(i);
            return;
        }
        if (is_special(e)) return;
    }
}

void OpenElements::in_head(const Token& t) {
    if (!t.start) {
        // A template's end tag.
        if (!template_open()) return;
        // template_open has made sure that there is a template to stop at and a saved mode to
        // remove.
        pop_until(GUMBO_TAG_TEMPLATE);
        clear_to_marker();
        // The template's own mode must go before reset_mode, which takes the last one left when
        // another template is still open around this one.
        template_modes_.pop_back();
        reset_mode();
        return;
    }
    switch (t.tag) {
    case GUMBO_TAG_TITLE: insert_text_element(t, TextState::RcData); return;
    case GUMBO_TAG_NOFRAMES:
    case GUMBO_TAG_STYLE: insert_text_element(t, TextState::RawText); return;
    case GUMBO_TAG_SCRIPT: insert_text_element(t, TextState::ScriptData); return;
    case GUMBO_TAG_TEMPLATE:
        insert(t);
        push_marker();
        mode_ = Mode::InTemplate;
        // Each open template has its own entry, from which reset_mode restores the mode when
        // something inside the template closes.
        template_modes_.push_back(Mode::InTemplate);
        return;
    default: insert_void(t); return;
    }
}

}  // namespace scriptory
