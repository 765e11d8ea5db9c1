#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "render/code_blocks_ahead.hpp"
#include "render/highlight.hpp"
#include "render/highlight_cache.hpp"
#include "render/html_writer.hpp"
#include "render/markdown_tree.hpp"
#include "render/nesting_limit.hpp"
#include "render/render_markdown.hpp"
#include "render/sanitizer.hpp"

namespace scriptory {
namespace {

struct Fence {
    std::string info, code;
};

// Blocks of several grammars and sizes, repeats among them (two threads may highlight the same
// block at once), characters the sanitiser writes otherwise or the parser replaces, and the
// kinds that are not highlighted.
std::vector<Fence> fences() {
    const char* infos[] = {"cpp", "python", "js", "json", "rust,ignore", "Python", "mermaid", "sh", "yaml", "c"};
    const char* oddities[] = {"", "\xC2\xA0nbsp", "\x01", "\x7F", "\xC2\x85", "\xEF\xB7\x90", "\xEF\xBF\xBD", "'\t'"};
    std::vector<Fence> list;
    for (int i = 0; i < 90; ++i) {
        std::string code;
        for (int line = 0; line <= i % 7; ++line) {
            code += "value_" + std::to_string(i % 40) + " = f(\"<" + std::to_string(line) + ">\", & x) // note " +
                    oddities[(i + line) % 8] + "\n";
        }
        list.push_back({infos[i % 10], code});
    }
    list.push_back({"", "no language <b>\n"});
    list.push_back({"math", "x^2 < y\n"});
    return list;
}

// `lines` (each ending in a line feed) with `prefix` before each line.
std::string prefixed(const std::string& lines, std::string_view prefix) {
    std::string text;
    for (std::size_t at = 0; at < lines.size();) {
        std::size_t end = lines.find('\n', at) + 1;
        text += prefix;
        text += lines.substr(at, end - at);
        at = end;
    }
    return text;
}

// The fences in a document: at the top level, in list items, block quotes and a footnote.
std::string document_of(const std::vector<Fence>& list) {
    std::string text = "Intro with a note[^n].\n\n";
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::string fence = "```" + list[i].info + "\n" + list[i].code + "```\n";
        if (i % 5 == 1) text += "- item\n\n" + prefixed(fence, "  ");
        else if (i % 5 == 2) text += prefixed(fence, "> ");
        else text += fence;
        text += "\nText " + std::to_string(i) + ".\n\n";
    }
    text += "[^n]: The note.\n\n    ```cpp\n    int note;\n    ```\n";
    return text;
}

// The blocks the writer cleans ahead: those it runs a grammar over (the memo holds the others,
// which the sanitiser cleans), without characters the parser replaces.
std::size_t cleaned_ahead(std::vector<Fence> list) {
    list.push_back({"cpp", "int note;\n"});  // the one in the footnote
    std::size_t count = 0;
    for (const Fence& fence : list) {
        bool replaced = false;
        for (const char* c : {"\x01", "\x7F", "\xC2\x85", "\xEF\xB7\x90"}) replaced = replaced || fence.code.find(c) != std::string::npos;
        std::string_view language = std::string_view(fence.info).substr(0, fence.info.find(' '));
        count += fence.info != "math" && highlight_needs_grammar(language, fence.code) && !replaced;
    }
    return count;
}

// Our markup with each block's code element holding what highlight_code writes for it, each
// highlighted one after another on this thread.
std::string one_by_one(const std::string& html, const std::vector<Fence>& list) {
    std::string expected = html;
    std::size_t at = 0;
    for (const auto& fence : list) {
        if (fence.info.empty() || fence.info == "math") continue;
        at = expected.find("<code>", expected.find("<pre", at)) + 6;
        std::size_t end = expected.find("</code></pre>", at);
        std::string inside;
        highlight_code(inside, fence.info.substr(0, fence.info.find(' ')), fence.code);
        expected.replace(at, end - at, inside);
        at += inside.size();
    }
    return expected;
}

// The render must be what the HTML parser makes of the markup with every block highlighted in
// turn: taken in order, and cleaned ahead into what the parser reads the same way, whichever
// blocks the memo holds already (none, every third one, all but the footnote's).
TEST(CodeBlocksAhead, RendersAsHighlightingOneByOneDoes) {
    const std::vector<Fence> list = fences();
    const std::string text = document_of(list);
    const ImageMode mode = ImageMode::link("/d", true);
    for (const char* memo : {"cold", "every third block", "warm"}) {
        if (memo != std::string_view("warm")) HIGHLIGHT_CACHE.clear();
        if (memo == std::string_view("every third block")) {
            std::string out;
            for (std::size_t i = 0; i < list.size(); i += 3) highlight_code(out, list[i].info.substr(0, list[i].info.find(' ')), list[i].code);
        }
        std::size_t expected_clean = cleaned_ahead(list);
        WrittenHtml written = write_document(parse_document(text));
        std::string rendered = sanitize_written_html(written, mode);
        HIGHLIGHT_CACHE.clear();
        EXPECT_EQ(rendered, sanitize_html(limit_nesting(one_by_one(written.html, list)), mode)) << "memo " << memo;
        EXPECT_NE(rendered.find("hl-"), std::string::npos);
        EXPECT_EQ(written.clean.size(), expected_clean) << "memo " << memo;
        for (const MarkupRange& range : written.clean) {
            EXPECT_TRUE(written.html.substr(0, range.begin).ends_with("<code>"));
            EXPECT_EQ(written.html.compare(range.end, 13, "</code></pre>"), 0);
        }
    }
}

// What the writer hands the sanitiser, as one comparable text.
std::string layout_of(const WrittenHtml& written) {
    std::string layout = written.html + "\nsegments:";
    for (const HtmlSegment& segment : written.segments) {
        layout += " " + std::to_string(segment.end) + (segment.raw ? "r" : "") + (segment.settled ? "s" : "") + "/" +
                  std::to_string(segment.unsettled_end);
    }
    layout += "\nclean:";
    for (const MarkupRange& range : written.clean) layout += " " + std::to_string(range.begin) + "-" + std::to_string(range.end);
    layout += "\nunsettled:";
    for (const UnsettledPart& part : written.unsettled) {
        layout += " " + std::to_string(part.begin) + "-" + std::to_string(part.end) + (part.code ? "c" : "");
    }
    return layout;
}

// The program's way first; test builds add the ways that hold code back.
#ifdef SCRIPTORY_CODE_FILL_MODES
constexpr CodeFill kFills[] = {CodeFill::AsReady, CodeFill::AtBlockEnd, CodeFill::AtDocumentEnd};
#else
constexpr CodeFill kFills[] = {CodeFill::AsReady};
#endif

// Helpers highlight blocks while the writer goes on, and their code is put in place later:
// whenever that happens, the writer's markup, its blocks, clean code and unsettled parts are
// the same, and the render is what highlighting one by one gives. The documents hold code in
// lists, quotes, an alert (whose title changes length) and footnotes (which share one segment),
// with links and headings whose places move when code goes in before them.
TEST(CodeBlocksAhead, PutsCodeInPlaceAlikeWhenEverItIsReady) {
    const std::vector<Fence> list = fences();
    std::string alerts;
    for (std::size_t i = 0; i < 12; ++i) {
        std::string fence = "```" + list[i].info + "\n" + list[i].code + "```\n";
        alerts += i % 3 == 0 ? "> [!NOTE]\n" + prefixed(fence, "> ") : "# [Head](#x) " + std::to_string(i) + "\n\n" + fence;
        alerts += "\nSee [a](#y) and ![i](p.png).\n\n";
    }
    alerts += "Notes[^a][^b].\n\n[^a]: one\n\n    ```c\n    int a;\n    ```\n\n[^b]: [two](#z)\n\n    ```py\n    b = 1\n    ```\n";
    std::vector<Fence> alert_fences(list.begin(), list.begin() + 12);
    alert_fences.push_back({"c", "int a;\n"});
    alert_fences.push_back({"py", "b = 1\n"});
    const ImageMode mode = ImageMode::link("/d", true);
    for (const auto& [text, fences_in_text] : {std::pair{document_of(list), list}, std::pair{alerts, alert_fences}}) {
        std::string first;
        for (CodeFill fill : kFills) {
            for (bool release : {false, true}) {
                HIGHLIGHT_CACHE.clear();
                ParsedDocument document = parse_document(text);
                SourceLines lines(document.source.text());
                WrittenHtml written = write_document_html(document.tree.get(), lines, document.alerts, text.size(), release,
                                                          RawHtml::Markup, fill);
                if (release) document.tree.reset();
                std::string layout = layout_of(written);
                if (first.empty()) first = layout;
                auto differ = std::mismatch(layout.begin(), layout.end(), first.begin(), first.end());
                EXPECT_TRUE(layout == first) << "fill " << static_cast<int>(fill) << (release ? ", blocks freed" : "")
                                             << ": first difference at " << (differ.first - layout.begin()) << ": "
                                             << std::string(differ.first, std::min(differ.first + 80, layout.end()));
                EXPECT_EQ(sanitize_written_html(written, mode),
                          sanitize_html(limit_nesting(one_by_one(written.html, fences_in_text)), mode))
                    << "fill " << static_cast<int>(fill) << (release ? ", blocks freed" : "");
            }
        }
        EXPECT_NE(first.find("hl-"), std::string::npos);
    }
}

// A forked child has none of the parent's helper threads; it renders with threads of its own.
TEST(CodeBlocksAhead, RendersInAChildForkedAfterTheHelpersStarted) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the thread checker stops a forked child of a threaded process that starts threads";
#endif
    const std::string text = document_of(fences());
    const ImageMode mode = ImageMode::link("/d", true);
    const std::string expected = render_markdown(text, mode);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(60);
        HIGHLIGHT_CACHE.clear();
        _exit(render_markdown(text, mode) == expected ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

TEST(CodeBlocksAhead, FindsNestedBlocksInDocumentOrderAndLeavesOutUnhighlighted) {
    MarkdownTree tree = parse_markdown_tree(
        "```c\na\n```\n\n> - x\n>\n>   ```py\n>   b\n>   ```\n\n```\nplain\n```\n\n```math\nm\n```\n\n"
        "    indented\n\n[^f]\n\n[^f]: d\n\n    ```sh\n    c\n    ```\n\n| t |\n|-|\n| `u` |\n\n```js\nd\n```\n");
    std::vector<std::string> found;
    for (const CodeBlock& block : code_blocks_to_highlight(tree.get())) {
        found.push_back(std::string(block.language) + ":" + std::string(block.code));
    }
    EXPECT_EQ(found, (std::vector<std::string>{"c:a\n", "py:b\n", "js:d\n", "sh:c\n"}));
}

TEST(CodeBlocksAhead, FindsABlockUnderDeepNestingWithoutRecursion) {
    std::string text(100000, '>');
    text += " ```c\n";
    MarkdownTree tree = parse_markdown_tree(text + std::string(100000, '>') + " x\n");
    ASSERT_EQ(code_blocks_to_highlight(tree.get()).size(), 1u);
    EXPECT_EQ(code_blocks_to_highlight(tree.get())[0].language, "c");
}

}  // namespace
}  // namespace scriptory
