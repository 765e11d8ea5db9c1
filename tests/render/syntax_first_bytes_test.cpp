// The first bytes worked out from grammar patterns: a search is skipped when none of them occurs
// in the rest of the line, so a byte left out would lose a real match. Each case names bytes that
// must be in the set and bytes that must not (checked against Oniguruma's own matching too).
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "render/support/oniguruma_search.hpp"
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
    auto set = match_starts(c.pattern).first_bytes;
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
                      Case{"\\\\[abc]", "\\", "abc"},
                      // Classes inside classes add their members, negated ones too.
                      Case{"[^[\\s|&;]\\d]+", "ax_", " |&;0"},
                      Case{"[x[^a-y]]z", "xz0", "ab"},
                      Case{"[^[^a-c]]", "abc", "dx "}));

TEST(FirstBytes, AreNotGivenWhenAMatchCanBeEmptyAnyByteCanBeginOneOrTheReadingIsUnsure) {
    for (const char* pattern : {"a*", "(?=x)", "$", "\\b", "x|", "\\Gfoo", "(a)\\1", "\\Kx", "(?(1)a|b)",
                                "[a&&[^b]]", "(", "a)", "[]a]", "\\R", "\\g<1>", ".",
                                "[[:alpha:]]x", "\\.\\.|\\p{L}",
                                // Negated classes with members known only from above.
                                "[^\\p{L}_]x", "[^[:alpha:]]x|_", "[^[[:alpha:]]_]x"})
        EXPECT_FALSE(match_starts(pattern).first_bytes) << pattern;
}

// A pattern written with other scripts, or folding case, keeps every byte that begins one.
TEST(FirstBytes, KeepTheLeadBytesOfOtherScripts) {
    auto folded = match_starts("(?i)k").first_bytes;
    ASSERT_TRUE(folded);
    EXPECT_TRUE(folded->has(0xE2));  // the Kelvin sign folds to k
    auto written = match_starts("é?x").first_bytes;
    ASSERT_TRUE(written);
    EXPECT_TRUE(written->has(0xC3));
    EXPECT_TRUE(written->has('x'));
    auto negated = match_starts("[^a-z]").first_bytes;
    ASSERT_TRUE(negated);
    EXPECT_TRUE(negated->has(0xD0));
}

// Keyword lists and other literal beginnings: a place where none of them stands is passed over.
TEST(MatchStarts, KnowTheLiteralTextsMatchesBeginWith) {
    struct LiteralCase {
        const char* pattern;
        const char* line;
        std::size_t at;
        bool begins;
    };
    for (const LiteralCase& c : std::initializer_list<LiteralCase>{
             {"\\b(if|else|elif)\\b", "x if", 2, true},
             {"\\b(if|else|elif)\\b", "x in", 2, false},
             {"\\b(if|else|elif)\\b", "elif", 0, true},
             {"(foo|ba?r)", "br", 0, true},
             {"(foo|ba?r)", "fo", 0, false},
             {"a+b", "aab", 0, true},
             {"(?=x)xyz", "xyz", 0, true},
             {"(?=x)xyz", "xya", 0, false},
             {"\\.\\.\\.", "...", 0, true},
             {"\\.\\.\\.", "..", 0, false},
         }) {
        LiteralBeginnings literals = match_starts(c.pattern).literal_beginnings;
        ASSERT_FALSE(literals.empty()) << c.pattern;
        EXPECT_EQ(literals.begins_at(c.line, c.at), c.begins) << c.pattern << " in " << c.line;
    }
    // Unknown beginnings: folded case, optional starts, classes.
    for (const char* pattern : {"(?i)select", "a?b", "[ab]c", "\\w+", "x|\\d"})
        EXPECT_TRUE(match_starts(pattern).literal_beginnings.empty()) << pattern;
}

