// The code-block hook: plain fallbacks, grammar lookup by token, and the memo of blocks.
#include <gtest/gtest.h>

#include "render/highlight.hpp"
#include "render/highlight_cache.hpp"
#include "render/support/highlight_html.hpp"

namespace scriptory {
namespace {

using scriptory::testing::shown_text;

// Renders into a fresh string through the same global HIGHLIGHT_CACHE the tests inspect, so a call
// can add an entry or be answered from one.
std::string highlighted(std::string_view language, std::string_view code) {
    std::string out;
    highlight_code(out, language, code);
    return out;
}

// HIGHLIGHT_CACHE outlives each test, so it is emptied on both sides: the size checks count from
// zero, and entries planted by hand don't reach later tests.
class HighlightCode : public ::testing::Test {
protected:
    void SetUp() override { HIGHLIGHT_CACHE.clear(); }
    void TearDown() override { HIGHLIGHT_CACHE.clear(); }
};

TEST_F(HighlightCode, WritesEscapedTextWithoutALanguageOrGrammar) {
    // Four ways to end up without a grammar: no language, a name that has none, a token that is
    // blank before its comma (the python after it is ignored), and a lone UTF-8 no-break space.
    for (std::string_view language : {"", "mermaid", " , python", "\xC2\xA0"}) {
        EXPECT_EQ(highlighted(language, "<a> & b \"q\"\n"), "&lt;a&gt; &amp; b &quot;q&quot;\n") << language;
    }
    // The plain fallback leaves nothing in the cache.
    EXPECT_EQ(HIGHLIGHT_CACHE.size(), 0u);
}

TEST_F(HighlightCode, EscapesTextInsideHighlightedCode) {
    std::string html = highlighted("python", "x = '<a> & b'\n");
    EXPECT_NE(html.find("hl-source hl-python"), std::string::npos) << html;
    EXPECT_NE(html.find("&lt;a&gt; &amp; b"), std::string::npos) << html;
    EXPECT_EQ(shown_text(html), "x = '<a> & b'\n");
}

TEST_F(HighlightCode, TakesTheTokenUpToTheCommaTrimmed) {
    std::string plain = highlighted("python", "pass\n");
    // Comparing the whole output also shows that the part after the comma leaves no trace in the
    // markup.
    EXPECT_EQ(highlighted("python,linenos", "pass\n"), plain);
    EXPECT_EQ(highlighted("  python ", "pass\n"), plain);
}

TEST_F(HighlightCode, CachesUnderTheTokenAsWritten) {
    std::string lower = highlighted("python", "def f(): pass\n");
    std::string upper = highlighted("Python", "def f(): pass\n");
    EXPECT_EQ(lower, upper);
    EXPECT_NE(lower.find("hl-keyword"), std::string::npos) << lower;
    // Grammar lookup ignores case but the cache key does not, so equal output is held twice.
    EXPECT_EQ(HIGHLIGHT_CACHE.size(), 2u);
}

TEST_F(HighlightCode, FindsGrammarNamesInAnyLetterCase) {
    for (std::string_view token : {"JSON", "Json", "json"})
        EXPECT_NE(highlighted(token, "{\"a\": 1}\n").find("hl-source hl-json"), std::string::npos) << token;
}

TEST_F(HighlightCode, ServesTheSecondRenderFromTheCache) {
    std::string first = highlighted("rust", "fn main() {}\n");
    EXPECT_EQ(highlighted("rust", "fn main() {}\n"), first);
    ASSERT_EQ(HIGHLIGHT_CACHE.size(), 1u);
    // What is stored is what is written: replace the entry and the next render shows it.
    HIGHLIGHT_CACHE.store("rust", "fn main() {}\n", "<span class=\"hl-stored\">x</span>");
    EXPECT_EQ(highlighted("rust", "fn main() {}\n"), "<span class=\"hl-stored\">x</span>");
    // The token is trimmed before it becomes the key, so this finds the planted entry too.
    EXPECT_EQ(highlighted(" rust", "fn main() {}\n"), "<span class=\"hl-stored\">x</span>");
}

TEST_F(HighlightCode, NeverStoresABlockHeavierThanTheLimit) {
    std::string line(99, 'w');
    line += '\n';
    // Grows in 100-byte lines until the code alone outweighs the limit, whatever the token and
    // HTML add.
    std::string code;
    while (code.size() <= HighlightCache::max_weight) code += line;
    std::string first = highlighted("txt", code);
    EXPECT_NE(first.find("hl-text hl-plain"), std::string::npos);
    EXPECT_EQ(HIGHLIGHT_CACHE.size(), 0u);
    EXPECT_EQ(highlighted("txt", code), first);
    EXPECT_EQ(HIGHLIGHT_CACHE.size(), 0u);
}

TEST_F(HighlightCode, ClearsTheWholeCacheWhenItHoldsTooMany) {
    for (int i = 0; i < 512; ++i) HIGHLIGHT_CACHE.store("c", "int x" + std::to_string(i) + ";\n", "h");
    ASSERT_EQ(HIGHLIGHT_CACHE.size(), 512u);
    // The 513th distinct block empties the full cache first and is then stored, leaving one entry.
    highlighted("c", "int y;\n");
    EXPECT_EQ(HIGHLIGHT_CACHE.size(), 1u);
    EXPECT_TRUE(HIGHLIGHT_CACHE.contains("c", "int y;\n"));
}

TEST(HighlightCacheWeights, CountsEachKeyOnceAndClearsBeforePassingTheTotal) {
    HighlightCache cache;
    cache.store("py", "code", "html");
    cache.store("py", "code", "html");
    EXPECT_EQ(cache.size(), 1u);
    // An entry weighs its language, code and HTML lengths together, here 10; storing the same key
    // again adds nothing.
    EXPECT_EQ(cache.total(), 2u + 4u + 4u);

    // Brings the total to max_weight - 90, which still fits; the next entry weighs 1 + 100 = 101
    // and would make it max_weight + 11.
    std::string big(HighlightCache::max_weight - 100, 'x');
    cache.store("", big, "");
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(cache.total(), 10u + big.size());
    // One more entry would pass the total: everything goes first, then it is stored.
    cache.store("a", std::string(100, 'y'), "");
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.total(), 101u);

    cache.store("", std::string(HighlightCache::max_weight + 1, 'z'), "");
    EXPECT_EQ(cache.size(), 1u);  // heavier than the limit alone: nothing stored, nothing cleared
}

}  // namespace
}  // namespace scriptory
