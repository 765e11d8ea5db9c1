#include "render/attribute_bound.hpp"

#include <gtest/gtest.h>

#include <string>

#include "render/render_markdown.hpp"
#include "render/sanitizer.hpp"

namespace scriptory {
namespace {

std::string many_attributes(int count) {
    std::string list;
    for (int i = 0; i < count; ++i) list += " x" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    return list;
}

WrittenHtml raw_block(const std::string& html) { return {html, {{html.size(), true}}, {}}; }

// What the sanitiser makes of a tag is the same with and without the bound.
TEST(AttributeBound, KeepsWhatTheSanitiserWouldKeep) {
    const std::string flood = many_attributes(200);
    const std::string cases[] = {
        "<div" + flood + " class=\"anchor\" id=\"a\" CLASS=\"footnotes\">x</div>\n",
        "<p>t <a" + flood + " href=\"https://e.com/\" title='t' hreflang=en>l</a></p>\n",
        "<img" + flood + " src=\"https://e.com/a.png\" alt=a width=3/>\n",
        "<svg><font" + flood + " color=red>out of svg</font></svg>\n",
        "<input" + flood + " type=\"text\" checked>\n",
        "<div" + flood + " align=>x</div" + flood + ">\n",
        "<div" + flood + " =x a/b title=\"q\"/ >y</div>\n",
        // Text that only looks like a tag stays as written.
        "<textarea><b" + flood + "></textarea>\n<!-- <b" + flood + "> -->\n<p title=\"<b" + flood + ">\">z</p>\n",
        "<div" + flood,
    };
    ImageMode mode = ImageMode::link("/d", true);
    for (const std::string& html : cases) {
        WrittenHtml written = raw_block(html);
        bound_attributes(written);
        EXPECT_EQ(written.segments.back().end, written.html.size());
        EXPECT_EQ(sanitize_html(written.html, mode), sanitize_html(html, mode)) << html.substr(0, 40);
    }
}

TEST(AttributeBound, LeavesOnlyAFewAttributesOfAFlood) {
    std::string text = "<div" + many_attributes(50000) + " class=\"anchor\">\nx\n</div>\n\n*after*\n";
    WrittenHtml written = write_document(parse_document(text));
    EXPECT_LT(written.html.size(), 400u) << written.html.substr(0, 200);
    EXPECT_EQ(render_markdown(text, ImageMode::link("/d", true)),
              "<div class=\"anchor\">\nx\n</div>\n<p data-sourcepos=\"5:1-5:7\"><em data-sourcepos=\"5:1-5:7\">after</em></p>\n");
}

// Segments and clean code after a bounded tag still lie where their blocks and code lie.
TEST(AttributeBound, MovesTheSegmentEndsAndCleanCode) {
    std::string first = "<p" + many_attributes(40) + ">a</p>\n<p" + many_attributes(35) + ">b</p>\n";
    std::string second = "<pre><code><span class=\"hl-x\">\"c\"</span></code></pre>\n";
    std::size_t code = first.size() + second.find("<span"), code_end = first.size() + second.find("</code>");
    WrittenHtml written{first + second, {{first.size(), true}, {first.size() + second.size(), false}}, {{code, code_end}}};
    bound_attributes(written);
    EXPECT_EQ(written.html, "<p>a</p>\n<p>b</p>\n" + second);
    EXPECT_EQ(written.segments[0].end, 18u);
    EXPECT_EQ(written.segments[1].end, written.html.size());
    ASSERT_EQ(written.clean.size(), 1u);
    EXPECT_EQ(written.html.substr(written.clean[0].begin, written.clean[0].end - written.clean[0].begin),
              "<span class=\"hl-x\">\"c\"</span>");
}

// A bounded raw tag that runs on into the blocks after it takes their markup with it, as the
// parser reads it: the sanitiser must then read those blocks as the raw HTML they have become.
TEST(AttributeBound, BlocksARawTagRunsIntoAreReadAsRawHtml) {
    std::string flood;
    for (int i = 0; i < 40; ++i) flood += " |x" + std::to_string(i);
    const std::string cases[] = {
        // An end tag left open: it ends at the paragraph's start tag, whose end tag is left.
        "<div></div" + flood + "\n\na\n",
        "<div>\n</a" + flood + "\n\n> quoted\n\nafter\n",
        // A value left open: it ends inside the highlighted code, two blocks on.
        "<div" + flood + " title='x\n\nsome *text*\n\n```js\nlet a = 'b' + \"c\";\n```\n\n> q\n",
        // Over a whole table and into a list.
        "<p>\n<b" + flood + " title=\"\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n- \"one\n- two\n",
    };
    ImageMode mode = ImageMode::link("/d", true);
    for (const std::string& text : cases) {
        WrittenHtml written = write_document(parse_document(text));
        EXPECT_EQ(sanitize_written_html(written, mode), sanitize_html(written.html, mode)) << text;
        EXPECT_EQ(render_markdown(text, mode), sanitize_html(written.html, mode)) << text;
    }
}

}  // namespace
}  // namespace scriptory