// The quick tests before comparing texts never rule out a place where a text stands: every place
// of a line, for a long list of texts with one-byte texts among them, against plain comparison.
TEST(MatchStarts, LiteralBeginningsAgreeWithComparingEveryText) {
    std::vector<std::string> texts{"a", "::", "->", "q"};
    for (char first = 'b'; first <= 'p'; ++first)
        for (char second = 'a'; second <= 'z'; second += 3) texts.push_back(std::string{first, second, 'x'});
    LiteralBeginnings literals(texts);
    std::string line;
    for (const auto& text : texts) line += text + " " + text.substr(0, 2) + " ";
    line += "b";  // a text's first byte at the very end
    for (std::size_t at = 0; at < line.size(); ++at) {
        bool expected = false;
        for (const auto& text : texts) expected = expected || line.compare(at, text.size(), text) == 0;
        EXPECT_EQ(literals.begins_at(line, at), expected) << "at " << at << " of " << line;
    }
}

// What every match must hold, also in what it looks ahead at, rules out lines without it.
TEST(MatchStarts, NameWhatEveryMatchHolds) {
    constexpr auto none = std::string_view::npos;
    struct NeedCase {
        const char* pattern;
        const char* line;
        std::size_t from;
        std::size_t found;  // where the first thing needed stands
    };
    for (const NeedCase& c : std::initializer_list<NeedCase>{
             {"(?=[A-Za-z_]\\w*\\s*\\()", "f (y)", 0, 2},
             {"(?=[A-Za-z_]\\w*\\s*\\()", "abc def", 0, none},
             // Literal texts, inside groups and around anchors and look-arounds too.
             {"\\b(foo|bar)\\b", "x bar", 0, 2},
             {"\\b(foo|bar)\\b", "fo ba r of", 0, none},
             {"\\b(foo|bar)\\b", "foo", 1, none},
             {"\\s*\\b(function)\\s+", "fun function", 0, 4},
             {"\\s*\\b(function)\\s+", "fun func tion", 0, none},
             {"ab\\b(?=c)cd", "abc abcd", 0, 4},
             {"(?x) ab  # comment\n cd", "ab cd abcd", 0, 6},
             // One alternative's text or the other's byte.
             {"\\s*\\b(function)\\s+|(?=\\s*[^[\\s|&;()]\\d][^[\\s|&;()]=]*\\s*\\()", "f x(", 0, 3},
             {"\\s*\\b(function)\\s+|(?=\\s*[^[\\s|&;()]\\d][^[\\s|&;()]=]*\\s*\\()", "if x then fi", 0, none},
             // Needs that begin with one byte alone: places where only that byte stands are passed.
             {"x?#", "ab#", 0, 2},
             {"x?#", "ab#", 3, none},
             {"#if\\b", "a # #i #if", 0, 7},
             {"#if\\b", "a # #i #if", 8, none},
             {"#if\\b", "##if", 0, 1},
             {"#if\\b", "x #", 0, none},
             {"\\(\\)", "ab(", 0, none},
             {"\\(\\)", "a(()", 0, 2},
             // Texts broken by what is not literal, or folding case, are not needed whole.
             {"ab+c", "ac", 0, 0},
             {"(?i)select", "SELECT", 0, 0},
         }) {
        auto required = match_starts(c.pattern).required;
        ASSERT_TRUE(required) << c.pattern;
        EXPECT_EQ(required->find(c.line, c.from), c.found) << c.pattern << " in " << c.line;
    }
    auto nested = match_starts("(?=\\s*[^[\\s|&;()]\\d][^[\\s|&;()]=]*\\s*\\()").required;
    ASSERT_TRUE(nested);
    EXPECT_TRUE(nested->bytes.has('('));
    EXPECT_FALSE(nested->bytes.has('a'));
    for (const char* pattern : {"x*", "(?!x)", "(?<=x)", "a|b?"})
        EXPECT_FALSE(match_starts(pattern).required) << pattern;

    SearchScratch scratch;
    Groups groups;
    Regex regex("(?=[A-Za-z_]\\w*\\s*\\()");
    EXPECT_FALSE(regex.search("abc def\n", 0, scratch, groups));
    ASSERT_TRUE(regex.search("x = f (y)\n", 1, scratch, groups));
    EXPECT_EQ(groups[0].start, 4u);
}

