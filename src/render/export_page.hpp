#pragma once
// The standalone page an export writes: a fixed template around the rendered fragment, with the
// document stylesheet copied in, so the page looks the same in any browser, offline.
#include <optional>
#include <string>
#include <string_view>

namespace scriptory {

// The template filled in: the title HTML-escaped, the stylesheet and the fragment as given.
std::string export_page(std::string_view title, std::string_view stylesheet,
                        std::string_view fragment);

// The export page of a document: its text rendered with local images embedded (relative sources
// resolved against `base`, the document's folder) inside the template.
std::string build_export_html(std::string_view text, std::string_view title,
                              const std::optional<std::string>& base, std::string_view stylesheet);

}  // namespace scriptory
