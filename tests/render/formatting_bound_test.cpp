#include "render/formatting_bound.hpp"

#include <gtest/gtest.h>

#include <string>

#include "render/nesting_limit.hpp"
#include "render/render_markdown.hpp"
#include "render/sanitizer.hpp"

namespace scriptory {
namespace {

const ImageMode kMode = ImageMode::link("/d", true);

WrittenHtml raw_block(const std::string& html) { return {html, {{html.size(), true}}, {}}; }

std::string repeated(int count, const std::string& head, const std::string& tail) {
    std::string text;
    for (int i = 0; i < count; ++i) text += head + std::to_string(i) + tail;
    return text;
}

// Formatting left open the way documents leave it: the parser opens it again now and then,
// and the markup stays as written, so the preview shows what a browser shows.
TEST(FormattingBound, LeavesDocumentsThatReopenLittleAsTheyAre) {
    const std::string cases[] = {
        "# Title\n\nSome <b>bold text left open.\n\n- one\n- two <i>three\n\n> quote\n\n```js\nlet a = 1;\n```\n\n"
        "| a | b |\n|---|---|\n| <b>x | y |\n",
        repeated(300, "Paragraph <font color=\"red\" title=\"", "\">left open\n\n"),
        repeated(300, "- item <i class=\"c", "\">open\n"),
        repeated(300, "<p><i>open ", "\n\n"),
        repeated(50, "<p><b title=\"t", "\"><i><u>open\n\n"),
        "<p align=\"center\">\n  <img src=\"a.png\">\n\n" + repeated(200, "text <a href=\"#", "\">link\n\n"),
    };
    for (const std::string& text : cases) {
        WrittenHtml written = write_document(parse_document(text), RawHtml::Markup);
        WrittenHtml unbounded = written;
        EXPECT_FALSE(bound_reopened_formatting(unbounded)) << text.substr(0, 60);
        EXPECT_EQ(unbounded.html, written.html);
    }
}

// Past the bound, formatting the parser would open again is taken out of its list where it
// would be: each block keeps its own, the copies before the bound stay.
TEST(FormattingBound, LetsGoOfFormattingPastTheBound) {
    struct Case {
        std::string html;
        std::size_t budget;
        std::string bounded;  // the markup the parser then reads
        std::string sanitised;
    };
    const Case cases[] = {
        // No budget: nothing is opened again.
        {"<p><i class=\"a\">x\n<p><i class=\"b\">y\n<p>z", 0,
         "<p><i class=\"a\">x\n<p></i><i class=\"b\">y\n<p></i>z",
         "<p><i>x\n</i></p><p><i>y\n</i></p><p>z</p>"},
        // Room for one copy of the first (14 bytes: its start tag and end tag).
        {"<p><i class=\"a\">x\n<p><i class=\"b\">y\n<p>z", 20,
         "<p><i class=\"a\">x\n<p><i class=\"b\">y\n<p></i></i>z",
         "<p><i>x\n</i></p><p><i><i>y\n</i></i></p><p>z</p>"},
        // Several elements, let go last first.
        {"<div><b>1<u>2</div><div>3</div>", 0, "<div><b>1<u>2</div><div></u></b>3</div>",
         "<div><b>1<u>2</u></b></div><div>3</div>"},
        // What is still open where the parser would open the rest again stays.
        {"<i>a<div><b>1</div>2</i>", 0, "<i>a<div><b>1</div></b>2</i>", "<i>a<div><b>1</b></div>2</i>"},
        // Room for the first copy only.
        {"<div><b>1</div><div><i>2</div><div>3</div>", 7, "<div><b>1</div><div><i>2</div><div></i></b>3</div>",
         "<div><b>1</b></div><div><b><i>2</i></b></div><div>3</div>"},
        // Formatting opened inside a table cell ends with it, as the parser's list does.
        {"<table><tr><td><b>x</td><td>y</td></tr></table>z", 0, "<table><tr><td><b>x</td><td>y</td></tr></table>z",
         "<table><tbody><tr><td><b>x</b></td><td>y</td></tr></tbody></table>z"},
    };
    for (const Case& c : cases) {
        WrittenHtml written = raw_block(c.html);
        EXPECT_EQ(bound_reopened_formatting(written, c.budget), c.html != c.bounded) << c.html;
        EXPECT_EQ(written.html, c.bounded);
        EXPECT_EQ(written.segments.back().end, written.html.size());
        EXPECT_EQ(sanitize_html(written.html, kMode), c.sanitised) << c.html;
    }
}

// Each raw paragraph leaves its own italics open, so without the bound every paragraph would
// hold a copy of all those before it.
TEST(FormattingBound, KeepsTheOutputLinearInTheDocument) {
    auto text = [](int paragraphs) { return repeated(paragraphs, "<p><i class=\"c", "\">words left open\n\n"); };
    std::string small = render_markdown(text(4000), kMode), large = render_markdown(text(16000), kMode);
    EXPECT_LT(large.size(), 5 * small.size());
    EXPECT_LT(large.size(), 3 * text(16000).size());
    // Every paragraph still shows its own italics.
    EXPECT_NE(large.find("<p><i>words left open\n</i></p>"), std::string::npos);
    EXPECT_EQ(large.rfind("<p>"), large.rfind("<p><i>words left open\n</i></p>"));
}

// The bound's end tags may land in our own blocks and in the raw HTML between them: the
// sanitiser must read each segment it touched as the parser reads the whole.
TEST(FormattingBound, BlocksItEditsReadAsTheParserReadsTheWhole) {
    struct Case {
        std::string text, let_go;  // the end tag the bound puts in (the text has none)
    };
    const Case cases[] = {
        {repeated(50, "<p><i title=\"", "\">open\n\n*our* paragraph and `code`\n\n"), "</i>"},
        {repeated(40, "- <b class=\"x", "\">open\n  - nested *em*\n\n  > quote\n"), "</b>"},
        {repeated(30, "<div><u title=\"", "\">\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n</div>\n\n```c\nint x;\n```\n"), "</u>"},
    };
    for (const Case& c : cases) {
        WrittenHtml written = write_document(parse_document(c.text));
        // With no room at all, each copy the parser would make is let go instead.
        EXPECT_TRUE(bound_reopened_formatting(written, 0));
        EXPECT_NE(written.html.find(c.let_go), std::string::npos) << c.text.substr(0, 40);
        EXPECT_EQ(sanitize_written_html(written, kMode), sanitize_html(limit_nesting(written.html), kMode))
            << c.text.substr(0, 40);
    }
}

}  // namespace
}  // namespace scriptory
