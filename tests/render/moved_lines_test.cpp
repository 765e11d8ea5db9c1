#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "render/moved_lines.hpp"

namespace scriptory {
namespace {

// Line numbers move in every line attribute inside a tag, with the offsets after them moving by
// the numbers' growth; the same letters in text stay as written.
TEST(MovedMarkup, RenumbersLineAttributesAndMovesOffsetsAfterThem) {
    const std::string html = "<p data-sourcepos=\"9:1-99:2\">words data-sourcepos=\"5:1-5:2\" &lt;b data-sourcepos=\"5:1-5:2\" "
                             "<a data-sourcepos=\"99:3-99:9\" href=\"y\" title=\"data-sourcepos=&quot;1:1-1:1&quot;\">x</a></p>\n";
    const struct {
        int lines;
        std::string expected;
    } cases[] = {
        {1, "<p data-sourcepos=\"10:1-100:2\">words data-sourcepos=\"5:1-5:2\" &lt;b data-sourcepos=\"5:1-5:2\" "
            "<a data-sourcepos=\"100:3-100:9\" href=\"y\" title=\"data-sourcepos=&quot;1:1-1:1&quot;\">x</a></p>\n"},
        {-8, "<p data-sourcepos=\"1:1-91:2\">words data-sourcepos=\"5:1-5:2\" &lt;b data-sourcepos=\"5:1-5:2\" "
             "<a data-sourcepos=\"91:3-91:9\" href=\"y\" title=\"data-sourcepos=&quot;1:1-1:1&quot;\">x</a></p>\n"},
        {991, "<p data-sourcepos=\"1000:1-1090:2\">words data-sourcepos=\"5:1-5:2\" &lt;b data-sourcepos=\"5:1-5:2\" "
              "<a data-sourcepos=\"1090:3-1090:9\" href=\"y\" title=\"data-sourcepos=&quot;1:1-1:1&quot;\">x</a></p>\n"},
    };
    for (const auto& c : cases) {
        std::optional<MovedMarkup> moved = MovedMarkup::of(html, c.lines);
        ASSERT_TRUE(moved) << c.lines;
        EXPECT_EQ(moved->html(), c.expected) << c.lines;
        for (const char* mark : {"<p", "words", "<a", "href", "x</a>", "</p>"}) {
            EXPECT_EQ(moved->moved(html.find(mark)), c.expected.find(mark)) << c.lines << " at " << mark;
        }
        EXPECT_EQ(moved->moved(html.size()), c.expected.size()) << c.lines;
    }
}

// Markup that is not as the writer writes its line attributes, or lines moved before the first,
// move nothing.
TEST(MovedMarkup, RefusesWhatItCannotRenumberExactly) {
    for (const char* html : {"<p data-sourcepos=\"1:1\">", "<p data-sourcepos=\"x:1-1:1\">", "<p data-sourcepos=\"01:1-1:1\">",
                             "<p data-sourcepos=\"1:1-1:1 \">", "<p data-sourcepos=\"1:1-1:", "<p data-sourcepos=\"0:1-1:1\">"}) {
        EXPECT_FALSE(MovedMarkup::of(html, 1)) << html;
    }
    EXPECT_FALSE(MovedMarkup::of("<p data-sourcepos=\"3:1-4:2\">", -3));
    ASSERT_TRUE(MovedMarkup::of("<p data-sourcepos=\"3:1-4:0\">", -2));
    EXPECT_EQ(MovedMarkup::of("<p data-sourcepos=\"3:1-4:0\">", -2)->html(), "<p data-sourcepos=\"1:1-2:0\">");
}

}  // namespace
}  // namespace scriptory
