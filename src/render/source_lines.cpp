#include "render/source_lines.hpp"

namespace scriptory {

SourceLines::SourceLines(std::string_view text) : text_(text) {
    starts_.push_back(0);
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
