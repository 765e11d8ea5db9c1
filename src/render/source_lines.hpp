#pragma once
// Lines of a Markdown text, numbered from 1 as the parser numbers them (LF, CRLF and CR end
// a line).
#include <string_view>
#include <vector>

namespace scriptory {

class SourceLines {
public:
    explicit SourceLines(std::string_view text);

    int count() const { return static_cast<int>(starts_.size()); }
    // The line's text without its line break; empty outside the text.
    std::string_view line(int number) const;
    // Byte offset of the line's first character.
    std::size_t offset(int number) const { return starts_[static_cast<std::size_t>(number - 1)]; }

private:
    std::string_view text_;
    std::vector<std::size_t> starts_;
};

}  // namespace scriptory
