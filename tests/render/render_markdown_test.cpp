/*
 * Compares the HTML of whole documents with the exact text expected, then checks properties that
 * span several inputs. The table of goldens feeds one parameterised test through preview, which
 * fixes the image mode so that the expected markup depends on the Markdown alone. The later tests
 * compare two renders with each other, look for single attributes, or go below the renderer to
 * parse_document, where they check what text the parser is given and who holds it.
 */
#include "render/render_markdown.hpp"
#include "support/case_text.hpp"

#include <gtest/gtest.h>
#include <ostream>

#include <string>

namespace scriptory {
namespace {

// The name becomes part of the test's name, so it must be unique in the table and made of letters,
// digits and underscores.
struct Golden {
    const char* name;
    std::string markdown;
    std::string html;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Golden's namespace.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const Golden& c, std::ostream* os) {
    *os << c.name;
}

std::string preview(std::string_view markdown) { return render_markdown(markdown, ImageMode::link("/docs", true)); }

class DocumentContractTest : public ::testing::TestWithParam<Golden> {};

TEST_P(DocumentContractTest, RendersTheContractForm) {
    // The comparison is byte for byte, so attribute order and the final newline count. The raw
    // strings in the table close on a line of their own to include that newline.
    EXPECT_EQ(preview(GetParam().markdown), GetParam().html);
}

// Columns in data-sourcepos count UTF-8 bytes, not characters: the Cyrillic heading ends at 23
// because its nine letters take two bytes each, 18, and the marker, spaces and punctuation take 5.
// Repeated anchors are numbered across heading levels, so the third Intro gets u-intro-2 although
// it is an h1. Footnotes are numbered by first reference and not by definition: b is 1 and a is 2,
// and the unreferenced u is left out.
const Golden kGoldens[] = {
    {"Empty", "", ""},
    {"Paragraph", "Hello\n", R"(<p data-sourcepos="1:1-1:5">Hello</p>
)"},
    {"HeadingWithAnchor", "# Привет, мир!\n",
     R"(<h1 id="u-привет-мир" data-sourcepos="1:1-1:23">Привет, мир!<a href="#u-привет-мир" aria-label="Link to heading 'Привет, мир!'" data-heading-content="Привет, мир!" class="anchor" rel="noopener noreferrer"></a></h1>
)"},
    {"RepeatedHeadings", "## Intro\nIntro\n---\n# Intro\n",
     R"(<h2 id="u-intro" data-sourcepos="1:1-1:8">Intro<a href="#u-intro" aria-label="Link to heading 'Intro'" data-heading-content="Intro" class="anchor" rel="noopener noreferrer"></a></h2>
<h2 id="u-intro-1" data-sourcepos="2:1-3:3">Intro<a href="#u-intro-1" aria-label="Link to heading 'Intro'" data-heading-content="Intro" class="anchor" rel="noopener noreferrer"></a></h2>
<h1 id="u-intro-2" data-sourcepos="4:1-4:7">Intro<a href="#u-intro-2" aria-label="Link to heading 'Intro'" data-heading-content="Intro" class="anchor" rel="noopener noreferrer"></a></h1>
)"},
    {"HeadingTextOfInlines", "### A `b` *c* d_e\n",
     R"(<h3 id="u-a-b-c-d_e" data-sourcepos="1:1-1:17">A <code data-sourcepos="1:8-1:8">b</code> <em data-sourcepos="1:11-1:13">c</em> d_e<a href="#u-a-b-c-d_e" aria-label="Link to heading 'A b c d_e'" data-heading-content="A b c d_e" class="anchor" rel="noopener noreferrer"></a></h3>
)"},
    {"ThematicBreak", "***\n", "<hr data-sourcepos=\"1:1-1:3\">\n"},
    {"BlockQuote", "> q\n", R"(<blockquote data-sourcepos="1:1-1:3">
<p data-sourcepos="1:3-1:3">q</p>
</blockquote>
)"},
    {"AlertWithDefaultTitle", "> [!NOTE]\n> text\n", R"(<div class="markdown-alert markdown-alert-note" data-sourcepos="1:1-2:6">
<p class="markdown-alert-title">Примечание</p>
<p data-sourcepos="2:3-2:6">text</p>
</div>
)"},
    {"AlertOwnTitleEqualToDefault", "> [!TIP] Tip\n> y\n", R"(<div class="markdown-alert markdown-alert-tip" data-sourcepos="1:1-2:3">
<p class="markdown-alert-title">Совет</p>
<p data-sourcepos="2:3-2:3">y</p>
</div>
)"},
    {"AlertOwnTitle", "> [!warning] Hint\n> y\n", R"(<div class="markdown-alert markdown-alert-warning" data-sourcepos="1:1-2:3">
<p class="markdown-alert-title">Hint</p>
<p data-sourcepos="2:3-2:3">y</p>
</div>
)"},
    {"AlertInsideList", "- > [!CAUTION]\n  > x\n", R"(<ul data-sourcepos="1:1-2:5">
<li data-sourcepos="1:1-2:5">
<div class="markdown-alert markdown-alert-caution" data-sourcepos="1:3-2:5">
<p class="markdown-alert-title">Осторожно</p>
<p data-sourcepos="2:5-2:5">x</p>
</div>
</li>
</ul>
)"},
    {"NotAnAlertMarker", "> [!NOTICE]\n> x\n", R"(<blockquote data-sourcepos="1:1-2:3">
<p data-sourcepos="1:3-2:3">[!NOTICE]
x</p>
</blockquote>
)"},
    {"RawAlertTitleParagraph", "<p class=\"markdown-alert-title\">Important</p>\n",
     "<p class=\"markdown-alert-title\">Важно</p>\n"},
    {"TightList", "- a\n- b\n", R"(<ul data-sourcepos="1:1-2:3">
<li data-sourcepos="1:1-1:3">a</li>
<li data-sourcepos="2:1-2:3">b</li>
</ul>
)"},
    {"LooseOrderedList", "3. a\n\n4. b\n", R"(<ol data-sourcepos="1:1-3:4" start="3">
<li data-sourcepos="1:1-2:0">
<p data-sourcepos="1:4-1:4">a</p>
</li>
<li data-sourcepos="3:1-3:4">
<p data-sourcepos="3:4-3:4">b</p>
</li>
</ol>
)"},
    {"TaskList", "- [ ] t\n- [x] u\n* plain\n", R"(<ul class="contains-task-list" data-sourcepos="1:1-2:7">
<li class="task-list-item" data-sourcepos="1:1-1:7"><input type="checkbox" class="task-list-item-checkbox" disabled=""> t</li>
<li class="task-list-item" data-sourcepos="2:1-2:7"><input type="checkbox" class="task-list-item-checkbox" checked="" disabled=""> u</li>
</ul>
<ul data-sourcepos="3:1-3:7">
<li data-sourcepos="3:1-3:7">plain</li>
</ul>
)"},
    {"OrderedTaskList", "1. [X] done\n", R"(<ol class="contains-task-list" data-sourcepos="1:1-1:11">
<li class="task-list-item" data-sourcepos="1:1-1:11"><input type="checkbox" class="task-list-item-checkbox" checked="" disabled=""> done</li>
</ol>
)"},
    {"TableWithBodyAndAlignment", "| a | b | c |\n|:-|:-:|-:|\n| 1 | 2 |\n", R"(<table data-sourcepos="1:1-3:9">
<thead>
<tr data-sourcepos="1:1-1:13">
<th data-sourcepos="1:2-1:4" align="left">a</th>
<th data-sourcepos="1:6-1:8" align="center">b</th>
<th data-sourcepos="1:10-1:12" align="right">c</th>
</tr>
</thead>
<tbody>
<tr data-sourcepos="3:1-3:9">
<td data-sourcepos="3:2-3:4" align="left">1</td>
<td data-sourcepos="3:6-3:8" align="center">2</td>
<td data-sourcepos="3:9-3:9" align="right"></td>
</tr>
</tbody>
</table>
)"},
    {"TableWithoutBody", "| a |\n|---|\n", R"(<table data-sourcepos="1:1-2:5">
<thead>
<tr data-sourcepos="1:1-1:5">
<th data-sourcepos="1:2-1:4">a</th>
</tr>
</thead>
</table>
)"},
    {"FootnotesWithRepeatedReferences", "x[^b] y[^a] z[^b]\n\n[^a]: A\n\n[^b]: B\n\n[^u]: unused\n",
     R"(<p data-sourcepos="1:1-1:17">x<sup data-sourcepos="1:2-1:5" class="footnote-ref"><a href="#u-fn-b" id="u-fnref-b" data-footnote-ref="" rel="noopener noreferrer">1</a></sup> y<sup data-sourcepos="1:8-1:11" class="footnote-ref"><a href="#u-fn-a" id="u-fnref-a" data-footnote-ref="" rel="noopener noreferrer">2</a></sup> z<sup data-sourcepos="1:14-1:17" class="footnote-ref"><a href="#u-fn-b" id="u-fnref-b-2" data-footnote-ref="" rel="noopener noreferrer">1</a></sup></p>
<section data-sourcepos="3:7-6:0" class="footnotes" data-footnotes="">
<ol>
<li data-sourcepos="5:7-6:0" id="u-fn-b">
<p data-sourcepos="5:7-5:7">B <a href="#u-fnref-b" class="footnote-backref" data-footnote-backref="" data-footnote-backref-idx="1" aria-label="Back to reference 1" rel="noopener noreferrer">↩</a> <a href="#u-fnref-b-2" class="footnote-backref" data-footnote-backref="" data-footnote-backref-idx="1-2" aria-label="Back to reference 1-2" rel="noopener noreferrer">↩<sup class="footnote-ref">2</sup></a></p>
</li>
<li data-sourcepos="3:7-4:0" id="u-fn-a">
<p data-sourcepos="3:7-3:7">A <a href="#u-fnref-a" class="footnote-backref" data-footnote-backref="" data-footnote-backref-idx="2" aria-label="Back to reference 2" rel="noopener noreferrer">↩</a></p>
</li>
</ol>
</section>
)"},
    {"FencedCodeWithInfo", "```mermaid x\n<a> & b\n```\n", R"(<pre data-sourcepos="1:1-3:3" lang="mermaid"><code>&lt;a&gt; &amp; b
</code></pre>
)"},
    {"CodeWithoutInfo", "    indented\n", R"(<pre data-sourcepos="1:5-1:12"><code>indented
</code></pre>
)"},
    {"MathBlock", "```math\nx<y\n```\n", R"(<pre lang="math" data-sourcepos="1:1-3:3"><code>x&lt;y
</code></pre>
)"},
    {"InlineElements", "*a* **b** ~c~ `d`\n",
     R"(<p data-sourcepos="1:1-1:17"><em data-sourcepos="1:1-1:3">a</em> <strong data-sourcepos="1:5-1:9">b</strong> <del data-sourcepos="1:11-1:13">c</del> <code data-sourcepos="1:16-1:16">d</code></p>
)"},
    {"HardBreaks", "a  \nb\\\nc\nd\n", R"(<p data-sourcepos="1:1-4:1">a<br data-sourcepos="1:2-1:3">
b<br data-sourcepos="2:2-2:2">
c
d</p>
)"},
    {"Links", "[a](#Section) [b](#) [c](/x \"T\") [d](DATA:text/html,x) [e](javascript:x) www.x.com\n",
     R"(<p data-sourcepos="1:1-1:82"><a data-sourcepos="1:1-1:13" href="#u-Section" rel="noopener noreferrer">a</a> <a data-sourcepos="1:15-1:20" href="#" rel="noopener noreferrer">b</a> <a data-sourcepos="1:22-1:32" href="/x" title="T" rel="noopener noreferrer">c</a> <a data-sourcepos="1:34-1:54" rel="noopener noreferrer">d</a> <a data-sourcepos="1:56-1:72" rel="noopener noreferrer">e</a> <a data-sourcepos="1:74-1:82" href="http://www.x.com" rel="noopener noreferrer">www.x.com</a></p>
)"},
    {"AddressLinksInPlace", "x a@b.co and www.e.com, www.e.com\n*a* <https://x.y> b\\\nwww.q.r\n",
     R"(<p data-sourcepos="1:1-3:7">x <a data-sourcepos="1:3-1:8" href="mailto:a@b.co" rel="noopener noreferrer">a@b.co</a> and <a data-sourcepos="1:14-1:22" href="http://www.e.com" rel="noopener noreferrer">www.e.com</a>, <a data-sourcepos="1:25-1:33" href="http://www.e.com" rel="noopener noreferrer">www.e.com</a>
<em data-sourcepos="2:1-2:3">a</em> <a data-sourcepos="2:5-2:17" href="https://x.y" rel="noopener noreferrer">https://x.y</a> b<br data-sourcepos="2:20-2:20">
<a data-sourcepos="3:1-3:7" href="http://www.q.r" rel="noopener noreferrer">www.q.r</a></p>
)"},
    {"DriveImageSource", "![p](C:/pics/a.png)\n",
     R"(<p data-sourcepos="1:1-1:19"><img data-sourcepos="1:1-1:19" src="mdfile://localhost/C:/pics/a.png" alt="p"></p>
)"},
    {"Images", "![a *b*](<img/a b.png> \"T\") ![x](https://e.com/i.png)\n",
     R"(<p data-sourcepos="1:1-1:53"><img data-sourcepos="1:1-1:27" src="mdfile://localhost/docs/img/a%20b.png" alt="a b" title="T"> <img data-sourcepos="1:29-1:53" src="https://e.com/i.png" alt="x"></p>
)"},
    {"RawHtmlCleaned", "<div class=\"foo hl-x anchor\" onclick=\"x\">raw<script>alert(1)</script><!-- c --></div>\n\n<b onclick=\"x\">t</b>\n",
     R"(<div class="hl-x anchor">raw</div>
<p data-sourcepos="3:1-3:20"><b>t</b></p>
)"},
    {"ForcedInputValues", "<input type=\"text\" value=\"v\">\n", "<input type=\"checkbox\" disabled=\"\">\n"},
    {"FrontMatter", "---\ntitle: x\n---\n# T\n",
     R"(<h1 id="u-t" data-sourcepos="4:1-4:3">T<a href="#u-t" aria-label="Link to heading 'T'" data-heading-content="T" class="anchor" rel="noopener noreferrer"></a></h1>
)"},
    {"EmptyHeadingsLinkToTheirIds", "## \n#\n",
     R"(<h2 id="u-" data-sourcepos="1:1-1:3"><a href="#u-" aria-label="Link to heading ''" data-heading-content="" class="anchor" rel="noopener noreferrer"></a></h2>
<h1 id="u--1" data-sourcepos="2:1-2:1"><a href="#u--1" aria-label="Link to heading ''" data-heading-content="" class="anchor" rel="noopener noreferrer"></a></h1>
)"},
    {"BracketsInDestinationsEscaped", "[a](<https://e.com/[1]>) <https://example.com/\\[\\>\n",
     R"(<p data-sourcepos="1:1-1:50"><a data-sourcepos="1:1-1:24" href="https://e.com/%5B1%5D" rel="noopener noreferrer">a</a> <a data-sourcepos="1:26-1:50" href="https://example.com/%5C%5B%5C" rel="noopener noreferrer">https://example.com/\[\</a></p>
)"},
    {"QuotedTaskItems", "> - [ ] x\n> 1. [x] y\n>\n> > * [X] *z*\n",
     R"(<blockquote data-sourcepos="1:1-4:13">
<ul class="contains-task-list" data-sourcepos="1:3-1:9">
<li class="task-list-item" data-sourcepos="1:3-1:9"><input type="checkbox" class="task-list-item-checkbox" disabled=""> x</li>
</ul>
<ol class="contains-task-list" data-sourcepos="2:3-3:1">
<li class="task-list-item" data-sourcepos="2:3-3:1"><input type="checkbox" class="task-list-item-checkbox" checked="" disabled=""> y</li>
</ol>
<blockquote data-sourcepos="4:3-4:13">
<ul class="contains-task-list" data-sourcepos="4:5-4:13">
<li class="task-list-item" data-sourcepos="4:5-4:13"><input type="checkbox" class="task-list-item-checkbox" checked="" disabled=""> <em data-sourcepos="4:11-4:13">z</em></li>
</ul>
</blockquote>
</blockquote>
)"},
    {"FrontMatterWithoutEnd", "---\nno end\n", R"(<hr data-sourcepos="1:1-1:3">
<p data-sourcepos="2:1-2:6">no end</p>
)"},
};

// Without the name function the cases would be numbered by index, and adding one in the middle
// would rename those after it.
INSTANTIATE_TEST_SUITE_P(Goldens, DocumentContractTest, ::testing::ValuesIn(kGoldens),
                         [](const auto& instance) { return std::string(instance.param.name); });

// Inside a block quote a task item renders as it does outside one.
TEST(RenderMarkdown, QuotedTaskItemsMatchTopLevelOnes) {
    // Quoting moves the columns, so the two renders can be compared only once the positions are
    // gone.
    auto without_positions = [](std::string html) {
        for (std::size_t at; (at = html.find(" data-sourcepos=\"")) != std::string::npos;) {
            // The searched text is 17 characters long, so the search for the closing quote starts
            // at the value; starting earlier would stop at the opening quote and leave the value
            // behind. For the value 1:1-1:3 the closing quote is at at + 24 and 25 characters go.
            // Each pass removes one attribute, which is what ends the loop.
            html.erase(at, html.find('"', at + 17) + 1 - at);
        }
        return html;
    };
    // Besides plain items these cover ordered, nested, loose and empty ones, a tab after the box,
    // and two that only look like tasks, which must stay ordinary items in the quote too.
    for (const char* list : {"- [ ] a\n- [x] b *c*\n", "1. [X]   spaced `code`\n", "- [ ]\tt\n  - [ ] nested\n",
                             "- [ ] x\n\n- [x] loose\n", "- [x]\n", "- [ ] \n", "- [ ]x not a task\n", "- [y] neither\n"}) {
        std::string quoted = "> ";
        // Each newline but the last is followed by a new quote marker; at the last one c[1] is the
        // terminating zero. Thus "- [ ] x\n\n- [x] loose\n" becomes "> - [ ] x\n> \n> - [x]
        // loose\n", where the marked blank line keeps both items in one quote.
        for (const char* c = list; *c; ++c) quoted += *c == '\n' && c[1] ? "\n> " : std::string(1, *c);
        std::string inside = without_positions(preview(quoted));
        // The quote should add nothing but its own tags around the list's markup.
        std::string expected = "<blockquote>\n" + without_positions(preview(list)) + "</blockquote>\n";
        EXPECT_EQ(inside, expected) << quoted;
    }
}

TEST(RenderMarkdown, InlineLinesFollowBackslashBreaksAndLinkDefinitions) {
    // The parser alone would place "c" and the second link on the lines before them.
    std::string html = preview("[r]: /u\n[r] x\\\n*c*\n");
    EXPECT_NE(html.find("<a data-sourcepos=\"2:1-"), std::string::npos) << html;
    EXPECT_NE(html.find("<em data-sourcepos=\"3:"), std::string::npos) << html;
}

TEST(RenderMarkdown, CodeLanguageIsTheWholeFirstWordAndHighlightsByItsToken) {
    std::string html = preview("```python,linenos x\ndef f(): pass\n```\n");
    // lang keeps everything up to the first space, so ",linenos" stays and "x" goes. The span
    // right at the start of the code shows that it was highlighted despite the suffix. Only the
    // class prefix is checked, which leaves the highlighter free to choose the class.
    EXPECT_TRUE(html.starts_with("<pre data-sourcepos=\"1:1-3:3\" lang=\"python,linenos\"><code><span class=\"hl-")) << html;
}

TEST(RenderMarkdown, InvalidUtf8IsReplacedNotPassedOn) {
    std::string html = preview(std::string("a\xFF\xFE b\n", 6));
    // Each bad byte gets its own replacement character of three bytes. The end column counts the
    // mended text: 1 + 3 + 3 + 1 + 1 = 9, where the given line has 5 bytes.
    EXPECT_EQ(html, "<p data-sourcepos=\"1:1-1:9\">a\xEF\xBF\xBD\xEF\xBF\xBD b</p>\n");
}

// A caret written as a character reference right after a bracket made the parser read a
// footnote label out of freed memory: the text after it came out lost or garbled. Such a text is
// read without footnotes, and the bracket stays plain text; other texts keep their footnotes.
TEST(RenderMarkdown, CaretReferenceAfterBracketStaysPlainText) {
    // The same character in decimal, in hexadecimal of either case, with leading zeros, and by
    // name.
    for (const char* caret : {"&#94;", "&#x5e;", "&#X005E;", "&Hat;"}) {
        std::string text = std::string("x [") + caret + "m] z and more text after it\n\n[^m]: note\n";
        // Columns are 1-based, so the index of the first newline is also the last column of the
        // first line. It counts the reference as written: with &#94; the line ends at 35, although
        // the output shows a single caret. Nothing follows the paragraph, because without
        // footnotes the last line reads as a link definition, which has no output; its label does
        // not match the bracket, since labels are compared before references are decoded.
        EXPECT_EQ(preview(text), "<p data-sourcepos=\"1:1-1:" + std::to_string(text.find('\n')) +
                                     "\">x [^m] z and more text after it</p>\n") << text;
    }
    // References for other characters, unfinished ones, and a caret reference not after a bracket.
    std::string html = preview("x [&#95;m] [&#9;] [&Hat] [&#x5E] [&#945;] &#94; y [^m]\n\n[^m]: note\n");
    EXPECT_NE(html.find("class=\"footnote-ref\""), std::string::npos) << html;
}

TEST(RenderMarkdown, ByteOrderMarkBeforeFrontMatter) {
    // Front matter counts only at the very start of a text, so the mark must not hide it. The
    // document holds nothing else, hence the empty output.
    EXPECT_EQ(preview("\xEF\xBB\xBF---\na: b\n---\n"), "");
}

// A large document is parsed without a copy of its text; one that needs mending is copied,
// and the caller's text never changes.
TEST(ParseDocument, CopiesTheTextOnlyToMendIt) {
    // The dashes inside a line and the bracket that names no alert resemble what gets blanked but
    // need no change.
    const std::string plain = "# T\n\ntext ---\n\n> quote [!x]\n";
    // Equal addresses mean that the document views the caller's string, which therefore has to
    // outlive it.
    EXPECT_EQ(parse_document(plain).source.text().data(), plain.data());
    struct Case {
        std::string text, parsed;
    };
    // Texts with a NUL are given a length, because the constructor from a plain literal would stop
    // at it. The literal before "b\n" is split since b is a hex digit and would extend the escape
    // \xBD. Front matter and alert markers are replaced by as many spaces with the newlines kept,
    // so later lines and columns stay where they were. In the fourth case the NUL first grows to
    // three bytes, so its line of "k: " plus one becomes 3 + 3 = 6 spaces.
    const Case mended[] = {
        {std::string("a\0b\n", 4), "a\xEF\xBF\xBD" "b\n"},
        {"a\xFF\n", "a\xEF\xBF\xBD\n"},
        // Mended twice: broken UTF-8 first, then NUL.
        {std::string("a\0\xFF---\n", 7), "a\xEF\xBF\xBD\xEF\xBF\xBD---\n"},
        {std::string("---\nk: \0\n---\n> [!TIP]\n> t\n", 26), "   \n      \n   \n> " + std::string(6, ' ') + "\n> t\n"},
        {"---\nk: v\n---\nx\n", "   \n    \n   \nx\n"},
        {"> [!NOTE]\n> n\n", "> " + std::string(7, ' ') + "\n> n\n"},
    };
    for (const Case& c : mended) {
        // Kept apart so that a change made in place to the given text would be seen.
        const std::string before = c.text;
        ParsedDocument document = parse_document(c.text);
        EXPECT_NE(document.source.text().data(), c.text.data());
        EXPECT_EQ(document.source.text(), c.parsed);
        EXPECT_EQ(c.text, before);
        // A short std::string may store its characters inside the object, so a move can put them
        // at another address. A view carried over unchanged would then point into the old
        // document.
        ParsedDocument moved = std::move(document);
        EXPECT_EQ(moved.source.text(), c.parsed) << "a moved document still views its copy";
    }
}

}  // namespace
}  // namespace scriptory
