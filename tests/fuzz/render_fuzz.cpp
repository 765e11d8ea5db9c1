// libFuzzer target over the whole renderer: any text must render without a crash, a leak or
// undefined behaviour, and the fragment must never hold a script element.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "commands/utf8.hpp"
#include "render/render_markdown.hpp"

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
    check(scriptory::render_markdown(text, scriptory::ImageMode::link("/fuzz", false)));
    check(scriptory::render_markdown(text, scriptory::ImageMode::embed(std::nullopt)));
    return 0;
}
