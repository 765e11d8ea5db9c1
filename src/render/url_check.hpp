#pragma once
// The scheme check of URL attributes in sanitised HTML.
#include <string>
#include <string_view>

namespace scriptory {

// The URL as a browser reads it: tab, CR and LF dropped anywhere, C0 controls and spaces
// trimmed at both ends.
std::string browser_url_form(std::string_view value);

// True when the value may stay in href, src or cite: no scheme (a relative URL, "//host", a
// fragment, a path, a single-letter drive), or an allowed scheme in a URL that parses.
bool is_allowed_url(std::string_view value);

}  // namespace scriptory
