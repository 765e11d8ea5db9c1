// libFuzzer target over the whole renderer: any text must render without a crash, a leak or
// undefined behaviour; the fragment must never hold a script element; reading our own
// blocks without the HTML parser must give exactly what the parser gives, also when the writer
// and the sanitiser work in pieces on several threads; and a render that takes blocks over
// from the render of a slightly different text must give exactly what a render from nothing
// gives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "commands/utf8.hpp"
#include "render/nesting_limit.hpp"
#include "render/previous_render.hpp"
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

// The text with one byte left out, or with a line break put in, where the input's first and
// last bytes say: the edits a key makes (Enter moves every later block), somewhere the fuzzer
// can steer.
std::string edited(std::string_view text, bool enter) {
    std::string copy(text);
    if (copy.empty()) return copy;
    std::size_t at = (static_cast<unsigned char>(copy.front()) * 257u + static_cast<unsigned char>(copy.back())) % copy.size();
    if (enter) copy.insert(at, 1, '\n');
    else copy.erase(at, 1);
    return copy;
}

void check_taken_over(std::string_view text) {
    using namespace scriptory;
    const ImageMode mode = ImageMode::link("/fuzz", false);
    // Also with pieces as small as the writer and the sanitiser cut them, so that short inputs
    // are written and read in many.
    for (bool enter : {false, true}) {
        for (RenderPieces pieces : {RenderPieces{}, RenderPieces{1, 1}}) {
            RenderMemo memo;
            std::string before = edited(text, enter);
            if (render_markdown(before, mode, memo, pieces) != render_markdown(before, mode)) std::abort();
            std::string fresh = render_markdown(text, mode);
            if (render_markdown(text, mode, memo, pieces) != fresh) std::abort();
            if (render_markdown(text, mode, memo, pieces) != fresh) std::abort();
            if (render_markdown(before, mode, memo, pieces) != render_markdown(before, mode)) std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    using namespace scriptory;
    ParsedDocument parsed = parse_document(text);
    WrittenHtml written = write_document(parsed, RawHtml::Markup, 0);
    for (const ImageMode& mode : {ImageMode::link("/fuzz", false), ImageMode::embed(std::nullopt)}) {
        try {
            std::string html = sanitize_written_html(written, mode, nullptr, 0);
            check(html);
            if (html != sanitize_html(limit_nesting(written.html), mode)) std::abort();
            if (sanitize_written_html(written, mode, nullptr, 1) != html) std::abort();
            if (sanitize_written_html(write_document(parsed, RawHtml::Markup, 1), mode, nullptr, 0) != html) std::abort();
        } catch (const UnreadableHtml&) {
            // Raw HTML the parser fails on is shown as text: that answer must hold too.
            check(render_markdown(text, mode));
        }
    }
    check_taken_over(text);
    return 0;
}
