// Patterns that refer to groups of an earlier match, and the search over a whole line.
#include <gtest/gtest.h>

#include "render/syntax_regex.hpp"

namespace scriptory::syntax {
namespace {

TEST(SyntaxRegex, EscapesEverySpecialCharacter) {
    EXPECT_EQ(escape_regex_text("a\\.+*?()|[]{}^$#&-~z"),
              "a\\\\\\.\\+\\*\\?\\(\\)\\|\\[\\]\\{\\}\\^\\$\\#\\&\\-\\~z");
    EXPECT_EQ(escape_regex_text("EOF"), "EOF");
}

TEST(SyntaxRegex, SubstitutesBackreferencesWithEscapedGroupText) {
    std::string_view line = "<<a.b rest";
    // Spans are half-open byte ranges into `line`: {0, 5} is "<<a.b" and {2, 5} is "a.b". The
    // empty braces give a group that took no part.
    Groups groups{{0, 5}, {2, 5}, {}};
    EXPECT_EQ(substitute_backrefs("^\\1$", line, groups), "^a\\.b$");
    EXPECT_EQ(substitute_backrefs("x\\2y", line, groups), "xy");   // a group that took no part
    EXPECT_EQ(substitute_backrefs("x\\9y", line, groups), "xy");   // a group the match lacks
    // The pattern text is \\1\d. Its first backslash escapes the second, so the 1 is a plain
    // digit, and \d names no group; both must stay.
    EXPECT_EQ(substitute_backrefs("\\\\1\\d", line, groups), "\\\\1\\d");  // an escaped backslash
}

TEST(SyntaxRegex, SearchesFromAPositionSeeingTheWholeLine) {
    SearchScratch scratch;
    Groups groups;
    Regex after_colon("(?<=:)(\\w+)");
    ASSERT_TRUE(after_colon.search("a:bc d:ef", 3, scratch, groups));
    // Byte 3 is the "c" after "b", so the look-behind first holds at byte 7, past the second
    // colon. Offsets count from the line's start, not from the search's.
    EXPECT_EQ(groups[0].start, 7u);
    EXPECT_EQ(groups[1].end, 9u);

    Regex line_start("^a");
    // ^ stands only at byte 0 of the line, while \G below stands wherever the search starts.
    EXPECT_FALSE(line_start.search("aa", 1, scratch, groups));
    Regex position("\\Ga");
    ASSERT_TRUE(position.search("aa", 1, scratch, groups));
    EXPECT_EQ(groups[0].start, 1u);

    Regex optional_group("(x)|(y)");
    ASSERT_TRUE(optional_group.search("y", 0, scratch, groups));
    // `groups` is reused from the earlier searches, so a group that took no part must read as
    // unmatched here.
    EXPECT_FALSE(groups[1].matched());
    EXPECT_TRUE(groups[2].matched());
}

TEST(SyntaxRegex, APatternThatDoesNotCompileNeverMatches) {
    SearchScratch scratch;
    Groups groups;
    Regex broken("(unclosed");
    EXPECT_FALSE(broken.compiles());
    EXPECT_FALSE(broken.search("(unclosed", 0, scratch, groups));
}

}  // namespace
}  // namespace scriptory::syntax
