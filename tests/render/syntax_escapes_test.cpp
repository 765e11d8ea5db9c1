// The escapes read as sets of characters are those that Oniguruma itself reads so.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "render/support/oniguruma_search.hpp"
#include "render/syntax_escapes.hpp"

namespace scriptory::syntax {
namespace {

// The ASCII characters that \c (with a category name after \p and \P) matches alone.
std::set<char> matched_by(char c) {
    std::string pattern = std::string("\\A\\") + c + (c == 'p' || c == 'P' ? "{L}" : "") + "\\z";
    OnigurumaSearch search(pattern);
    std::set<char> matched;
    if (!search.compiles()) return matched;
    for (int byte = 1; byte < 0x80; ++byte) {
        std::string subject(1, static_cast<char>(byte));
        if (search.search(subject, 0, false)) matched.insert(static_cast<char>(byte));
    }
    return matched;
}

TEST(SyntaxEscapes, ClassLettersAreTheEscapesOnigurumaReadsAsSets) {
    for (char c : std::string("wWdDsShHpP")) {
        EXPECT_TRUE(is_class_letter(c)) << c;
        EXPECT_GT(matched_by(c).size(), 1u) << c;
    }
    // \h is a hexadecimal digit, and \H anything else.
    EXPECT_EQ(matched_by('h'), (std::set<char>{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd',
                                               'e', 'f', 'A', 'B', 'C', 'D', 'E', 'F'}));
    EXPECT_TRUE(matched_by('H').count('g'));
    EXPECT_FALSE(matched_by('H').count('a'));
    // One character each, or something other than a character.
    for (char c : std::string("tnrfvaebBAzZG.-\\")) {
        EXPECT_FALSE(is_class_letter(c)) << c;
        EXPECT_LE(matched_by(c).size(), 1u) << c;
    }
    EXPECT_FALSE(is_class_letter('\0'));
}

}  // namespace
}  // namespace scriptory::syntax
