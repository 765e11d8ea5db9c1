#include "render/source_lines.hpp"

#include <cstring>

namespace scriptory {

SourceLines::SourceLines(std::string_view text) : text_(text) {
    starts_.push_back(0);
    if (text.find('\r') == std::string_view::npos) {
        // Line feeds alone, as nearly every document has them: found by the library's fast search.
        const char* begin = text.data();
        const char* end = begin + text.size();
        for (const char* at = begin; at < end;) {
            const void* found = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
            if (!found) break;
            at = static_cast<const char*>(found) + 1;
            starts_.push_back(static_cast<std::size_t>(at - begin));
        }
        return;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        if (text[i] == '\n' || text[i] == '\r') starts_.push_back(i + 1);
    }
}

std::string_view SourceLines::line(int number) const {
    if (number < 1 || number > count()) return {};
    std::size_t start = offset(number);
    std::size_t end = number < count() ? starts_[static_cast<std::size_t>(number)] : text_.size();
    std::string_view text = text_.substr(start, end - start);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

}  // namespace scriptory
