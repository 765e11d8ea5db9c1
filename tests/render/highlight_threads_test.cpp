// Renders on several threads at once while the set is built and grammars are inflated for the
// first time give the same HTML as one thread does afterwards.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "render/highlight.hpp"
#include "render/highlight_cache.hpp"
#include "render/syntax_highlighter.hpp"

namespace scriptory {
namespace {

struct Block {
    const char* token;
    const char* code;
};

const Block blocks[] = {
    {"md", "# T\n\n```python\nx = 1\n```\n\n```js\nlet y = `a${b}`;\n```\n\n```rust\nfn f() {}\n```\n"},
    {"html", "<style>p { color: red; }</style>\n<script>var a = 1 < 2;</script>\n"},
    {"bash", "cat <<EOF\n$HOME\nEOF\n"},
    {"cpp", "auto s = R\"x(a)x\";\n"},
    {"python", "def f(x):\n    return f\"{x}\"\n"},
    {"yaml", "a: [1, 2]\nb: {c: d}\n"},
    {"sql", "SELECT * FROM t WHERE a = 'b';\n"},
    {"go", "package main\nfunc main() { println(\"hi\") }\n"},
};

TEST(HighlightThreads, EightThreadsRenderAlikeWhileGrammarsInflate) {
    constexpr int thread_count = 8;
    std::vector<std::vector<std::string>> results(thread_count);
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; ++t) {
        threads.emplace_back([t, &results] {
            if (t == 0) warm_up_syntaxes();
            // Each thread takes the blocks in its own order, so first uses overlap.
            for (std::size_t i = 0; i < std::size(blocks); ++i) {
                const Block& block = blocks[(i + t) % std::size(blocks)];
                std::string out;
                highlight_code(out, block.token, block.code);
                results[t].push_back(std::move(out));
            }
        });
    }
    for (auto& thread : threads) thread.join();

    const syntax::SyntaxSet& set = syntax::embedded_syntax_set();
    for (int t = 0; t < thread_count; ++t) {
        for (std::size_t i = 0; i < std::size(blocks); ++i) {
            const Block& block = blocks[(i + t) % std::size(blocks)];
            std::string expected = syntax::highlight_with_syntax(set, set.find(block.token).value(), block.code);
            EXPECT_NE(expected.find("<span"), std::string::npos) << block.token;
            EXPECT_EQ(results[t][i], expected) << "thread " << t << ", " << block.token;
        }
    }
}

}  // namespace
}  // namespace scriptory
