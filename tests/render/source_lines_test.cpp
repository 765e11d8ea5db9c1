#include "render/source_lines.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace scriptory {
namespace {

// Every line as numbered from 1, and the offsets where they begin.
TEST(SourceLines, NumbersLinesAsTheParserDoes) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
        std::vector<std::size_t> offsets;
    };
    const Case cases[] = {
        {"", {""}, {0}},
        {"one", {"one"}, {0}},
        {"one\ntwo", {"one", "two"}, {0, 4}},
        {"one\ntwo\n", {"one", "two", ""}, {0, 4, 8}},
        {"\n\n", {"", "", ""}, {0, 1, 2}},
        {"a\r\nb\r\n", {"a", "b", ""}, {0, 3, 6}},
        {"a\rb\rc", {"a", "b", "c"}, {0, 2, 4}},
        // Every kind of line end in one text; a CR before LF ends one line, not two.
        {"a\nb\r\nc\rd\n\re", {"a", "b", "c", "d", "", "e"}, {0, 2, 5, 7, 9, 10}},
        {"x\r", {"x", ""}, {0, 2}},
        {"\r\n", {"", ""}, {0, 2}},
    };
    for (const Case& c : cases) {
        SourceLines lines(c.text);
        ASSERT_EQ(lines.count(), static_cast<int>(c.lines.size())) << testing::PrintToString(c.text);
        for (int n = 1; n <= lines.count(); ++n) {
            EXPECT_EQ(lines.line(n), c.lines[static_cast<std::size_t>(n - 1)]) << testing::PrintToString(c.text) << " line " << n;
            EXPECT_EQ(lines.offset(n), c.offsets[static_cast<std::size_t>(n - 1)]) << testing::PrintToString(c.text) << " line " << n;
        }
        EXPECT_EQ(lines.line(0), "");
        EXPECT_EQ(lines.line(lines.count() + 1), "");
    }
}

}  // namespace
}  // namespace scriptory
