#include "render/export_stylesheet.hpp"

#include <cstddef>

namespace scriptory {

// Defined in the source generated from ui/markdown.css.
extern const char kMarkdownCss[];
extern const std::size_t kMarkdownCss_size;

std::string_view export_stylesheet() { return {kMarkdownCss, kMarkdownCss_size}; }

}  // namespace scriptory
