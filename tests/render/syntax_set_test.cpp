// The packaged grammar set: every grammar decodes and highlights, every pattern compiles,
// grammars are found by token, and damaged data is refused.
#include <gtest/gtest.h>

#include <zlib.h>

#include <iostream>

#include "render/support/grammar_bytes.hpp"
#include "render/support/highlight_html.hpp"
#include "render/syntax_bytes.hpp"
#include "render/syntax_data.hpp"
#include "render/syntax_highlighter.hpp"
#include "render/syntax_inflate.hpp"
#include "render/syntax_set.hpp"

namespace scriptory::syntax {
namespace {

using scriptory::testing::one_grammar_set;
using scriptory::testing::shown_text;
using scriptory::testing::spans_well_formed;

// Mixes comment marks, quotes, brackets, numbers and tags so that many grammars find something to
// mark. The characters <, > and & need escaping in HTML, and the last line has no newline.
constexpr std::string_view sample =
    "# heading <b> & \"quoted\" 'single'\n"
    "key = value; x := f(1, 2.5e3) { [a] } // note\n"
    "\tif (a < b && c > d) return `tick` $VAR @at %pct\n"
    "<tag attr=\"v\">text</tag>\n"
    "end";

TEST(SyntaxSet, HoldsTheWholePackagedSet) {
    const SyntaxSet& set = embedded_syntax_set();
    // The exact count ties this test to the packaged data; adding or removing a grammar means
    // changing it.
    EXPECT_EQ(set.size(), 193u);
    EXPECT_EQ(set.info(0).name, "Plain Text");
    EXPECT_EQ(set.info(set.find("rs").value()).scope, "source.rust");
}

TEST(SyntaxSet, EveryGrammarHighlightsASampleKeepingItsText) {
    const SyntaxSet& set = embedded_syntax_set();
    for (std::size_t i = 0; i < set.size(); ++i) {
        SCOPED_TRACE(set.info(i).name);
        std::string html;
        ASSERT_NO_THROW(html = highlight_with_syntax(set, i, sample));
        // Whatever a grammar marks, the text read back from the HTML must equal the sample, so no
        // character may be lost, doubled or reordered.
        EXPECT_EQ(shown_text(html), sample);
        EXPECT_TRUE(spans_well_formed(html)) << html;
    }
    std::cout << "highlighted the sample with each of the " << set.size() << " grammars\n";
}

TEST(SyntaxSet, EveryPatternWithoutBackreferencesCompiles) {
    const SyntaxSet& set = embedded_syntax_set();
    std::size_t compiled = 0;
    for (std::size_t i = 0; i < set.size(); ++i) {
        const Grammar& grammar = set.grammar(i);
        for (std::uint32_t c = 0; c < grammar.context_count(); ++c) {
            for (const Pattern& pattern : grammar.context(c).patterns) {
                // A pattern with backreferences has no final text until an earlier match fills in
                // its groups, so it cannot be compiled here on its own.
                if (pattern.is_include || pattern.match.has_captures) continue;
                EXPECT_TRUE(pattern.match.regex->compiles()) << set.info(i).name << ": " << pattern.match.regex->text();
                ++compiled;
            }
        }
    }
    // Without this the test would pass even if the loops met no pattern at all.
    EXPECT_GT(compiled, 0u);
    std::cout << "compiled " << compiled << " patterns\n";
}

TEST(SyntaxSet, FindsGrammarsByExtensionThenNameLastOneWinning) {
    const SyntaxSet& set = embedded_syntax_set();
    // Tokens cover extensions ("rs", "yml"), names ("python", "typescript") and differing letter
    // case ("JSON", "Json").
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"h", "Objective-C"},  {"fs", "GLSL"},           {"v", "Verilog"},
        {"c++", "C++"},        {"C", "C"},               {"python", "Python"},
        {"Python", "Python"},  {"typescript", "TypeScript"}, {"javascript", "JavaScript"},
        {"JSON", "JSON"},      {"Json", "JSON"},         {"py", "Python"},
        {"sh", "Bourne Again Shell (bash)"}, {"bash", "Bourne Again Shell (bash)"},
        {"yml", "YAML"},       {"md", "Markdown"},       {"rs", "Rust"},
    };
    for (auto [token, name] : cases) {
        auto found = set.find(token);
        // Stops the test before an empty optional is dereferenced below.
        ASSERT_TRUE(found) << token;
        EXPECT_EQ(set.info(*found).name, name) << token;
    }
    EXPECT_FALSE(set.find("mermaid"));
    // An empty token gives no grammar, rather than falling back to the first one, Plain Text.
    EXPECT_FALSE(set.find(""));
}

TEST(SyntaxSet, RefusesDamagedData) {
    std::string_view bytes = embedded_syntax_bytes();
    EXPECT_THROW(SyntaxSet(bytes.substr(0, bytes.size() / 2)), FormatError);
    EXPECT_THROW(SyntaxSet(std::string_view("\xff\xff\xff\xff\xff\xff\xff\x7f", 8)), FormatError);
    EXPECT_THROW(inflate_zlib("not a zlib stream"), FormatError);
    // The explicit length matters: the literal holds zero bytes, and a view made from the pointer
    // alone would end after the first byte.
    EXPECT_THROW(Grammar(std::string_view("\x01\x00\x00\x00\x00\x00\x00\x00", 8)), FormatError);
}

TEST(SyntaxSet, ADamagedGrammarFailsEachTimeItIsUsed) {
    // The set's constructor accepts these bytes, and the bad stream shows only when the grammar is
    // asked for. The string is a named variable, so it outlives the set built from it.
    std::string bytes = one_grammar_set("not a zlib stream");
    SyntaxSet set(bytes);
    ASSERT_EQ(set.find("test"), std::optional<std::size_t>(0));
    EXPECT_THROW(set.grammar(0), FormatError);
    // The second call checks that a failed first use leaves nothing behind that a later call would
    // take for a decoded grammar.
    EXPECT_THROW(set.grammar(0), FormatError);
    EXPECT_THROW(highlight_with_syntax(set, 0, "text\n"), FormatError);
}

TEST(SyntaxSet, InflatesWholeStreamsAndRefusesCutOnes) {
    std::string text;
    // Appends 0, 919, 838, 757 and so on. The remainders repeat after 1000 steps, each round
    // giving 2890 digits, so 20 rounds make 57800 characters.
    for (int i = 0; i < 20000; ++i) text += std::to_string(i * 7919 % 1000);
    std::string compressed(compressBound(text.size()), '\0');
    // `size` goes in as the room available and comes back as the bytes written. The resize below
    // drops the unused tail, which is not part of the stream.
    uLongf size = compressed.size();
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(compressed.data()), &size,
                        reinterpret_cast<const Bytef*>(text.data()), text.size(), 9),
              Z_OK);
    compressed.resize(size);
    EXPECT_EQ(inflate_zlib(compressed), text);
    // A stream that ends early must throw, not return the part inflated so far.
    EXPECT_THROW(inflate_zlib(std::string_view(compressed).substr(0, size / 2)), FormatError);
}

}  // namespace
}  // namespace scriptory::syntax
