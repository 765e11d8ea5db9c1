#pragma once
// The font stacks of the page's stylesheets, and the window-only stylesheet that leaves out of
// them the families this machine cannot resolve. The web engine looks every family of a stack
// up again for each size and weight the page uses, and each look-up of a family that is not
// installed costs milliseconds; skipping families that could never be chosen shows the same
// fonts. The stylesheets themselves, and every exported page, keep the stacks as written.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scriptory {

struct FontStack {
    std::string property;               // a custom property, say "--ui"
    std::vector<std::string> families;  // its entries as written, quotes kept
};

// The entries of a font-family list: split at commas outside quotes, blanks trimmed.
std::vector<std::string> font_stack_entries(std::string_view value);

// A family entry without its quotes; a generic family keyword stays as it is.
std::string family_name(std::string_view entry);

// Whether an entry is a CSS generic family keyword, which the engine resolves itself.
bool is_generic_family(std::string_view entry);

// The value of the first declaration of `property` in `css`, or none.
std::optional<std::string> custom_property_value(std::string_view css, std::string_view property);

// The font stacks of the page: "--ui" and "--mono" of the window stylesheet, "--md-font" and
// "--md-mono" of the document stylesheet; a property not found is left out.
std::vector<FontStack> page_font_stacks(std::string_view window_css, std::string_view document_css);

// A user stylesheet that sets each stack without the named families for which `resolves`
// answers false (generic keywords always stay), or "" when no stack loses a family.
std::string absent_families_sheet(const std::vector<FontStack>& stacks,
                                  const std::function<bool(const std::string&)>& resolves);

}  // namespace scriptory
