/*
 * Records where each line starts in one pass, then cuts lines out of the text on demand. Only a
 * view is kept, so the caller's text must outlive this object and the lines it returns.
 */
#include "render/source_lines.hpp"

#include <cstring>

namespace scriptory {

SourceLines::SourceLines(std::string_view text) : text_(text) {
    starts_.push_back(0);
    // Empty text still counts as one line.
    if (text.empty()) return;
    // Line breaks found by the library's fast search: the next line feed and the next carriage
    // return, each searched again only once passed.
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto next = [end](const char* from, char c) {
        const void* found = std::memchr(from, c, static_cast<std::size_t>(end - from));
        return found ? static_cast<const char*>(found) : end;
    };
    const char* feed = next(begin, '\n');
    const char* ret = next(begin, '\r');
    while (feed != end || ret != end) {
        const char* line_end;
        // CRLF is one break: "a\r\nb\rc" gives starts 0, 3 and 5. The bound check keeps a final CR
        // from reading past the end.
        if (ret < feed) line_end = ret + 1 < end && ret[1] == '\n' ? ret + 2 : ret + 1;
        else line_end = feed + 1;
        starts_.push_back(static_cast<std::size_t>(line_end - begin));
        // After CRLF both searches move on, or its line feed would start an extra line.
        if (feed < line_end) feed = next(line_end, '\n');
        if (ret < line_end) ret = next(line_end, '\r');
    }
}

std::string_view SourceLines::line(int number) const {
    if (number < 1 || number > count()) return {};
    std::size_t start = offset(number);
    // Starts are indexed from 0, so index `number` is the following line's start.
    std::size_t end = number < count() ? starts_[static_cast<std::size_t>(number)] : text_.size();
    std::string_view text = text_.substr(start, end - start);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

}  // namespace scriptory