// A pattern that may match anywhere is not tried after the last place where what it needs stands:
// from every start, it finds what Oniguruma finds, wherever that place lies, on lines of ASCII and
// beyond, and when the needed text stands in part only.
TEST(MatchStarts, LeaveWhatASearchFindsAsItWasWhereWhatIsNeededEnds) {
    std::vector<std::string> patterns{
        "\\s*\\b(function)\\s+|(?=\\s*[^[\\s|&;()<>]\\d][^[\\s|&;()<>]=]*\\s*\\(\\s*\\))",
        "(?=\\s*[^{}()=\\s]*(?:[({][^{}()=\\s]*[)}])?[^{}()=\\s]*=)",
        "(?=[A-Za-z_]\\w*\\s*\\()|(?<=\\.)x",
        "\\b(?:if|else)?(?=\\s*\\{)",
    };
    std::vector<std::string> lines{"foo() {\n", "  a b c=1 d\n", "x.y (f) z\n", "function  f\n", "fun ction(\n",
                                   "if {\n", "élan = ü(\n", "  ab  \n", "(", "=", "", "a.b.c x(y) z() q=(1)\n"};
    SearchScratch scratch;
    for (const auto& pattern : patterns) {
        ASSERT_TRUE(match_starts(pattern).required) << pattern;
        ASSERT_FALSE(match_starts(pattern).first_bytes) << pattern;
        Regex ours(pattern);
        OnigurumaSearch theirs(pattern);
        ASSERT_TRUE(theirs.compiles()) << pattern;
        for (const auto& line : lines) {
            scratch.begin_line(line);
            for (std::size_t start = 0; start <= line.size(); ++start) {
                if (start < line.size() && (static_cast<unsigned char>(line[start]) & 0xC0) == 0x80) continue;
                Groups found;
                bool matched = ours.search(line, start, scratch, found);
                std::optional<Groups> want = theirs.search(line, start, false);
                ASSERT_EQ(matched, want.has_value()) << pattern << " on " << line << " from " << start;
                if (!matched) continue;
                ASSERT_EQ(found.size(), want->size()) << pattern;
                for (std::size_t group = 0; group < found.size(); ++group) {
                    EXPECT_EQ(found[group].start, (*want)[group].start) << pattern << " on " << line << " from " << start;
                    EXPECT_EQ(found[group].end, (*want)[group].end) << pattern << " on " << line << " from " << start;
                }
            }
        }
    }
}

// Patterns whose every match begins where a line begins are tried only there.
TEST(MatchStarts, TellPatternsThatOnlyMatchWhereALineBegins) {
    for (const char* pattern : {"^\\s*$", "(?x) ^ (?= a | b )", "(?i)^(x|y)", "\\b^a", "(?=#)^#|^\\s", "\\Aa", "(^a)b"})
        EXPECT_TRUE(match_starts(pattern).line_start_only) << pattern;
    for (const char* pattern : {"a^", "a|^b", "x?^y", "(^a)?b", "(?:^)*a", "\\s*^a", "\\G^a", "(?<=^)a"})
        EXPECT_FALSE(match_starts(pattern).line_start_only) << pattern;
}

// Searches of such patterns from inside a line still find what a full search finds: a match
// after a line break, and none at the very end after the last one.
TEST(MatchStarts, LeaveWhatASearchFindsAsItWas) {
    SearchScratch scratch;
    Groups groups;
    Regex blank("^\\s*$");
    EXPECT_FALSE(blank.search("ab\n", 1, scratch, groups));
    ASSERT_TRUE(blank.search("ab\n \n", 1, scratch, groups));
    EXPECT_EQ(groups[0].start, 3u);
    Regex second("^b");
    ASSERT_TRUE(second.search("ab\nbc", 1, scratch, groups));
    EXPECT_EQ(groups[0].start, 3u);
    EXPECT_FALSE(second.search("ab\ncb", 1, scratch, groups));
    ASSERT_TRUE(second.search("bc", 0, scratch, groups));
    EXPECT_EQ(groups[0].start, 0u);
}

}  // namespace
}  // namespace scriptory::syntax
