#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/render_markdown.hpp"
#include "render/writer_pieces.hpp"

namespace scriptory {
namespace {

const ImageMode kMode = ImageMode::link("/docs", true);

// What crosses top-level blocks in the markup: anchors made unique against earlier headings
// (also in quotes, lists and footnotes), footnotes numbered by first reference with their
// definitions gathered at the end, alerts, code highlighted by language, raw HTML left open,
// front matter, and lines that end in carriage returns.
const char* const kDocuments[] = {
    "# Intro\n\ntext\n\n## Intro\n\n> # Intro\n\n- # Intro\n- item\n\nIntro\n=====\n\n# Intro-1\n\n# Intro\n",
    "A note[^b] and[^a] and again[^b].\n\n# Notes\n\n[^a]: First.\n\n    code in a note\n\n[^b]: Second.\n# Intro\n",
    "> [!NOTE]\n> Noted.\n\n> [!TIP] Own\n> tip\n\n```python\nprint(1)\n```\n\n```js\nlet a;\n```\n\n```math\nx\n```\n",
    "---\ntitle: x\n---\n# Title\n\n<div align=\"center\">\n\n<img src=\"a.png\">\n\n| a | b |\n|:-|-:|\n| 1 | 2 |\n",
    "# One\r\n\r\ntext\r\n\r\n# One\r\n\r\n- [ ] task\r\n> - [x] quoted\r\n\r\n***\r\n",
    "[ref]: /x\n\n[a][ref] and [ref]\n\n1. one\n2. two\n\n   ```c\n   int x;\n   ```\n\n<!-- c -->\n\nEnd\n",
};

// One pass of the writer and of the sanitiser: what the pieces must give.
std::string one_pass(const ParsedDocument& document) {
    return sanitize_written_html(write_document(document, RawHtml::Markup, 0), kMode, nullptr, 0);
}

TEST(WriterPieces, PiecesGiveWhatOnePassGives) {
    std::vector<std::string> texts(std::begin(kDocuments), std::end(kDocuments));
    std::string all;
    for (const std::string& text : texts) all += text + "\n\n";
    texts.push_back(all);
    for (const std::string& text : texts) {
        ParsedDocument document = parse_document(text);
        std::string expected = one_pass(document);
        for (std::size_t piece_bytes : {1u, 30u, 200u}) {
            WrittenHtml written = write_document(document, RawHtml::Markup, piece_bytes);
            EXPECT_EQ(sanitize_written_html(written, kMode, nullptr, 0), expected) << piece_bytes << "\n" << text;
            // Raw HTML written as text, as for markup the HTML parser fails on.
            EXPECT_EQ(sanitize_written_html(write_document(document, RawHtml::Text, piece_bytes), kMode, nullptr, 0),
                      sanitize_written_html(write_document(document, RawHtml::Text, 0), kMode, nullptr, 0));
        }
    }
}

// A long document is written in pieces by default, also when the writer frees the tree as it
// goes, as the program renders it.
TEST(WriterPieces, ALongDocumentUsesTheTreeUp) {
    std::string text;
    for (int round = 0; text.size() < 40 * kWriterPieceBytes; ++round) {
        for (const char* doc : kDocuments) text += std::string(doc) + "\nParagraph " + std::to_string(round) + ".\n\n";
    }
    std::string expected = one_pass(parse_document(text));
    EXPECT_EQ(sanitize_written_html(write_document(parse_document(text)), kMode, nullptr, 0), expected);
    EXPECT_EQ(render_markdown(text, kMode), expected);
}

}  // namespace
}  // namespace scriptory
