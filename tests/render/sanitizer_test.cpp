/*
 * Tests the HTML sanitiser in two ways: by re-parsing its output and looking for leftovers, and by
 * comparing it with exact expected text. Hostile snippets go through the whole Markdown rendering,
 * then the Gumbo parser builds a tree from the result, and a walk over that tree reports what the
 * allow lists don't name. A further test feeds that walk raw, uncleaned HTML, so that an empty
 * report is known to mean something. The exact cases skip Markdown and call the sanitiser
 * directly, pinning down what is kept, rewritten, added or dropped.
 */
#include "render/sanitizer.hpp"

#include <gtest/gtest.h>
#include <gumbo.h>
#include <ostream>

#include <string>
#include <vector>

#include "render/html_policy.hpp"
#include "render/render_markdown.hpp"
#include "render/url_check.hpp"
#include "support/case_text.hpp"

namespace scriptory {
namespace {

// Works byte by byte. The cast to unsigned char is needed because tolower is undefined for
// negative values, which the bytes of non-ASCII text are where char is signed.
std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Everything in the HTML, as a browser would build it, that the allow lists do not name.
std::vector<std::string> violations(const std::string& html) {
    std::vector<std::string> found;
    GumboOptions options = kGumboDefaultOptions;
    // Parses as if the text were set inside a div, the way a page would insert a fragment, so the
    // parser doesn't add a head and body around it that would then be reported as elements.
    options.fragment_context = GUMBO_TAG_DIV;
    GumboOutput* output = gumbo_parse_with_options(&options, html.data(), html.size());
    // An explicit stack replaces recursion, so deep nesting can't exhaust the call stack. The last
    // child is popped first, so findings from sibling nodes come out in reverse document order.
    std::vector<const GumboNode*> pending{output->root};
    while (!pending.empty()) {
        const GumboNode* node = pending.back();
        pending.pop_back();
        if (node->type == GUMBO_NODE_COMMENT) found.push_back("comment");
        if (node->type == GUMBO_NODE_TEMPLATE) found.push_back("template");
        // The node's data is a union, and v.element below may be read only for element nodes.
        // Templates stop here too: their content isn't walked, but the one finding already makes
        // the list non-empty.
        if (node->type != GUMBO_NODE_ELEMENT) continue;
        const GumboElement& element = node->v.element;
        std::string name;
        if (element.tag == GUMBO_TAG_UNKNOWN) {
            // Gumbo has no normalised name for a tag it doesn't know, so the name is cut out of
            // the source text. The call narrows this copy of the piece from the whole tag, such as
            // "<Foo a=1>", to "Foo", leaving the node as it was. The piece points into html, which
            // must outlive the tree.
            GumboStringPiece piece = element.original_tag;
            gumbo_tag_from_original_text(&piece);
            name = lower(std::string(piece.data, piece.length));
        } else {
            name = gumbo_normalized_tagname(element.tag);
        }
        // The root is an html element that the parser makes for the fragment itself, not something
        // in the input, so neither its name nor its attributes count.
        if (node != output->root) {
            // One element can give two findings, this one first: an svg is foreign and may be
            // missing from the allow list as well.
            if (element.tag_namespace != GUMBO_NAMESPACE_HTML) found.push_back("foreign " + name);
            if (!is_allowed_element(name)) found.push_back("element " + name);
        }
        for (unsigned i = 0; i < element.attributes.length; ++i) {
            const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
            std::string attribute_name = attribute->name;
            if (node == output->root) continue;
            // rel is let through whatever the lists say, because the sanitiser writes it on links
            // itself, as the expected outputs further down show.
            if (!is_allowed_attribute(name, attribute_name) && attribute_name != "rel")
                found.push_back(name + " " + attribute_name);
            // The scheme is compared in the form a browser would read, in lower case. Gumbo has
            // already decoded entities, so "java&#x09;script:x" arrives with a real tab and must
            // still match "javascript:". The finding reports the decoded value, not this form.
            std::string url = lower(browser_url_form(attribute->value));
            if ((attribute_name == "href" || attribute_name == "src") &&
                (url.starts_with("javascript:") || url.starts_with("vbscript:")))
                found.push_back(name + " " + attribute_name + "=" + attribute->value);
            // Only links are held to this; a data URL as an image source is not a finding.
            if (attribute_name == "href" && url.starts_with("data:")) found.push_back("data link");
        }
        for (unsigned i = 0; i < element.children.length; ++i) pending.push_back(static_cast<const GumboNode*>(element.children.data[i]));
    }
    // Frees the whole tree. The findings are strings of their own, so they stay valid.
    gumbo_destroy_output(&options, output);
    return found;
}

// Each entry is rendered as a Markdown document of its own, which is why some use Markdown link
// and image syntax instead of tags.
const char* const kHostile[] = {
    "<script>alert(1)</script>",
    "<SCRIPT SRC=//evil/x.js></SCRIPT>",
    "<style>body{display:none}</style>",
    "<img src=x onerror=alert(1)>",
    "<b onclick=\"alert(1)\" style=\"color:red\">x</b>",
    "<a href=\"javascript:alert(1)\">x</a>",
    "<a href=\"java&#x73;cript:alert(1)\">x</a>",
    "<a href=\"jav&#x09;ascript:alert(1)\">x</a>",
    "<a href=\"  JaVaScRiPt:alert(1)\">x</a>",
    "<a href=\"&#x01;javascript:alert(1)\">x</a>",
    "<a href=\"java\nscript:alert(1)\">x</a>",
    "<a href=\"vbscript:x\">x</a>",
    "<a href=\"data:text/html,<script>alert(1)</script>\">x</a>",
    "<a href=\" data:text/html,x\">x</a>",
    "[x](javascript:alert(1)) [y](<data:text/html,x>) [z](JAVASCRIPT:x)",
    "![x](javascript:alert(1))",
    "<svg><script>alert(1)</script><a href=\"javascript:x\"><text>t</text></a></svg>",
    "<svg onload=alert(1)><style>*{}</style><foreignObject><div onclick=x>y</div></foreignObject></svg>",
    "<math><mtext><script>alert(1)</script></mtext><mi xlink:href=\"javascript:x\">i</mi></math>",
    "<template><img src=x onerror=alert(1)></template>",
    "<noscript><img src=x onerror=alert(1)></noscript>",
    "<noscript><p title=\"</noscript><img src=x onerror=alert(1)>\">",
    "<iframe src=\"javascript:alert(1)\"></iframe><iframe srcdoc=\"<script>alert(1)</script>\">",
    "<form action=\"javascript:x\"><input type=\"submit\" formaction=\"javascript:x\" value=\"go\"><button>b</button></form>",
    "<textarea><script>alert(1)</script></textarea>",
    "<title><script>alert(1)</script></title>",
    "<xmp><script>alert(1)</script></xmp>",
    "<script>unclosed",
    "<style>unclosed",
    "<iframe>unclosed <b>x",
    "<object data=\"javascript:x\"></object><embed src=\"javascript:x\">",
    "<meta http-equiv=\"refresh\" content=\"0;url=javascript:x\"><base href=\"javascript:x\"><link rel=import href=x>",
    "<div id=\"x\" name=\"y\" style=\"position:fixed\">z</div>",
    "<a rel=\"opener\" target=\"_blank\" href=\"https://x\">x</a>",
    "<!-- <script>alert(1)</script> -->x",
    "<![CDATA[<script>alert(1)</script>]]>",
    "<details open ontoggle=alert(1)><summary>s</summary></details>",
    "<picture><source srcset=\"javascript:x\"><img src=\"a.png\" srcset=\"x\"></picture>",
    "<table><tr><td background=\"javascript:x\">c</td></tr><tfoot><tr><td>f</td></tr></tfoot></table>",
    "<div\nonmouseover=alert(1)>x</div>",
    "<img src=\"x\" onerror\n=alert(1)>",
    "<a href=\"&#106;&#97;&#118;&#97;&#115;&#99;&#114;&#105;&#112;&#116;&#58;x\">x</a>",
    "<p>a</p></div></section><script>alert(1)</script>",
    "<body onload=alert(1)><html onmouseover=alert(1)>",
    "<input type=\"image\" src=\"javascript:x\" onfocus=x autofocus>",
};

class SafetyTest : public ::testing::TestWithParam<const char*> {};

TEST_P(SafetyTest, LeavesNothingOutsideTheAllowLists) {
    // Both image modes are run, since image sources are written differently in each.
    for (const ImageMode& mode : {ImageMode::link("/docs", true), ImageMode::embed("/docs")}) {
        std::string html = render_markdown(GetParam(), mode);
        EXPECT_EQ(violations(html), std::vector<std::string>{}) << html;
        // These two searches don't depend on Gumbo's reading of the output. Script text that was
        // kept as plain text has its "<" written as "&lt;", so it doesn't match.
        EXPECT_EQ(lower(html).find("<script"), std::string::npos) << html;
        EXPECT_EQ(lower(html).find("alert(1)</script"), std::string::npos) << html;
    }
}

// The tests are named by their index in the array, so an entry added in the middle renumbers those
// after it.
INSTANTIATE_TEST_SUITE_P(Hostile, SafetyTest, ::testing::ValuesIn(kHostile));

TEST(SafetyChecker, SeesWhatItMustFind) {
    // The checker itself must notice each kind of violation, or the suite above proves nothing.
    EXPECT_EQ(violations("<script>x</script>"), std::vector<std::string>{"element script"});
    EXPECT_EQ(violations("<b onclick=x>y</b>"), std::vector<std::string>{"b onclick"});
    // The expected text holds a real tab: the match is made on the browser's form, but the report
    // shows the attribute's value.
    EXPECT_EQ(violations("<a href=\"java&#x09;script:x\">y</a>"), std::vector<std::string>{"a href=java\tscript:x"});
    // Only the first finding is compared, because the same element may also be reported as not
    // allowed.
    EXPECT_EQ(violations("<svg></svg>").front(), "foreign svg");
}

// An input and the exact output expected for it.
struct CleanCase {
    const char* html;
    const char* clean;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CleanCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const CleanCase& c, std::ostream* os) {
    *os << testing::quoted(c.html);
}

class SanitizeTest : public ::testing::TestWithParam<CleanCase> {};

TEST_P(SanitizeTest, CleansAsSpecified) {
    EXPECT_EQ(sanitize_html(GetParam().html, ImageMode::link("/d", true)), GetParam().clean);
}

// Some rules the cases fix: an input becomes a disabled checkbox whatever type it asked for, with
// missing attributes added after the kept ones; a link whose address can't be parsed, such as one
// with port 99999 (above 65535), loses its href but keeps its text; an id "a" becomes "u-a". HTML
// parsers drop one newline right after a pre tag, so both newlines must be in the output for the
// blank line to survive another parse.
INSTANTIATE_TEST_SUITE_P(
    Cases, SanitizeTest,
    ::testing::Values(
        CleanCase{"<p>a<script>b</script>c<style>d</style>e<!--f-->g</p>", "<p>aceg</p>"},
        CleanCase{"<b onclick=\"x\">t</b>", "<b>t</b>"},
        CleanCase{"<font color=red><center>c</center></font>", "<center>c</center>"},
        // A disallowed element keeps its content, a template too; only script and style take theirs along.
        CleanCase{"<template><b>x</b><script>s</script></template>y", "<b>x</b>y"},
        CleanCase{"<p title=\"&#x73dddddddddddddddddddd;\">&#x73dddddddddddddddddddddd;|&#99999999999999;</p>",
                  "<p title=\"\xEF\xBF\xBD\">\xEF\xBF\xBD|\xEF\xBF\xBD</p>"},
        CleanCase{"<svg><g><text>t</text></g></svg>", "t"},
        CleanCase{"<input value=\"v\" class=\"task-list-item-checkbox\" type=\"text\">",
                  "<input class=\"task-list-item-checkbox\" type=\"checkbox\" disabled=\"\">"},
        CleanCase{"<input disabled=\"no\" checked>", "<input disabled=\"\" checked=\"\" type=\"checkbox\">"},
        CleanCase{"<a>x</a><a rel=\"opener\" href=\"https://e.com/\">y</a>",
                  "<a rel=\"noopener noreferrer\">x</a><a href=\"https://e.com/\" rel=\"noopener noreferrer\">y</a>"},
        CleanCase{"<a href=\"ftp://h/x\">1</a><a href=\"irc://h\">2</a><a href=\"tel:1\">3</a><a href=\"file:///x\">4</a>",
                  "<a href=\"ftp://h/x\" rel=\"noopener noreferrer\">1</a><a href=\"irc://h\" rel=\"noopener noreferrer\">2</a>"
                  "<a href=\"tel:1\" rel=\"noopener noreferrer\">3</a><a href=\"file:///x\" rel=\"noopener noreferrer\">4</a>"},
        CleanCase{"<a href=\"http://exa mple.com/\">bad host</a><a href=\"https://[::1\">v6</a><a href=\"http://h:99999/\">port</a>",
                  "<a rel=\"noopener noreferrer\">bad host</a><a rel=\"noopener noreferrer\">v6</a><a rel=\"noopener noreferrer\">port</a>"},
        CleanCase{"<a href=\"C:/docs/a.md\">d</a><a href=\"//host/x\">h</a><a href=\"a b:c\">p</a>",
                  "<a href=\"C:/docs/a.md\" rel=\"noopener noreferrer\">d</a><a href=\"//host/x\" rel=\"noopener noreferrer\">h</a>"
                  "<a href=\"a b:c\" rel=\"noopener noreferrer\">p</a>"},
        CleanCase{"<blockquote cite=\"javascript:x\">q</blockquote><q cite=\"https://e.com\">r</q>",
                  "<blockquote>q</blockquote><q cite=\"https://e.com\">r</q>"},
        CleanCase{"<p>&lt;&amp;&gt;&quot;&nbsp;\xC2\xA0</p><p title=\"&lt;&amp;&quot;&nbsp;\">x</p>",
                  "<p>&lt;&amp;&gt;\"&nbsp;&nbsp;</p><p title=\"&lt;&amp;&quot;&nbsp;\">x</p>"},
        CleanCase{"<picture><source srcset=\"a\"><img src=\"a.png\" loading=\"lazy\"></picture>",
                  "<picture><img src=\"mdfile://localhost/d/a.png\" loading=\"lazy\"></picture>"},
        CleanCase{"<table><tfoot><tr><td>f</td></tr></tfoot></table>", "<table><tr><td>f</td></tr></table>"},
        CleanCase{"<br/><hr size=\"1\" width=\"2\" color=\"c\"><wbr>", "<br><hr size=\"1\" width=\"2\"><wbr>"},
        CleanCase{"<pre>\n\nx</pre>", "<pre>\n\nx</pre>"},
        CleanCase{"<div id=\"a\" class=\"foo\" title=\"t\" lang=\"ru\" data-x=\"1\">z</div>",
                  // the removed class gives its place to the last attribute
                  "<div id=\"u-a\" lang=\"ru\" title=\"t\">z</div>"},
        CleanCase{"<ol start=\"3\" type=\"a\" reversed><li>x</li></ol>", "<ol start=\"3\" type=\"a\"><li>x</li></ol>"},
        CleanCase{"<p>unclosed <b>bold", "<p>unclosed <b>bold</b></p>"}));

}  // namespace
}  // namespace scriptory
