// The per-thread memo of regexes made from captured text.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "render/syntax_backref_regexes.hpp"

namespace scriptory::syntax {
namespace {

bool matches(const Regex& regex, std::string_view line) {
    SearchScratch scratch;
    Groups groups;
    return regex.search(line, 0, scratch, groups);
}

TEST(SyntaxBackrefRegexes, SameTextGivesTheSameRegexOnOneThread) {
    auto first = backref_regex_for("^EOF$");
    // Shared pointers compare by address, so this asks for the very same object, not an equal one.
    EXPECT_EQ(backref_regex_for("^EOF$"), first);
    EXPECT_NE(backref_regex_for("^END$"), first);
    // `$` also matches before a final line break.
    EXPECT_TRUE(matches(*first, "EOF\n"));
    EXPECT_FALSE(matches(*first, "END\n"));
}

TEST(SyntaxBackrefRegexes, ARegexHeldAcrossAClearStaysUsable) {
    // This pointer shares ownership, so the regex lives on when the memo drops its own reference.
    auto held = backref_regex_for("^(~~~)$");
    // Enough distinct texts to clear the memo more than once.
    for (int i = 0; i < 1000; ++i) {
        std::string text = "d" + std::to_string(i);
        EXPECT_TRUE(matches(*backref_regex_for("^" + text + "$"), text));
    }
    EXPECT_TRUE(matches(*held, "~~~"));
    EXPECT_FALSE(matches(*held, "~~"));
    // The text may have been compiled anew by now, so only what it matches is checked, not its
    // address.
    auto again = backref_regex_for("^(~~~)$");
    EXPECT_TRUE(matches(*again, "~~~"));
}

TEST(SyntaxBackrefRegexes, EachThreadHasItsOwnMemo) {
    auto here = backref_regex_for("^x$");
    std::shared_ptr<const Regex> there;
    // The join must come before `there` is read; both regexes are still held then, so different
    // addresses mean two objects.
    std::thread([&] { there = backref_regex_for("^x$"); }).join();
    ASSERT_TRUE(there);
    EXPECT_NE(there, here);
    EXPECT_TRUE(matches(*there, "x"));
}

}  // namespace
}  // namespace scriptory::syntax
