#include "render/nesting_limit.hpp"

#include <gtest/gtest.h>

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
    };
    for (const Case& c : cases) {
        EXPECT_EQ(limit_nesting(c.html, 2), c.limited) << c.html;
        EXPECT_EQ(nesting_exceeds(c.html, 2), std::string_view(c.html) != c.limited) << c.html;
    }
}

}  // namespace
}  // namespace scriptory
