#include "render/nesting_limit.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/render_markdown.hpp"

namespace scriptory {
namespace {

TEST(NestingLimit, LeavesOutOnlyStartTagsBeyondTheLimit) {
    struct Case {
        const char* html;
        const char* limited;  // with a limit of two
    };
    const Case cases[] = {
        {"<div><div><div>x</div></div></div>", "<div><div>x</div></div></div>"},
        // Elements the parser closes by itself, and void ones, in any case of letters.
        {"<P><p><li><LI><td><Tr><br><IMG><BaseFont><colgroup><OptGroup>", "<P><p><li><LI><td><Tr><br><IMG><BaseFont><colgroup><OptGroup>"},
        {"<div><COLGROUP><basefont><span><section>", "<div><COLGROUP><basefont><span>"},
        // Longer names that begin like uncounted ones are counted.
        {"<optgroupx><paragraph><basefonts>", "<optgroupx><paragraph>"},
        {"<blockquote><BLOCKQUOTE><blockquote>", "<blockquote><BLOCKQUOTE>"},
        // Quoted ">" stays inside the tag, comments and self-closing tags open nothing.
        {"<div title=\"a>b\"><div t='>'><!-- <div> --><div/><b>", "<div title=\"a>b\"><div t='>'><!-- <div> --><div/>"},
        {"<div></div><div></div><div></div><i>", "<div></div><div></div><div></div><i>"},
        {"<div><DIV></div><div></DIV><div><div>", "<div><DIV></div><div></DIV><div>"},
        // An end tag closes the elements opened inside its own; one that closes nothing makes
        // no room.
        {"<div><span></div><div><div>", "<div><span></div><div><div>"},
        {"<div></span></i><div><div>", "<div></span></i><div>"},
        // A block inside formatting stays open where the formatting closes, and one beside it
        // goes with it.
        {"<b><div></b><div><div>", "<b><div></b><div>"},
        {"<b><span></b><div><div>", "<b><span></b><div><div>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(limit_nesting(c.html, 2), c.limited) << c.html;
        EXPECT_EQ(nesting_exceeds(c.html, 2), std::string_view(c.html) != c.limited) << c.html;
    }
}

std::string repeated(std::string_view unit, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += unit;
    return text;
}

// Balanced parts change nothing but how much is read: the answer is the one of reading all.
TEST(NestingLimit, PassingOverBalancedPartsGivesTheSameAnswer) {
    struct Case {
        std::string before, part, after;
    };
    const std::string open = repeated("<div>", 6);
    const Case cases[] = {
        {open, "<b><i>x</i></b>", "<section>"},
        {open, "<b><i>x</i></b>", ""},
        {repeated("<div>", 3), "<ul><li><p>a</p></li></ul>", repeated("<div>", 5)},
        // A tag left open before the part runs into it: its quote ends inside the part.
        {open + "<span title='", "<b>'x</b><i><i><i>", "</i>" + open},
        {open + "<!-- ", "<b>--><i><i><i><i></b>", open},
        {"", "<em>" + repeated("<b>", 7) + repeated("</b>", 7) + "</em>", open},
    };
    for (const Case& c : cases) {
        std::string html = c.before + c.part + c.after;
        const MarkupRange part{c.before.size(), c.before.size() + c.part.size()};
        for (int limit = 1; limit < 30; ++limit) {
            EXPECT_EQ(nesting_exceeds(html, std::span(&part, 1), limit), nesting_exceeds(html, limit)) << html << " " << limit;
        }
    }
}

// The blocks the writer writes in their sanitised form close all they open, so a reading may
// pass over them: each repeated far past the limit stays within it.
TEST(NestingLimit, SettledBlocksCloseAllTheyOpen) {
    const std::string text =
        "# Title *em* `code`\n\nA [link](https://e.com/ \"t\") and ![img](a.png) ~~del~~ **b** <br>\n\n"
        "> quote\n>\n> > deeper\n\n> [!NOTE]\n> note\n\n- [ ] task\n- [x] done\n  1. inner\n\n"
        "| a | b |\n|:--|--:|\n| 1 | `2` |\n\n```js\nlet a = \"x\"; // c\n```\n\n```\nplain\n```\n\n"
        "```math\nx^2\n```\n\nline  \nbreak[^n] www.example.com\n\n---\n\n[^n]: note *x*\n";
    WrittenHtml written = write_document(parse_document(text));
    int settled = 0;
    for (std::size_t i = 0; i < written.segments.size(); ++i) {
        if (!written.segments[i].settled) continue;
        ++settled;
        std::size_t begin = i == 0 ? 0 : written.segments[i - 1].end;
        std::string_view block = std::string_view(written.html).substr(begin, written.segments[i].end - begin);
        EXPECT_FALSE(nesting_exceeds(repeated(block, 600))) << block;
    }
    EXPECT_GE(settled, 10) << written.html;
}

}  // namespace
}  // namespace scriptory
