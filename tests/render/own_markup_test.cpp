/*
 * Checks that reading the renderer's own markup directly gives the same bytes as sending all of it
 * through the HTML parser and sanitiser. The whole-document tests turn Markdown into a WrittenHtml
 * with parse_document and write_document, then compare sanitize_written_html with
 * through_the_parser for several image modes. The later tests hand short markup straight to the
 * readers beneath. Those append to a string the caller owns; where they cannot vouch for the input
 * they return false or 0 and must leave the string as it was, so another path can still handle it.
 */
#include "render/own_markup.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "render/nesting_limit.hpp"
#include "render/render_markdown.hpp"
#include "render/sanitizer.hpp"

namespace scriptory {
namespace {

namespace fs = std::filesystem;

// The HTML parser over the whole fragment: what reading our own blocks directly must equal.
std::string through_the_parser(const WrittenHtml& written, const ImageMode& mode) {
    // Nesting is limited before sanitising, so the expected text also reflects tags dropped for
    // depth, and the direct reading has to agree on those as well.
    return sanitize_html(limit_nesting(written.html), mode);
}

// Reads every .md file and every spec.txt below node_modules into memory. A directory that cannot
// be opened yields the end iterator and so an empty list, not an exception; the caller has to
// check the count.
std::vector<std::string> node_modules_markdown() {
    std::vector<std::string> docs;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(fs::path(SCRIPTORY_SOURCE_DIR) / "node_modules", error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (error) break;
        std::string name = it->path().filename().string();
        // The extension is compared case-sensitively, so README.MD is passed over; spec.txt is
        // taken by its whole name.
        if (it->path().extension() != ".md" && name != "spec.txt") continue;
        // Binary mode keeps carriage returns as they are in the file, since line endings are part
        // of what the two readings must agree on.
        std::ifstream in(it->path(), std::ios::binary);
        docs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return docs;
}

TEST(OwnMarkup, GivesTheParsersOutputByteForByteOverRealDocuments) {
    std::vector<std::string> docs = node_modules_markdown();
    // Without this the loops below would pass on an empty list having compared nothing. ASSERT
    // ends the test here, and at least 21 documents are needed.
    ASSERT_GT(docs.size(), 20u) << "the page's npm packages are installed by scripts/setup.sh";
    std::size_t differing = 0;
    for (const auto& mode : {ImageMode::link("/docs", false), ImageMode::embed(std::nullopt)}) {
        for (const auto& doc : docs) {
            WrittenHtml written = write_document(parse_document(doc));
            // Both results come from the same WrittenHtml, so a difference points at the
            // sanitising path and not at the Markdown parser or the writer.
            std::string fast = sanitize_written_html(written, mode), full = through_the_parser(written, mode);
            if (fast != full) {
                ++differing;
                // The four-iterator form stops at the end of the shorter string, so output that is
                // merely cut short is reported at its own length instead of being read past its
                // end.
                auto at = std::mismatch(fast.begin(), fast.end(), full.begin(), full.end()).first - fast.begin();
                // Prints up to 200 bytes of each side, starting 80 before the difference: at 100
                // the excerpt starts at 20, and at 50 it starts at 0. The failure is not fatal, so
                // the remaining documents are still compared.
                ADD_FAILURE() << "differs at " << at << ":\n" << fast.substr(at > 80 ? at - 80 : 0, 200) << "\n---\n"
                              << full.substr(at > 80 ? at - 80 : 0, 200);
            }
        }
    }
    // Counts pairs of document and mode, so one document that differs in both modes adds two.
    EXPECT_EQ(differing, 0u);
}

TEST(OwnMarkup, GivesTheParsersOutputForStraysAndEdges) {
    // Many of these leave an element, comment or quoted value open at a blank line, where one
    // Markdown block ends and the next begins. A reader working block by block goes wrong there if
    // it forgets what the earlier block left open.
    const char* const cases[] = {
        "[link with a note[^1] inside](https://e.com)\n\n[^1]: n\n",
        "<div>\nunclosed raw block\n\n# heading after it\n",
        "<b>open inline\n\nnext *paragraph*\n",
        "<!-- unclosed comment\n\n# gone\n",
        "<table><tr><td>raw\n\n| a |\n|---|\n| b |\n",
        "<script>\n\n**swallowed**\n",
        "<p>raw <em>ok</em></p>\n\n- list\n",
        "text<br>raw\n\n> quote\n",
        "<details>\n<summary>s</summary>\n\n*inside*\n\n</details>\n\nafter\n",
        "| a |\n|---|\n| `x` \\| y |\n",
        "a\u00a0b &amp; &quot;q&quot; <https://e.com/?a=1&b=2> \"t\"\n",
        "```\n<pre>\n\n</pre>\n```\n",
        "> [!NOTE]\n> <p class=\"markdown-alert-title\">Note</p>\n",
        "\n\n",
        "<p align=\"center\">\n<img src=\"https://e.com/b.svg\">\n\n# Title\n\ntext\n\n<p align=right>\n\n- x\n",
        "<div>\n\n*a*\n\n</div>\n\n<p>x\n\n- y\n\n<div>\n\n> q\n",
        "<p><a href=\"https://e.com\">link\n\nnext *one*\n\n<a href=\"#x\">z</a>\n\nlast\n",
        "<form>\n\n<div>\n\n</form>\n\n<form>\n\npara\n\n</div>\n\nafter\n",
        "<table><tr><td>\n\n*x*\n\n</td></tr></table>\n\nafter\n",
        "<template>\n\n*t*\n\n</template>\n\n<textarea>\n\n*not md*\n\n</textarea>\n\nend\n",
        "<p>open <b>bold\n\nnext\n\n</b>\n\n<p>x</p>\n\ny\n",
        "<a name=\"x\" />\n\n# Heading\n\ntext\n\n<a name=\"y\"/>\n\n## Next *one*\n\n<a id=z>\n\n- item\n",
        "<i>open\n\n*a*\n\n<p><b>x</p>\n\n`c`\n\n</i>\n\nz\n",
        "<!-- YAML\nadded: v1\n-->\n\n<!-- a --> <!-- b -->\n\ntext\n\n<!-- c --!> d -->\n\n<!--> e\n\n<!---> f\n\n<!-- g --->\n",
        "<!-- x -->\t<b>y</b>\n\n<!-- open\n\n*z*\n",
        // A tag, or a quoted value holding '>', that runs on past the next block.
        "<ol>\n\nt\n<p\n\nt",
        "<p align=center>\n\n# T\n\n<div align=\"c\n>x\n\n*y*\n\n</div>\n\nz\n",
        // A raw block that ends inside a value, before the last block of a growing window.
        "<template>x\n\nt\n<div \x9d=\"\n\n<i>\n\n<\n",
        // Blocks the writer settles: quotes, U+00A0 and references in text, titles, headings and code.
        "# \"Q\" \u00a0&amp; <x>\n\n\"a\"\u00a0b &copy; &#x80; \\<c\\>\n\n`\"c\"\u00a0`\n\n```\n\"q\" \u00a0<p>\n```\n",
        "[a \"b\"](https://e.com \"t \\\"u\\\" \u00a0\") ![i \"j\"\u00a0](x.png \"k\") ![r](https://e.com/r.png)\n",
        "[j](javascript:alert(1)) [d](data:text/html,x) [h](#) [s](<#a b>) [e]()\n\n#\n\n# \u00a0\n",
        "```\u00a0x\ny\n```\n\n```c\u00a0\nint\n```\n\n$$\n\"m\"\n$$\n\n```math\n\"m\" \u00a0\n```\n",
        "a[^1] b[^x y]\n\n[^1]: \"n\"\u00a0\n[^x y]: ```\n    c\n    ```\n\n> [!TIP]\n> \"t\"\n\n- [ ] \"u\"\n- [x] v\n",
        "text\rwith\r\ncarriage returns\x01 and \x7f controls\n\n# h\x0c\n",
        "| \"a\" | b\u00a0|\n|:-|-:|\n| [c](#d) | ![e](f.png) |\n",
    };
    for (const char* doc : cases) {
        WrittenHtml written = write_document(parse_document(doc));
        for (const auto& mode : {ImageMode::link("/d", true), ImageMode::link("/d", false), ImageMode::embed(std::nullopt)}) {
            EXPECT_EQ(sanitize_written_html(written, mode), through_the_parser(written, mode)) << doc;
        }
    }
}

// Blocks without raw HTML are written in their sanitised form already, so the sanitiser only
// reads the tags it rewrites; those the parser would restructure are left to it.
TEST(OwnMarkup, SettlesOnlyBlocksThatReadAsWritten) {
    struct Case {
        const char* doc;
        std::vector<bool> settled;  // per top-level block
    };
    // The last case has two notes but only one flag for them: all footnotes form one top-level
    // block, so the raw HTML in the second note unsettles the first as well. In the second case
    // the raw markup affects its own blocks only, and the paragraph after them is settled again.
    const Case cases[] = {
        {"# T \"q\"\n\ntext\u00a0[l](#x) ![i](p.png)\n\n- a\n- [ ] b\n\n```js\nlet a = \"b\";\n```\n", {true, true, true, true}},
        {"a <b>x</b>\n\n<div>\nraw\n</div>\n\nafter\n", {false, false, true}},
        {"[link with a note[^1] inside](https://e.com)\n\n[^1]: n\n", {false, true}},
        {"> [!NOTE]\n> n\n\n```\nplain\n```\n", {false, true}},
        {"x[^a] y[^b]\n\n[^a]: one\n[^b]: <b>two</b>\n", {true, false}},
    };
    for (const Case& c : cases) {
        WrittenHtml written = write_document(parse_document(c.doc));
        std::vector<bool> settled;
        for (const HtmlSegment& segment : written.segments) settled.push_back(segment.settled);
        // Comparing whole vectors also checks how many segments were written, not just their
        // flags.
        EXPECT_EQ(settled, c.settled) << c.doc;
    }
}

TEST(OwnMarkup, RefusesMarkupThatTheParserWouldRestructure) {
    ImageMode mode = ImageMode::link("/d", true);
    // Each input is one whose parsed form differs from its text or that the reader does not take
    // on. A second a start tag closes the first, a div closes the p, a table gains a tbody, and
    // the newline right after pre is dropped.
    for (const char* html : {"<a href=\"#x\">a<a href=\"#y\">b</a></a>", "<p>a<div>b</div></p>", "<em>a</strong>",
                             "<table><tr><td>x</td></tr></table>", "<pre>\nx</pre>",
                             "<p>&copy;</p>", "<p title=x>y</p>", "<script>x</script>", "<p>open"}) {
        std::string out = "kept";
        EXPECT_FALSE(append_own_markup(out, html, mode)) << html;
        EXPECT_EQ(out, "kept");
    }
    std::string out;
    // The accepted form may still change in spelling: a quote reference in text comes out as a
    // plain quote, while the ampersand stays a reference. The br needs no end tag to count as
    // balanced.
    EXPECT_TRUE(append_own_markup(out, "<p data-sourcepos=\"1:1-1:3\">a &amp; &quot;b&quot;<br></p>\n", mode));
    EXPECT_EQ(out, "<p data-sourcepos=\"1:1-1:3\">a &amp; \"b\"<br></p>\n");
}

TEST(OwnMarkup, CopiesSettledMarkupAndRewritesOnlyItsUnsettledParts) {
    ImageMode mode = ImageMode::link("/d", true);
    const std::string html = "<p data-sourcepos=\"1:1-1:9\">\"q\" &amp; <a href=\"#x\">l</a></p>\n<pre><code>&quot;c&quot;</code></pre>\n";
    auto offset = [&](std::size_t at) { return static_cast<std::uint32_t>(at); };
    std::size_t tag = html.find("<a"), code = html.find("&quot;c");
    // Parts are half-open byte ranges into html, given in ascending order. Here they are 38 to 51
    // for the link's start tag, with the flag false, and 72 to 85 for the text inside the code
    // element, with the flag true.
    const UnsettledPart parts[] = {{offset(tag), offset(html.find('>', tag) + 1), false},
                                   {offset(code), offset(html.find("</code>")), true}};
    std::string out = "kept";
    ASSERT_TRUE(append_settled_markup(out, html, parts, mode));
    // Outside the two parts the bytes are copied as they stand. The link's fragment gains the u-
    // prefix and a rel attribute, and the code text has its quote references turned into plain
    // quotes.
    EXPECT_EQ(out, "kept<p data-sourcepos=\"1:1-1:9\">\"q\" &amp; <a href=\"#u-x\" rel=\"noopener noreferrer\">l</a></p>\n"
                   "<pre><code>\"c\"</code></pre>\n");
    // Text the parser or the sanitiser would change is left to them.
    for (const char* stray : {"a\xC2\xA0" "b", "a\x01" "b", "a\rb", "a\xC2\x85", "a\xEF\xBF\xBE", "a\xFF"}) {
        // A parser turns a carriage return into a line feed, for instance, and 0xFF cannot occur
        // in UTF-8, so a plain copy would differ from the full reading. No unsettled parts are
        // passed, so the refusal has to come from checking the text that would be copied.
        std::string kept = "kept";
        EXPECT_FALSE(append_settled_markup(kept, "<p>" + std::string(stray) + "</p>", {}, mode)) << stray;
        EXPECT_EQ(kept, "kept");
    }
}

// What the highlighter writes inside a code element, and strays from it: what the reader gives
// is what the parser and the sanitiser make of the same markup, or it gives nothing.
TEST(OwnMarkup, ReadsCodeMarkupAsTheParserDoes) {
    ImageMode mode = ImageMode::link("/d", true);
    auto through_parser = [&](std::string_view inside) {
        std::string clean = sanitize_html("<pre><code>" + std::string(inside) + "</code></pre>", mode);
        // Cuts off the wrapper added above: 11 bytes of opening tags and 13 of closing tags. This
        // holds only while the sanitiser returns both pairs unchanged; anything shorter would make
        // the unsigned length wrap round.
        return clean.substr(11, clean.size() - 11 - 13);
    };
    struct Case {
        const char* html;
        bool read;
    };
    // Being readable is not the same as being kept: the b and div elements are accepted, and what
    // becomes of them is settled by comparison with the parser. An unclosed span is refused even
    // though a parser would close it at the end.
    const Case cases[] = {
        {"<span class=\"hl-keyword\">let</span> a = <span class=\"hl-string\">&quot;b &amp; c&quot;</span>;\n", true},
        {"<span class=\"hl-a\"><span class=\"hl-b\">x</span>&lt;<span class=\"hl-a\">y</span></span>", true},
        {"<span class=\"hl-a hl-b\">x</span><span class=\"hl-a\">\xC2\xA0</span>", true},
        {"<span>x</span><span class=\"hl-a\" title=\"t\">y</span>", true},
        {"<span class=\"other hl-a\">x</span><span class=\"HL-a\">y</span>", true},
        {"plain &lt;text&gt;", true},
        {"", true},
        {"<span class=\"hl-a\">open", false},
        {"x</span>", false},
        {"<span class=\"hl-a\">x</span >", false},
        {"<b>x</b><span class=\"hl-a\">y</span>", true},
        {"a &copy; b", false},
        {"<div>x</div>", true},
    };
    for (const Case& c : cases) {
        std::string out = "kept";
        bool read = append_own_code_markup(out, c.html);
        EXPECT_EQ(read, c.read) << c.html;
        // Tests the actual result, not the expected one, so markup accepted by mistake is still
        // compared with the parser's output.
        if (read) EXPECT_EQ(out, "kept" + through_parser(c.html)) << c.html;
        else EXPECT_EQ(out, "kept") << c.html;
    }
}

// Each piece is followed by the first tag of the block after it, as the renderer hands it over.
TEST(LeadingPart, CutsOnlyWhereTheRestStartsAfresh) {
    ImageMode mode = ImageMode::link("/d", true);
    constexpr std::string_view kNext = "<p data-sourcepos=\"9:1-9:1\">";
    struct Case {
        const char* piece;
        const char* clean;
    };
    // Unlike the readers above, this one may take markup the parser repairs, such as a table
    // without tbody and tr. What counts is whether anything from the piece reaches past the cut.
    const Case accepted[] = {
        {"<p>a <b onclick=x>b</b><br></p>\n<!-- c -->\n", "<p>a <b>b</b><br></p>\n\n"},
        // Closed by the paragraph that follows, as the end of the input would close it.
        {"<p align=\"center\">\n<img src=\"https://e.com/b.svg\">\n", "<p align=\"center\">\n<img src=\"https://e.com/b.svg\">\n</p>"},
        {"<table><td>x</td></table>\n", "<table><tbody><tr><td>x</td></tr></tbody></table>\n"},
        {"<meta charset=x>\n", "\n"},
    };
    for (const Case& c : accepted) {
        std::string html = std::string(c.piece) + std::string(kNext);
        std::size_t cuts[] = {std::string_view(c.piece).size()};
        std::string out;
        EXPECT_EQ(append_leading_part(out, html, cuts, mode), cuts[0]) << c.piece;
        EXPECT_EQ(out, c.clean);
    }
    // Each piece would affect the paragraph after it or ends in a state the reader does not
    // accept. An open div would contain that paragraph, an unclosed b would be opened again inside
    // it, and an open comment or quoted value would swallow its tag.
    for (const char* piece : {"<div>open\n", "<p>a<b>b</p>\n", "<!-- open\n", "<div title=\"x\n", "</span>\n",
                              "<script>x\n", "<ul><li>open\n", "<form><div>f</div>\n</div>\n"}) {
        std::string html = std::string(piece) + std::string(kNext);
        std::size_t cuts[] = {std::string_view(piece).size()};
        std::string kept = "kept";
        // Zero means no cut was usable, so nothing has been consumed and the whole input is still
        // to be read.
        EXPECT_EQ(append_leading_part(kept, html, cuts, mode), 0u) << piece;
        EXPECT_EQ(kept, "kept");
    }
}

// An anchor written as "<a name=x />" stays open until the next link closes it; after that
// link nothing is left behind.
TEST(LeadingPart, CutsAfterTheLinkThatClosesAnOpenAnchor) {
    ImageMode mode = ImageMode::link("/d", true);
    // HTML ignores the slash on an a element, so the heading starts inside the open anchor. The
    // second a start tag closes that one, and its own end tag then leaves none open.
    std::string prefix = "<a name=\"x\" />\n<h1 id=\"t\">T<a href=\"#t\"></a></h1>\n";
    std::string html = prefix + "<p data-sourcepos=\"3:1-3:1\">";
    std::size_t cuts[] = {16, prefix.size()};
    std::string out;
    EXPECT_EQ(append_leading_part(out, html, cuts, mode), prefix.size());
    // Compared with sanitising the prefix by itself, which is what standing alone means: the
    // paragraph tag after the cut must not have influenced the output.
    EXPECT_EQ(out, sanitize_html(prefix, mode));
}

// The longest part that stands alone is taken; what follows it starts afresh.
TEST(LeadingPart, TakesTheLastCutThatStandsAlone) {
    ImageMode mode = ImageMode::link("/d", true);
    std::string html = "<i>a</i>\n<div>b\n</div>\n<div>open\n<p>";
    // The cuts fall after the i element, after the closed div and after the open one. Cut 33 would
    // leave a div around the coming p, so the answer falls back to 23, not to the earlier 9, which
    // would also stand alone.
    std::size_t cuts[] = {9, 23, 33};
    std::string out;
    EXPECT_EQ(append_leading_part(out, html, cuts, mode), 23u);
    EXPECT_EQ(out, "<i>a</i>\n<div>b\n</div>\n");
}

}  // namespace
}  // namespace scriptory
