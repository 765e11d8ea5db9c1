#include "render/export_page.hpp"

#include "render/html_escape.hpp"
#include "render/render_markdown.hpp"

namespace scriptory {

namespace {
constexpr std::string_view kHead =
    "<!doctype html>\n"
    "<html>\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "<title>";
constexpr std::string_view kStyleOpen = "</title>\n<style>\n";
constexpr std::string_view kBodyOpen =
    "\n"
    "</style>\n"
    "</head>\n"
    "<body class=\"export\">\n"
    "<article class=\"markdown-body\">\n";
// The fragment ends with its own line break, so the article closes right after it.
constexpr std::string_view kTail = "</article>\n</body>\n</html>\n";
}  // namespace

std::string export_page(std::string_view title, std::string_view stylesheet,
                        std::string_view fragment) {
    std::string page;
    // One allocation for the large parts; the fixed text and a usual title fit in the rest.
    page.reserve(stylesheet.size() + fragment.size() + title.size() + 512);
    page.append(kHead);
    append_html_escaped(page, title);
    page.append(kStyleOpen);
    page.append(stylesheet);
    page.append(kBodyOpen);
    page.append(fragment);
    page.append(kTail);
    return page;
}

std::string build_export_html(std::string_view text, std::string_view title,
                              const std::optional<std::string>& base, std::string_view stylesheet) {
    return export_page(title, stylesheet, render_markdown(text, ImageMode::embed(base)));
}

}  // namespace scriptory
