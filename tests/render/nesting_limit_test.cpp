#include "render/nesting_limit.hpp"

#include <gtest/gtest.h>
#include <gumbo.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "render/render_markdown.hpp"

namespace scriptory {
namespace {

TEST(NestingLimit, LeavesOutOnlyStartTagsBeyondTheLimit) {
    struct Case {
        const char* html;
        const char* limited;
        int limit = 2;
    };
    const Case cases[] = {
        {"<div><div><div>x</div></div></div>", "<div><div>x</div></div></div>"},
        // Elements the parser closes by itself, and void ones, in any case of letters.
        {"<P><p><li><LI><td><Tr><br><IMG><BaseFont><colgroup><OptGroup>", "<P><p><li><LI><td><Tr><br><IMG><BaseFont><colgroup><OptGroup>"},
        {"<div><COLGROUP><basefont><span><section>", "<div><COLGROUP><basefont><span>"},
        // Longer names that begin like uncounted ones are counted.
        {"<optgroupx><paragraph><basefonts>", "<optgroupx><paragraph>"},
        {"<blockquote><BLOCKQUOTE><blockquote>", "<blockquote><BLOCKQUOTE>"},
        // Quoted ">" stays inside the tag and comments open nothing; a quote that opens no value
        // does not hide the ">" after it.
        {"<div title=\"a>b\"><!-- <div> --><div t='>'><b>", "<div title=\"a>b\"><!-- <div> --><div t='>'>"},
        {"<div x\"><div><div>\"", "<div x\"><div>\""},
        // A self-closing HTML element opens all the same; an SVG one does not.
        {"<div/><div/><div/>", "<div/><div/>"},
        {"<svg><path/><path/><path/>", "<svg><path/><path/><path/>"},
        // Raw text holds no tags, and the parser ends a comment early where it does.
        {"<xmp><div><div></xmp><div>", "<xmp><div><div></xmp><div>"},
        {"<div><!--><div><div>", "<div><!--><div>"},
        {"<div></3</div><div><div>", "<div></3</div><div>"},
        // End tags the parser ignores make no room: past a block, out of scope, or the wrong name.
        {"<span><div></span><div><div>", "<span><div></span>"},
        {"<div><object></div><div>", "<div><object></div>"},
        {"<div></div.x><div><div>", "<div></div.x><div>"},
        {"<form><div></form><div>", "<form><div></form>"},
        // The end tag of any heading closes the nearest heading.
        {"<div><h2></h1><div>", "<div><h2></h1><div>"},
        {"<div></div><div></div><div></div><i>", "<div></div><div></div><div></div><i>"},
        {"<div><DIV></div><div></DIV><div><div>", "<div><DIV></div><div></DIV><div>"},
        // An end tag closes all the parser closes with it; one that closes nothing makes no room.
        {"<div><span></div><div><div><div>", "<div><span></div><div><div>"},
        {"<div></span></i><div><div>", "<div></span></i><div>"},
        // A block inside formatting stays open where the formatting closes, and one beside it
        // goes with it.
        {"<b><div></b><div><div>", "<b><div></b><div>"},
        {"<b><span></b><div><div><div>", "<b><span></b><div><div>"},
        // Where a block inside formatting stays open, the parser moves what was above it into a
        // copy of the formatting inside the block, then closes that copy with all it holds,
        // block by block: what follows goes into the last block.
        {"<a href=x><div/><svg></a><div/><div/><div/>", "<a href=x><div/><svg></a><div/><div/>", 3},
        {"<a href=x><div/><div/><svg></a><div/><div/><div/>", "<a href=x><div/><div/><svg></a><div/><div/>", 4},
        // The sanitiser parses a fragment: there an SVG or MathML element of any name nests, and
        // a start tag never ends an svg or a math.
        {"<svg><td><td><td>", "<svg><td>"},
        {"<svg><p><br><li>", "<svg><p>"},
        {"<math><div/><div/><div/>", "<math><div/><div/><div/>"},
        // An end tag is read by the SVG rules where the current element holds HTML too, and a
        // p end tag closes an svg inside the p.
        {"<svg><title></title><div><div>", "<svg><title></title><div>"},
        {"<div/><p><svg></p><div/><div/>", "<div/><p><svg></p><div/>"},
        // The parts of a table open nothing outside one, so they keep no MathML text element open.
        {"<math><mi><td></mi><td><td>", "<math><mi><td></mi><td>"},
        // Names the parser does not know are ordinary elements to it, whose end tags stop at a block.
        {"<my-el><div></dialog><div>", "<my-el><div></dialog>"},
        // "<!-->" in a script leaves the escape it opens at once.
        {"<script><!--><script></script><div><div><div>", "<script><!--><script></script><div><div>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(limit_nesting(c.html, c.limit), c.limited) << c.html;
        EXPECT_EQ(nesting_exceeds(c.html, c.limit), std::string_view(c.html) != c.limited) << c.html;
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
        // A p open around it, which its block closes with all opened inside the p.
        {open + "<p>raw " + repeated("<span>", 6), "<h2>t</h2>", repeated("<span>", 6)},
    };
    for (const Case& c : cases) {
        std::string html = c.before + c.part + c.after;
        const MarkupRange part{c.before.size(), c.before.size() + c.part.size()};
        for (int limit = 1; limit < 30; ++limit) {
            EXPECT_EQ(nesting_exceeds(html, std::span(&part, 1), limit), nesting_exceeds(html, limit)) << html << " " << limit;
            EXPECT_EQ(limited_nesting(html, std::span(&part, 1), limit).value_or(html), limit_nesting(html, limit)) << html << " " << limit;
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

// The depth the HTML parser itself gives to the fragment, as the sanitiser parses it: for each
// node, the elements around it that the limit counts. Copies of formatting the parser made are
// not counted (the formatting bound bounds those), nor HTML elements the limit does not count;
// SVG and MathML elements of any name are. The memory is zeroed as the sanitiser's is: the parser
// reads a field of its own state that it never sets (whether a table closes a p depends on it).
void* zeroed_memory(void*, std::size_t size) { return std::calloc(1, size); }
void free_memory(void*, void* pointer) { std::free(pointer); }

// The depth of the parser's tree of `html`, counted as the nesting limit counts; with `copies`,
// the formatting the parser opens again counts too.
int parsed_depth(const std::string& html, bool copies = false) {
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = zeroed_memory;
    options.deallocator = free_memory;
    options.fragment_context = GUMBO_TAG_DIV;
    options.fragment_namespace = GUMBO_NAMESPACE_HTML;
    GumboOutput* output = gumbo_parse_with_options(&options, html.data(), html.size());
    constexpr unsigned kMadeByParser = GUMBO_INSERTION_BY_PARSER | GUMBO_INSERTION_IMPLIED |
                                       GUMBO_INSERTION_RECONSTRUCTED_FORMATTING_ELEMENT | GUMBO_INSERTION_ADOPTION_AGENCY_CLONED;
    int deepest = 0;
    std::vector<std::pair<const GumboNode*, int>> stack{{output->root, 0}};
    while (!stack.empty()) {
        auto [node, depth] = stack.back();
        stack.pop_back();
        deepest = std::max(deepest, depth);
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE) continue;
        const GumboElement& element = node->v.element;
        std::string name = element.tag == GUMBO_TAG_UNKNOWN ? std::string(element.original_tag.data, element.original_tag.length)
                                                            : gumbo_normalized_tagname(element.tag);
        bool counted = ((node->parse_flags & kMadeByParser) == 0 ||
                        (copies && (node->parse_flags & GUMBO_INSERTION_RECONSTRUCTED_FORMATTING_ELEMENT) != 0)) &&
                       (element.tag_namespace != GUMBO_NAMESPACE_HTML || counts_toward_nesting(name));
        if (counted) ++depth;
        for (unsigned i = 0; i < element.children.length; ++i) stack.push_back({static_cast<const GumboNode*>(element.children.data[i]), depth});
    }
    gumbo_destroy_output(&options, output);
    return deepest;
}

// Tag soup repeated until it would nest far past the limit: what is left nests no deeper than
// the limit in the parser's own reading. Misnested end tags, end tags the parser ignores,
// raw-text elements, comments, bogus markup and SVG or MathML content are where a reading of
// tags alone goes wrong.
TEST(NestingLimit, TagSoupNestsNoDeeperInTheParserThanTheLimit) {
    const std::vector<std::string> pieces = {
        "<div>", "</div>", "<span>", "</span>", "<b>", "</b>", "<i>", "</i>", "<a href=x>", "</a>", "<h1>", "</h1>",
        "<h2>", "</h2>", "<form>", "</form>", "<select>", "</select>", "<table>", "</table>", "<td>", "<tr>",
        "<object>", "</object>", "<xmp>", "</xmp>", "<textarea>", "</textarea>", "<style>", "</style>",
        "<script>", "</script>", "<noscript>", "</noscript>", "<title>", "</title>", "<p>", "</p>", "<li>",
        "<ul>", "</ul>", "<blockquote>", "</blockquote>", "<figure>", "</figure>", "<button>", "</button>",
        "<svg>", "</svg>", "<math>", "</math>", "<my-long-element>", "</my-long-element>", "<my-long-other>",
        "</my-long-other>", "<template>", "</template>", "<marquee>", "</marquee>", "<iframe>", "</iframe>",
        "<div/>", "<span/>", "<!-->", "<!--->", "<!--", "-->", "--!>", "<![CDATA[", "]]>", "<!x>", "</3",
        "<?x", ">", "\"", "'", "=", " title=\"", "x", " ", "\n", "<area>", "<br>", "</br>", "</p>", "</li>",
        "</td>", "<foreignObject>", "</foreignObject>", "<desc>", "<mi>", "</mi>", "<annotation-xml>",
        "<annotation-xml encoding=text/html>", "</annotation-xml>", "<font color=x>", "<font>", "</font>",
        // Table parts, select contents, more formatting, headings, lists and forms.
        "<tbody>", "</tbody>", "<thead>", "</tr>", "<caption>", "</caption>", "<colgroup>", "<col>",
        "</colgroup>", "<th>", "</th>", "<option>", "</option>", "<optgroup>", "</optgroup>", "<input>",
        "<input type=hidden>", "<keygen>", "<dd>", "<dt>", "</dd>", "</dt>", "<dl>", "</dl>", "<ol>", "</ol>",
        "<nobr>", "</nobr>", "<code>", "</code>", "<em>", "</em>", "<s>", "<u>", "<strong>", "</strong>",
        "<applet>", "</applet>", "<h3>", "</h3>", "<h6>", "<pre>", "<listing>", "<address>", "</address>",
        "<main>", "</main>", "<p/>", "<hr>", "<img>", "<image>", "<embed>", "<param>", "<menuitem>",
        "<isindex>", "<plaintext>", "<mtext>", "<mglyph>", "<malignmark>", "<ruby>", "<rt>", "<rp>", "<rb>",
        "<rtc>", "</ruby>", "<noembed>", "<noframes>", "<frameset>", "<body>", "</body>", "<html>", "</html>",
        "<head>", "<br/>", "<math/>", "<svg/>", "<path/>", "<table/>", "&amp;", "\t",
    };
    constexpr int kLimit = 12;
    // Units other seeds found. In the first ones formatting that a later one of its name may have
    // pushed out of the parser's list, or one closed but still listed, was taken for closed by its
    // end tag.
    const std::string found[] = {
        "</font></h2></li></math><tr><tr></button><ul></table></figure><font color=x><font>",
        "<annotation-xml encoding=text/html><span/></iframe><font><iframe><font><template></script></li><div></font>",
        "<span><font color=x><font color=x></h2></div></figure><font></font>",
        "<font></font></h1><noscript> title=\"</p></select><div/><font color=x>",
        // A list item's start tag closes the one before it past a span, and its end tag closes
        // it past a form (and the svg in it); inside a select both are ignored.
        "<span/><li><form><td></p></script></p><svg></li><span>",
        "<select></annotation-xml></li><template><h2></figure></table></li><marquee><li><h2>",
        // Formatting a block closed is opened again before text and inline elements, and holds
        // them; an a start tag closes the one listed before it.
        "</my-long-other><my-long-element><a href=x><svg>",
        "<mi><a href=x><svg></mi><tr>",
        "<td></template><a href=x><template>",
        // A block's start tag closes the p around it; a second form is ignored.
        "</blockquote><annotation-xml></p><p><blockquote>",
        "<marquee><p><my-long-other><font><form>",
        // An svg or a math start tag opens the listed formatting again before it, as other start
        // tags do: what a list item's tag closed is back, and its end tag closes the svg in it.
        "</code><code><dt><svg><div/>",
        "<b></li><dt><math></font></b><div/>",
        "<em><nobr><span/><li><math></nobr></i>",
        "<nobr><dd><dd><svg><div/></nobr><math></math>",
        "<li></font><div/><font></li><math>",
        // A select's cell, and the parts of tables around MathML and templates.
        "<select><td><math><template><td>",
        "<math><table><!---></figure><mi></style><table></my-long-other><br><h2><font color=x>",
        "<math></template><span></p><table><mi></foreignObject></a></style><span></my-long-element></3",
        "<my-long-element></li><svg><tr></annotation-xml><foreignObject><table></template></span><span></math>-->",
        "<!--><select><svg>></span><span/><td><!x><math> title=\"<title></template>",
        "<svg><tr><title><form><table/><isindex></br><table/></math>x</html><input type=hidden>",
        "<embed><html><rb><desc><select><address><dt><font color=x><table><svg></td></annotation-xml>",
        // A marquee's end tag looks for it as far as a table does, past MathML.
        "<div><blockquote></annotation-xml><marquee><marquee><span> title=\"<math><annotation-xml></marquee><![CDATA[",
        "</object><!---><figure>><object></marquee></form></template><annotation-xml> <my-long-other><marquee>",
        // A form's end tag inside a template; main is no special element to the parser; a p end
        // tag with no p opens no formatting again.
        "<my-long-other></form><template></my-long-element></figure><form><li><p></br></object>",
        "<thead><a href=x><h6></3<option></main><main>",
        "<h6><area><p/><ruby> </table></style><b><!---><form></p>",
        "<h2><b> title=\"</form><div/><a href=x><foreignObject></3<template></object></b></p>",
        "<math></button></h1><table> title=\"</h2><br><mi><p><h1></b>",
        "<br><svg><tr></strong><col>&amp;<title><div><![CDATA[<span></svg><table/>",
        // A table closes the p around it.
        "<p><a href=x><span/> title=\"</blockquote><table><svg><my-long-element><my-long-other><td>]]>",
        // A "<" just before a tag left out begins no tag of its own.
        "<<div>span>",
        // Past the third formatting element between a formatting element and its block, the
        // adoption leaves formatting on the parser's stack, and a later one puts a block back
        // inside it.
        "<blockquote><nobr><strong><mi><mtext><image><a href=x>",
        "<dl></marquee><optgroup><a href=x><font color=x><optgroup></mi></h3><body><nobr><span></dd>",
    };
    for (const std::string& unit : found) EXPECT_LE(parsed_depth(limit_nesting(repeated(unit, 400), kLimit)), kLimit) << unit;
    std::mt19937 random(20261220);
    for (int round = 0; round < 3000; ++round) {
        std::string unit;
        int length = 1 + static_cast<int>(random() % 12);
        for (int i = 0; i < length; ++i) unit += pieces[random() % pieces.size()];
        std::string html = repeated(unit, 40);
        int depth = parsed_depth(limit_nesting(html, kLimit));
        ASSERT_LE(depth, kLimit) << unit;
    }
}

// The copies of formatting the parser opens again are left uncounted because its list of
// formatting holds few alike; one that leaves the list while it stays open is bounded by nothing,
// and the tree, copies included, must stay near the limit too.
TEST(NestingLimit, FormattingOpenedAgainNestsNoDeeperThanNearTheLimit) {
    constexpr int kLimit = 12;
    for (const char* unit : {"<b><button>", "<i><rb><button>", "<p><b><button>"}) {
        std::string html = repeated(unit, 400);
        EXPECT_LE(parsed_depth(limit_nesting(html, kLimit), true), 2 * kLimit) << unit;
    }
}

}  // namespace
}  // namespace scriptory
