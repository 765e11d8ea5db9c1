// libFuzzer target over the whole renderer: any text must render without a crash, a leak or
// undefined behaviour; the fragment must never hold a script element; and reading our own
// blocks without the HTML parser must give exactly what the parser gives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "commands/utf8.hpp"
#include "render/nesting_limit.hpp"
#include "render/render_markdown.hpp"
#include "render/sanitizer.hpp"

namespace {

void check(const std::string& html) {
    if (!scriptory::is_valid_utf8(html)) std::abort();
    std::string lower = html;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (lower.find("<script") != std::string::npos || lower.find("<style") != std::string::npos) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    using namespace scriptory;
    WrittenHtml written = write_document(parse_document(text));
    for (const ImageMode& mode : {ImageMode::link("/fuzz", false), ImageMode::embed(std::nullopt)}) {
        try {
            std::string html = sanitize_written_html(written, mode);
            check(html);
            if (html != sanitize_html(limit_nesting(written.html), mode)) std::abort();
        } catch (const UnreadableHtml&) {
            // Raw HTML the parser fails on is shown as text: that answer must hold too.
            check(render_markdown(text, mode));
        }
    }
    return 0;
}
