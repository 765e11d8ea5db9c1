// The exported page's template, byte for byte, and the stylesheet it carries.
#include <gtest/gtest.h>

#include <string>

#include "render/export_page.hpp"
#include "render/export_stylesheet.hpp"
#include "support/temp_dir.hpp"

namespace scriptory {
namespace {

// The stylesheet is passed without a line feed and the template adds one after it. The fragment
// brings its own, and nothing is added before the closing article tag.
TEST(ExportPage, FillsTheTemplateWithItsLineFeeds) {
    EXPECT_EQ(export_page("Notes", "p{}", "<p data-sourcepos=\"1:1-1:2\">hi</p>\n"),
              "<!doctype html>\n"
              "<html>\n"
              "<head>\n"
              "<meta charset=\"utf-8\">\n"
              "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
              "<title>Notes</title>\n"
              "<style>\n"
              "p{}\n"
              "</style>\n"
              "</head>\n"
              "<body class=\"export\">\n"
              "<article class=\"markdown-body\">\n"
              "<p data-sourcepos=\"1:1-1:2\">hi</p>\n"
              "</article>\n"
              "</body>\n"
              "</html>\n");
}

TEST(ExportPage, EscapesTheTitleAndKeepsEveryOtherCharacter) {
    // The apostrophe, the dash and the Cyrillic letter must come through as the same UTF-8 bytes,
    // without character references.
    std::string page = export_page("a <b> & \"c\" 'd' — ё", "", "");
    EXPECT_NE(page.find("<title>a &lt;b&gt; &amp; &quot;c&quot; 'd' — ё</title>\n"), std::string::npos);
}

TEST(ExportPage, AnEmptyFragmentClosesTheArticleOnTheNextLine) {
    std::string page = export_page("", "", "");
    // The line feed after the stylesheet is written even when there is no CSS, which leaves one
    // blank line. The fragment gets no such line feed, so an empty one leaves no gap.
    EXPECT_NE(page.find("<title></title>\n<style>\n\n</style>\n"), std::string::npos);
    EXPECT_NE(page.find("<article class=\"markdown-body\">\n</article>\n</body>\n</html>\n"),
              std::string::npos);
    EXPECT_EQ(page.back(), '\n');
}

TEST(ExportStylesheet, IsTheBytesOfThePagesMarkdownCss) {
    std::string file = testing::read_file_bytes(std::string(SCRIPTORY_SOURCE_DIR) + "/ui/markdown.css");
    // Stops here on an empty read, since an empty file would also equal an empty stylesheet and
    // the comparison would prove nothing.
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(export_stylesheet(), file);
}

}  // namespace
}  // namespace scriptory
