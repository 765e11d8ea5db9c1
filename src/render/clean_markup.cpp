/*
 * Turns an element's name and decoded attributes into sanitised markup. element_action tells
 * whether the element is kept, unwrapped or dropped with its content; for a kept one,
 * write_clean_start_tag narrows the attributes in place, adds the forced ones, runs each through
 * filter_attribute and writes what is left. The order matters, since later steps work on the
 * values earlier ones leave. Values are escaped only on output, by append_escaped.
 */
#include "render/clean_markup.hpp"

#include <algorithm>

#include "render/attribute_filter.hpp"
#include "render/html_policy.hpp"
#include "render/url_check.hpp"

namespace scriptory {

namespace {

constexpr std::string_view kNbsp = "\xC2\xA0";

// Overwrites the first attribute of that name, or adds one, so the document's own value cannot
// win.
void set_forced(std::vector<HtmlAttribute>& attributes, std::string_view name, std::string_view value) {
    for (HtmlAttribute& attribute : attributes) {
        if (attribute.name == name) {
            attribute.value = value;
            return;
        }
    }
    attributes.push_back({name, std::string(value)});
}

// A heading with no text has the id "u-" alone; the filter leaves a bare "#" as it is, so the
// heading's anchor link is pointed at that id here.
void link_empty_heading_anchor(std::vector<HtmlAttribute>& attributes) {
    auto named = [&](std::string_view name) {
        return std::find_if(attributes.begin(), attributes.end(), [&](const HtmlAttribute& a) { return a.name == name; });
    };
    auto href = named("href");
    // The data-heading-content mark tells a heading's anchor from an ordinary "#" link, which
    // stays as it is.
    if (href == attributes.end() || href->value != "#" || named("data-heading-content") == attributes.end()) return;
    href->value = "#" + std::string(kIdPrefix);
}

}  // namespace

// Escapes "&", "<", ">" and U+00A0, and '"' in attributes. Serialisers may leave "<" and ">"
// in attribute values; escaping them keeps tag-like text out of the markup for any reader.
void append_escaped(std::string& out, std::string_view text, EscapeFor where) {
    // Start of the run not yet copied; plain text is appended in whole runs, only when a reference
    // interrupts it or the text ends.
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
                // A lone 0xC2 at the end, or one that begins another character, does not match and
                // is copied as it is.
                if (text.substr(i, 2) == kNbsp) reference = "&nbsp;", length = 2;
                break;
            default: break;
        }
        if (reference.empty()) continue;
        out.append(text.substr(start, i - start));
        out.append(reference);
        // Skips the second byte of U+00A0, so that the next run begins after both.
        i += length - 1;
        start = i + 1;
    }
    out.append(text.substr(start));
}

// Dropping is tested first, so it wins should a name be on both lists.
ElementAction element_action(std::string_view name) {
    if (drops_content(name)) return ElementAction::Drop;
    return is_allowed_element(name) ? ElementAction::Keep : ElementAction::Unwrap;
}

void write_clean_start_tag(std::string& out, std::string_view name, std::vector<HtmlAttribute>& attributes,
                           const ImageMode& mode) {
    // Survivors move down over the rejected ones and keep their order; the guard below avoids
    // moving a string onto itself.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        const HtmlAttribute& attribute = attributes[i];
        if (!is_allowed_attribute(name, attribute.name)) continue;
        if (is_url_attribute(attribute.name) && !is_allowed_url(attribute.value)) continue;
        if (kept != i) attributes[kept] = std::move(attributes[i]);
        ++kept;
    }
    attributes.resize(kept);
    // Forced values come after the allow lists, so those lists cannot remove them, but before the
    // filter, which sees them too.
    if (name == "input") {
        set_forced(attributes, "type", "checkbox");
        set_forced(attributes, "disabled", "");
    } else if (name == "a") {
        attributes.push_back({"rel", "noopener noreferrer"});
    }
    // Removed attributes give their place to the last one, from the highest position down.
    for (std::size_t i = attributes.size(); i-- > 0;) {
        auto value = filter_attribute(mode, name, attributes[i].name, attributes[i].value);
        if (value) {
            attributes[i].value = std::move(*value);
        } else {
            // The last attribute has been filtered already, as the loop runs downwards, so it can
            // move here without a second pass. Removing b from a, b, c, d leaves a, d, c.
            if (i != attributes.size() - 1) attributes[i] = std::move(attributes.back());
            attributes.pop_back();
        }
    }
    // Must follow the filter, which would otherwise prefix the new "#u-" again and make it
    // "#u-u-".
    if (name == "a") link_empty_heading_anchor(attributes);
    out += '<';
    out += name;
    for (const HtmlAttribute& attribute : attributes) {
        out += ' ';
        out += attribute.name;
        out += "=\"";
        append_escaped(out, attribute.value, EscapeFor::Attribute);
        out += '"';
    }
    out += '>';
}

}  // namespace scriptory
