#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "render/previous_render.hpp"
#include "render/render_markdown.hpp"

namespace scriptory {
namespace {

const ImageMode kMode = ImageMode::link("/docs", true);

// Blocks of every kind whose markup depends on more than their own lines: headings whose
// anchors repeat, links through reference definitions, footnotes, alerts, a setext underline
// and a table row waiting below a paragraph, code (also in a quote below a heading whose anchor
// an earlier heading may take), raw HTML (closed and left open), lists, task items in a quote
// and front matter.
std::string document() {
    return "---\ntitle: x\n---\n"
           "# Intro\n\nSee [the guide] and [spec][s], a note[^n] and [^m].\n\n"
           "[the guide]: https://example.com/guide \"Guide\"\n"
           "## Intro\n\nA paragraph\nwith two lines\n\n"
           "> [!NOTE]\n> Noted.\n\n"
           "- one\n- [ ] two\n  - nested `code`\n\n"
           "> - [x] quoted task\n\n"
           "> ## Intro\n>\n> ```js\n> let a = 1; // <i>\n> ```\n\n"
           "```python\nprint('hi')  # <b>\n```\n\n"
           "| a | b |\n|:--|--:|\n| 1 | 2 |\n\n"
           "<div align=\"center\">\n  <img src=\"a.png\">\n\n"
           "Text after an open div with ![img](b.png) and <span id=\"x\">raw</span>.\n\n"
           "# Intro\n\n"
           "Setext candidate\n\n"
           "1. first\n2. second\n\n"
           "    indented code\n\n"
           "***\n\n"
           "[^n]: The note.\n"
           "[^m]: Another.\n\n"
           "Last [s] line.\n\n"
           "[s]: /spec\n";
}

// The renders of `texts` in turn with one memo, each against a render from nothing; also with
// the sanitiser reading the markup in pieces as small as it cuts them.
void expect_fresh_renders(const std::vector<std::string>& texts, const ImageMode& mode = kMode) {
    RenderMemo memo, in_pieces;
    for (const std::string& text : texts) {
        std::string fresh = render_markdown(text, mode);
        ASSERT_EQ(render_markdown(text, mode, memo), fresh) << text;
        ASSERT_EQ(render_markdown(text, mode, in_pieces, {1, 1}), fresh) << text;
    }
}

TEST(RenderReuse, UnchangedBlocksAreTakenOverAndTheOutputStaysTheSame) {
    RenderMemo memo;
    std::string text = document();
    render_markdown(text, kMode, memo);
    std::string edited = text;
    edited.insert(edited.find("two lines"), "x");
    EXPECT_EQ(render_markdown(edited, kMode, memo), render_markdown(edited, kMode));
    // Of its 19 top-level blocks, all but the edited one, the one that refers to footnotes and
    // the two footnote definitions.
    EXPECT_EQ(memo.taken_over(), 15u);
    EXPECT_EQ(render_markdown(edited, kMode, memo), render_markdown(edited, kMode));
    EXPECT_EQ(memo.taken_over(), 16u);
}

// Each pair: an edit in one place that changes the markup of an unchanged block elsewhere.
TEST(RenderReuse, ChangesThatReachOtherBlocksAreSeen) {
    std::string text = document();
    auto with = [&](std::string_view find, std::string_view replace) {
        std::string edited = text;
        edited.replace(edited.find(find), find.size(), replace);
        return edited;
    };
    const std::vector<std::string> edits[] = {
        // A reference definition changes, goes or comes: links elsewhere follow it.
        {text, with("[s]: /spec", "[s]: /other")},
        {text, with("[the guide]: https://example.com/guide \"Guide\"\n", "")},
        {with("[s]: /spec", ""), text},
        // An earlier heading takes an anchor a later one had.
        {text, with("A paragraph", "# Intro\n\nA paragraph")},
        {text, with("# Intro\n\nSee", "See")},
        // A footnote definition comes or goes.
        {text, with("[^m]: Another.\n", "")},
        {with("[^m]: Another.\n", ""), text},
        // The line after a block turns it into something else.
        {text, with("Setext candidate\n\n", "Setext candidate\n===\n")},
        {text, with("A paragraph\nwith two lines\n\n", "A paragraph\nwith two lines\n|--|\n")},
        // An alert's marker changes while its blanked text stays the same.
        {text, with("[!NOTE]", "[!TIP]")},
        {text, with("[!NOTE]", "[!NOTE] Own title")},
        // Front matter closes later, or no longer opens.
        {text, with("title: x\n---\n", "title: x\n")},
        {text, with("---\ntitle", "--\ntitle")},
        // Lines move: every later block has other source positions.
        {text, with("A paragraph", "\nA paragraph")},
        // A raw block left open takes in what follows.
        {text, with("<span id=\"x\">raw</span>", "<span id=\"x\">raw")},
        {text, with("<div align=\"center\">", "<div align=\"center\"><table>")},
        // A fence opens above unchanged blocks, then closes again.
        {text, with("- one", "```\n- one"), text},
        // A caret reference after a bracket makes the whole text read without footnotes.
        {text, with("Last [s] line.", "Last [&#94;s] line."), text},
    };
    for (const auto& sequence : edits) expect_fresh_renders(sequence);
}

// Enter or a line joined above blocks moves them: they are taken over with their own line
// numbers moved (past 9 and 99 too, so the markup's offsets move with the numbers' lengths),
// while text or raw HTML that spells a line attribute keeps it as written.
TEST(RenderReuse, BlocksMovedToOtherLinesAreTakenOverRenumbered) {
    std::string text = document();
    for (int i = 0; i < 40; ++i) {
        text += "Line " + std::to_string(i) + " with [a link](/x 't data-sourcepos=\"1:1-1:2\"'), ![an image](p.png) and `code`\n\n";
        if (i % 7 == 0) text += "```c\nint x" + std::to_string(i) + "; /* <b> */\n```\n\n";
        if (i % 9 == 0) text += "Words data-sourcepos=\"3:1-3:9\" as text, <span data-sourcepos=\"2:1-2:5\">raw</span>.\n\n";
        if (i % 11 == 0) text += "<p data-sourcepos=\"7:1-7:4\">raw block</p>\n\n## Heading " + std::to_string(i % 2) + "\n\n";
    }
    auto with = [&](std::string_view find, std::string_view replace) {
        std::string edited = text;
        edited.replace(edited.find(find), find.size(), replace);
        return edited;
    };
    std::string entered = with("A paragraph", "\nA paragraph");
    std::string many_more = with("A paragraph", std::string(95, '\n') + "A paragraph");
    std::string joined = with("A paragraph\nwith two lines\n\n", "A paragraph with two lines\n\n");
    expect_fresh_renders({text, entered, text, many_more, text, joined, many_more, entered});
    RenderMemo memo;
    render_markdown(text, kMode, memo);
    std::size_t blocks_after = 0;
    for (std::size_t at = text.find("\n\n", text.find("A paragraph")); at != std::string::npos; at = text.find("\n\n", at + 2)) {
        ++blocks_after;
    }
    EXPECT_EQ(render_markdown(entered, kMode, memo), render_markdown(entered, kMode));
    EXPECT_GT(memo.taken_over(), blocks_after / 2) << "the blocks after the new line are taken over";
}

TEST(RenderReuse, AnotherImageModeIsSanitisedAfresh) {
    RenderMemo memo;
    std::string text = document();
    render_markdown(text, ImageMode::link("/docs", true), memo);
    for (const ImageMode& mode : {ImageMode::link("/docs", false), ImageMode::link("/other", false),
                                  ImageMode::link(std::nullopt, false), ImageMode::embed("/docs")}) {
        EXPECT_EQ(render_markdown(text, mode, memo), render_markdown(text, mode));
    }
}

// A text too large to leave its render behind renders as from nothing and drops what the
// render before left, so a long document holds no second copy of itself.
TEST(RenderReuse, ALargeTextLeavesNothingBehind) {
    RenderMemo memo;
    std::string text = document(), large;
    while (large.size() <= kPreviousRenderLimit) large += "A line of a long document with *some* `code`.\n\n";
    render_markdown(text, kMode, memo);
    EXPECT_EQ(render_markdown(large, kMode, memo), render_markdown(large, kMode));
    EXPECT_EQ(memo.taken_over(), 0u);
    EXPECT_EQ(render_markdown(text, kMode, memo), render_markdown(text, kMode));
    EXPECT_EQ(memo.taken_over(), 0u);
    render_markdown(text, kMode, memo);
    EXPECT_GT(memo.taken_over(), 0u);
}

// Raw HTML the parser fails on is written as text; the next render may read it again.
TEST(RenderReuse, UnreadableRawHtmlAndBackAgain) {
    std::string text = document();
    std::string unreadable = text + "\n<table><caption><table>" + std::string(40, '<') + "\n";
    expect_fresh_renders({text, unreadable, text, unreadable});
}

// Random edits of the characters Markdown reads: each render equals a render from nothing.
TEST(RenderReuse, RandomEditSequencesRenderAsFromNothing) {
    const std::string pieces[] = {"\n", "\n\n", "#", "# ", "[", "]", "^", ":", "> ", "- ", "`", "```", "|", "=",
                                  " ", "a", "!", "<", ">", "*", "[^n]", "[s]", "[x]: /y\n", "<div>", "</div>",
                                  "\t", "1. ", "---", "Intro", "[!NOTE]", "\\"};
    std::mt19937 random(20261220);
    std::size_t taken = 0, taken_in_pieces = 0;
    for (int sequence = 0; sequence < 40; ++sequence) {
        RenderMemo memo, in_pieces;
        std::string text = document();
        for (int step = 0; step < 25; ++step) {
            std::size_t at = std::uniform_int_distribution<std::size_t>(0, text.size())(random);
            switch (random() % 4) {
                case 0: text.insert(at, pieces[random() % std::size(pieces)]); break;
                case 1: text.erase(at, random() % 4); break;
                case 2: {
                    // A whole line again, elsewhere.
                    std::size_t begin = text.rfind('\n', at == 0 ? 0 : at - 1);
                    begin = begin == std::string::npos ? 0 : begin + 1;
                    std::size_t end = text.find('\n', at);
                    std::string line = text.substr(begin, end == std::string::npos ? std::string::npos : end - begin + 1);
                    text.insert(std::uniform_int_distribution<std::size_t>(0, text.size())(random), line);
                    break;
                }
                default:
                    if (at < text.size()) text[at] = pieces[random() % std::size(pieces)][0];
                    break;
            }
            std::string fresh = render_markdown(text, kMode);
            ASSERT_EQ(render_markdown(text, kMode, memo), fresh) << "sequence " << sequence << ", step " << step << ":\n" << text;
            ASSERT_EQ(render_markdown(text, kMode, in_pieces, {1, 1}), fresh) << "in pieces: sequence " << sequence << ", step " << step;
            taken += memo.taken_over();
            taken_in_pieces += in_pieces.taken_over();
        }
    }
    EXPECT_GT(taken, 1000u);  // the sequences did take blocks over
    EXPECT_GT(taken_in_pieces, 1000u);
}

}  // namespace
}  // namespace scriptory
