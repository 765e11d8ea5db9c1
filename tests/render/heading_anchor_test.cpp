#include "render/heading_anchor.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace scriptory {
namespace {

TEST(HeadingAnchor, KeepsLettersMarksNumbersConnectorsAndHyphens) {
    const std::pair<const char*, const char*> cases[] = {
        {"Hello, World! (v2.0)", "hello-world-v20"},
        {"a_b-c\td  e", "a_b-cd--e"},
        {"$x^2+y~z` 'q' \"r\" <s> [t] {u} |v| \\w/ @#%&*=:;?.", "x2yz-q-r-s-t-u-v-w-"},
        {"ABC xyz 09", "abc-xyz-09"},
        {"", ""},
        {"Привет, Мир_1!", "привет-мир_1"},
        {"Ǆ Straße café ½ ‿", "ǆ-straße-café-½-‿"},
        {"Mixed Ä and ASCII!", "mixed-ä-and-ascii"},
    };
    for (const auto& [text, anchor] : cases) EXPECT_EQ(heading_anchor(text), anchor) << text;
}

// A repeated anchor gets the first suffix not yet used, also where an earlier heading's own
// text ends in one.
TEST(HeadingAnchor, HandsOutEachAnchorOnce) {
    AnchorNames names;
    std::vector<std::string> claimed;
    for (const char* anchor : {"a", "a-1", "a", "a", "a-2", "", "", "b"}) claimed.push_back(names.claim(anchor));
    EXPECT_EQ(claimed, (std::vector<std::string>{"a", "a-1", "a-2", "a-3", "a-2-1", "", "-1", "b"}));
}

}  // namespace
}  // namespace scriptory
