// The pre and code tags of code blocks.
#include <gtest/gtest.h>

#include "render/highlight.hpp"

namespace scriptory {
namespace {

// Byte order puts capitals before small letters, so "B" (0x42) comes ahead of "a" (0x61), and a
// name that is a prefix of another comes first, as "a" before "ab".
TEST(HighlightTags, SortsAttributesByNameInByteOrder) {
    TagAttributes attributes{{"lang", "x"}, {"data-sourcepos", "1:1-3:3"}, {"ab", "2"}, {"a", "1"}, {"B", "0"}};
    std::vector<std::pair<std::string, std::string>> expected{
        {"B", "0"}, {"a", "1"}, {"ab", "2"}, {"data-sourcepos", "1:1-3:3"}, {"lang", "x"}};
    EXPECT_EQ(sorted_tag_attributes(attributes), expected);
}

TEST(HighlightTags, WritesPreWithEscapedValuesAndBareCode) {
    std::string out;
    // The attributes go in unsorted, so this also pins that the writer itself puts them in name
    // order.
    write_pre_tag(out, {{"lang", "a\"<b>&c"}, {"data-sourcepos", "1:1-2:3"}});
    EXPECT_EQ(out, "<pre data-sourcepos=\"1:1-2:3\" lang=\"a&quot;&lt;b&gt;&amp;c\">");
    out.clear();
    write_code_tag(out, {});
    EXPECT_EQ(out, "<code>");
    out.clear();
    write_pre_tag(out, {});
    EXPECT_EQ(out, "<pre>");
}

}  // namespace
}  // namespace scriptory
