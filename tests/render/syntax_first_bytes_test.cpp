// The first bytes worked out from grammar patterns: a search is skipped when none of them occurs
// in the rest of the line, so a byte left out would lose a real match. Each case names bytes that
// must be in the set and bytes that must not (checked against Oniguruma's own matching too).
#include <gtest/gtest.h>

#include <string>

#include "render/syntax_first_bytes.hpp"
#include "render/syntax_regex.hpp"

namespace scriptory::syntax {
namespace {

struct Case {
    const char* pattern;
    const char* in;   // bytes that can begin a match
    const char* out;  // bytes that cannot
};

class FirstBytes : public ::testing::TestWithParam<Case> {};

TEST_P(FirstBytes, HoldEveryByteAMatchCanBeginWith) {
    const Case& c = GetParam();
    auto set = first_bytes(c.pattern);
    ASSERT_TRUE(set) << c.pattern;
    Regex regex(c.pattern);
    SearchScratch scratch;
    Groups groups;
    for (const char* at = c.in; *at; ++at) EXPECT_TRUE(set->has(static_cast<unsigned char>(*at))) << c.pattern << " " << *at;
    for (const char* at = c.out; *at; ++at) {
        EXPECT_FALSE(set->has(static_cast<unsigned char>(*at))) << c.pattern << " " << *at;
        // Oniguruma agrees: no match begins with that byte.
        std::string line(1, *at);
        line += "xyz0 _;";
        if (regex.search(line, 0, scratch, groups)) {
            EXPECT_NE(groups[0].start, 0u) << c.pattern << " " << *at;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, FirstBytes,
    ::testing::Values(Case{"\\b(if|else|while)\\b", "iew", "IxW_ ("},
                      Case{"(?i)\\b(select|from)\\b", "sSfF", "xX_ "},
                      Case{"(?x) \\# [a-z]+  # a comment\n | @", "#@", "a "},
                      Case{"a?b*c", "abc", "xd"},
                      Case{"(?:x{0,2}|y{,3})z", "xyz", "w"},
                      Case{"x{2}", "x", "{"},
                      Case{"(?<=\\.)[A-Z_]\\w*", "AZ_", "a.1"},
                      Case{"(?=\\d)\\h+", "0af", "g"},
                      Case{"[^\"\\\\]+", "ax ", "\"\\"},
                      Case{"[\\x00-\\x1f-]", "\t\x01-", "a "},
                      Case{"(?i:[a-c])d", "aAbBcC", "dD"},
                      Case{"\\s*(//|/\\*)", "/ \t", "a*"},
                      Case{"(?<name>\\$)\\{", "$", "{"},
                      Case{"\\\\[abc]", "\\", "abc"}));

TEST(FirstBytes, AreNotGivenWhenAMatchCanBeEmptyAnyByteCanBeginOneOrTheReadingIsUnsure) {
    for (const char* pattern : {"a*", "(?=x)", "$", "\\b", "x|", "\\Gfoo", "(a)\\1", "\\Kx", "(?(1)a|b)",
                                "[a&&[^b]]", "(", "a)", "[]a]", "\\R", "\\g<1>", ".",
                                "[[:alpha:]]x", "\\.\\.|\\p{L}"})
        EXPECT_FALSE(first_bytes(pattern)) << pattern;
}

// A pattern written with other scripts, or folding case, keeps every byte that begins one.
TEST(FirstBytes, KeepTheLeadBytesOfOtherScripts) {
    auto folded = first_bytes("(?i)k");
    ASSERT_TRUE(folded);
    EXPECT_TRUE(folded->has(0xE2));  // the Kelvin sign folds to k
    auto written = first_bytes("é?x");
    ASSERT_TRUE(written);
    EXPECT_TRUE(written->has(0xC3));
    EXPECT_TRUE(written->has('x'));
    auto negated = first_bytes("[^a-z]");
    ASSERT_TRUE(negated);
    EXPECT_TRUE(negated->has(0xD0));
}

}  // namespace
}  // namespace scriptory::syntax
