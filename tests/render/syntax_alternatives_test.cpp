// Look-aheads at a line's start, split into one pattern per alternative: where the split is made,
// where it is refused, and that a split pattern finds what Oniguruma finds with the whole one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/support/oniguruma_search.hpp"
#include "render/syntax_alternatives.hpp"
#include "render/syntax_regex.hpp"

namespace scriptory::syntax {
namespace {

std::vector<std::string> patterns_of(const std::string& pattern) {
    std::vector<std::string> out;
    for (const auto& alternative : split_line_start_lookahead(pattern)) out.push_back(alternative.pattern);
    return out;
}

TEST(SyntaxAlternatives, SplitsTheOutermostAlternativesKeepingGroupNumbers) {
    struct Case {
        std::string pattern;
        std::vector<std::string> split;
    };
    std::vector<Case> cases{
        {"^(?=a|b)", {"^(?=a|(?!))", "^(?=(?!)|b)"}},
        {"^(?=(x)a|b(y)(z))", {"^(?=(x)a|(?!)()())", "^(?=(?!)()|b(y)(z))"}},
        {"^(?=(?:a|b)|[|(]\\|)", {"^(?=(?:a|b)|(?!))", "^(?=(?!)|[|(]\\|)"}},
        {"^(?=[^]|]|\\()", {"^(?=[^]|]|(?!))", "^(?=(?!)|\\()"}},
        {"(?x)^ (?= a # c|(d\n | (?x: b # |e)\n ) )\n",
         {"(?x)^ (?= a # c|(d\n |(?!))\n", "(?x)^ (?=(?!)| (?x: b # |e)\n ) )\n"}},
        {"^(?=a(?i)b|c)", {}},       // a flag set alone reaches over the next alternative
        {"^(?=(?i:a)|c)", {"^(?=(?i:a)|(?!))", "^(?=(?!)|c)"}},
        {"^(?=(?<n>a)|b)", {}},      // named groups number the others differently
        {"^(?=a)", {}},               // one alternative
        {"^(?=a|b)c", {}},            // more after the look-ahead
        {"a(?=b|c)", {}},             // not at a line's start
        {"^(?=a|b", {}},              // unclosed
        {"^(?=\\Qa|b\\E)", {}},
        {"(?-x)^(?=a|b)", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(patterns_of(c.pattern), c.split) << c.pattern;

    auto alternatives = split_line_start_lookahead("(?x)^(?= a # c\n | b )");
    ASSERT_EQ(alternatives.size(), 2u);
    EXPECT_EQ(alternatives[0].alone, "(?x)(?: a # c\n \n)");
    EXPECT_EQ(alternatives[1].alone, "(?x)(?: b \n)");
}

TEST(SyntaxAlternatives, ASplitPatternFindsWhatTheWholeOneFinds) {
    // Alternatives that need a byte the line may lack, with groups, in the shapes the grammars use.
    std::vector<std::string> patterns{
        "^(?=\\s*$|[ ]{4}(\\S)|(.*)\\|(.*))",
        "(?x)^(?= (\\#{1,6}) \\s # heading\n | (-{3,}) $\n | ([^|]*) \\| )",
        "^(?=(a)|(b)|(a)(b))",
        "^(?=(?:x|y)z|[yz]+(q))",
    };
    std::vector<std::string> lines{"\n", "    code\n", "a | b\n", "## title\n", "---\n", "ab\n", "b\n",
                                   "yz\n", "zzq\n", "plain text\n", "a|\n", "", "x\n"};
    SearchScratch scratch;
    for (const auto& pattern : patterns) {
        ASSERT_FALSE(split_line_start_lookahead(pattern).empty()) << pattern;
        Regex ours(pattern);
        OnigurumaSearch whole(pattern);
        ASSERT_TRUE(whole.compiles()) << pattern;
        for (const auto& line : lines) {
            scratch.begin_line(line);
            Groups found;
            bool matched = ours.search(line, 0, scratch, found);
            std::optional<Groups> want = whole.search(line, 0, false);
            ASSERT_EQ(matched, want.has_value()) << pattern << " on " << line;
            if (!matched) continue;
            ASSERT_EQ(found.size(), want->size()) << pattern << " on " << line;
            for (std::size_t group = 0; group < found.size(); ++group) {
                EXPECT_EQ(found[group].matched(), (*want)[group].matched()) << pattern << " on " << line << " group " << group;
                if (!found[group].matched()) continue;
                EXPECT_EQ(found[group].start, (*want)[group].start) << pattern << " on " << line << " group " << group;
                EXPECT_EQ(found[group].end, (*want)[group].end) << pattern << " on " << line << " group " << group;
            }
        }
    }
}

}  // namespace
}  // namespace scriptory::syntax
