#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "render/previous_render.hpp"
#include "render/render_markdown.hpp"
#include "render/sanitizer.hpp"

namespace scriptory {
namespace {

const ImageMode kMode = ImageMode::link("/docs", true);

// Raw HTML that the HTML parser reads across blocks: elements left open over blank lines,
// closed blocks later, comments, a tag that runs on over lines, formatting elements the parser
// carries on into later blocks, and plain blocks between them.
const char* const kDocuments[] = {
    "<p align=\"center\">\n  <img src=\"logo.png\">\n\n# Title\n\nText *here*.\n\n</p>\n\nAfter.\n",
    "<div>\n\nInside a **div**.\n\n- a list\n- in it\n\n</div>\n\n<!-- a note -->\n\nOutside.\n",
    "<details>\n<summary>More</summary>\n\n```js\nlet a = 1;\n```\n\n</details>\n\nEnd [link](#x).\n",
    "A <b>bold start\n\nstill bold?\n\n<i>and italic\n\n# Heading\n\n</b></i> closed.\n",
    "<table>\n<tr><td>\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n</td></tr>\n</table>\n\n> quote\n",
    "<a href=\"x\n\nstill the tag\n\nand more\">text</a>\n\nPlain.\n\n<span title='\n\n'>x</span>\n",
    "Para.\n\n<!--\n\nan open comment\n\n# not a heading\n\n-->\n\n## After\n\n<pre>\n\ntext\n</pre>\n",
    "<ul>\n<li>\n\n1. one\n2. two\n\n</li>\n</ul>\n\n<div id=\"a\" class=\"x hl-y\">\n\ntext\n",
};

// A long document of all of them, again and again, with plain blocks between.
std::string long_document() {
    std::string text;
    for (int round = 0; text.size() < kSharedWorkFromBytes; ++round) {
        for (const char* doc : kDocuments) {
            text += doc;
            text += "\nA paragraph " + std::to_string(round) + " with `code` and a [link](https://example.com).\n\n";
        }
    }
    return text;
}

void expect_same_records(const SanitiserReuse& pieces, const SanitiserReuse& one_pass) {
    ASSERT_EQ(pieces.alone.size(), one_pass.alone.size());
    for (std::size_t k = 0; k < pieces.alone.size(); ++k) {
        EXPECT_EQ(pieces.alone[k].begin, one_pass.alone[k].begin) << "segment " << k;
        EXPECT_EQ(pieces.alone[k].end, one_pass.alone[k].end) << "segment " << k;
    }
    ASSERT_EQ(pieces.windows.size(), one_pass.windows.size());
    for (std::size_t k = 0; k < pieces.windows.size(); ++k) {
        const ParserWindow &a = pieces.windows[k], &b = one_pass.windows[k];
        EXPECT_EQ(a.first, b.first);
        EXPECT_EQ(a.last, b.last);
        EXPECT_EQ(a.next, b.next);
        EXPECT_EQ(a.run_end, b.run_end);
        EXPECT_EQ(a.bytes, b.bytes);
        EXPECT_EQ(a.output.begin, b.output.begin);
        EXPECT_EQ(a.output.end, b.output.end);
    }
}

// Read in pieces of any size, the markup gives exactly what one pass gives, and so do the
// records the next render takes its blocks over by.
TEST(SanitiserPieces, PiecesGiveWhatOnePassGives) {
    std::vector<std::string> texts(std::begin(kDocuments), std::end(kDocuments));
    std::string all;
    for (const std::string& text : texts) all += text + "\n";
    texts.push_back(all);
    for (const std::string& text : texts) {
        WrittenHtml written = write_document(parse_document(text));
        SanitiserReuse one_pass_records;
        std::string one_pass = sanitize_written_html(written, kMode, &one_pass_records, 0);
        ASSERT_EQ(one_pass, sanitize_written_html(written, kMode, nullptr, 0));
        for (std::size_t piece_bytes : {1u, 2u, 40u, 300u}) {
            SanitiserReuse records;
            EXPECT_EQ(sanitize_written_html(written, kMode, &records, piece_bytes), one_pass) << piece_bytes << "\n" << text;
            expect_same_records(records, one_pass_records);
            EXPECT_EQ(sanitize_written_html(written, kMode, nullptr, piece_bytes), one_pass);
        }
    }
}

// A long document is read in pieces on the helper threads by default, as the program reads it.
TEST(SanitiserPieces, ALongDocumentReadOnHelperThreads) {
    std::string text = long_document();
    WrittenHtml written = write_document(parse_document(text));
    ASSERT_GT(written.html.size(), 4 * kSanitiserPieceBytes);
    SanitiserReuse one_pass_records, records;
    std::string one_pass = sanitize_written_html(written, kMode, &one_pass_records, 0);
    EXPECT_EQ(sanitize_written_html(written, kMode, &records), one_pass);
    expect_same_records(records, one_pass_records);
    EXPECT_EQ(render_markdown(text, kMode), one_pass);
}

// Raw HTML the HTML parser fails on makes the whole document read as text, also when a piece
// far from the start meets it.
TEST(SanitiserPieces, UnreadableHtmlInALaterPiece) {
    std::string text = long_document() + "\n<table><caption><table>" + std::string(40, '<') + "\n";
    WrittenHtml written = write_document(parse_document(text));
    std::string one_pass;
    try {
        one_pass = sanitize_written_html(written, kMode, nullptr, 0);
    } catch (const UnreadableHtml&) {
        one_pass = "unreadable";
    }
    std::string pieces;
    try {
        pieces = sanitize_written_html(written, kMode, nullptr, 1);
    } catch (const UnreadableHtml&) {
        pieces = "unreadable";
    }
    EXPECT_EQ(pieces, one_pass);
}

// Random documents of blocks and raw tags, read in small pieces: each as one pass reads it.
TEST(SanitiserPieces, RandomRawHtmlReadsAsOnePass) {
    const std::string parts[] = {"<div>", "</div>", "<p align=\"center\">", "</p>", "<b>", "</b>", "<i>", "<!--",
                                 "-->", "<a href=\"", "\">", "<table>", "<td>", "</table>", "\n\n", "\n", "# H\n",
                                 "text ", "`c`", "- item\n", "> q\n", "```\ncode\n```\n", "<img src=x>", "'", "\""};
    std::mt19937 random(20261220);
    for (int round = 0; round < 300; ++round) {
        std::string text;
        for (int k = 0; k < 60; ++k) text += parts[random() % std::size(parts)];
        WrittenHtml written = write_document(parse_document(text));
        std::string one_pass;
        SanitiserReuse one_pass_records;
        try {
            one_pass = sanitize_written_html(written, kMode, &one_pass_records, 0);
        } catch (const UnreadableHtml&) {
            continue;
        }
        for (std::size_t piece_bytes : {1u, 16u}) {
            SanitiserReuse records;
            ASSERT_EQ(sanitize_written_html(written, kMode, &records, piece_bytes), one_pass) << text;
            expect_same_records(records, one_pass_records);
        }
    }
}

}  // namespace
}  // namespace scriptory
