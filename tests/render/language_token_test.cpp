#include <gtest/gtest.h>

#include "render/language_token.hpp"

namespace scriptory {
namespace {

TEST(LanguageToken, CutsAtTheFirstCommaAndTrimsUnicodeSpace) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"python", "python"},
        {"python,linenos", "python"},
        {" py ", "py"},
        {"\xC2\xA0py\xE3\x80\x80", "py"},       // no-break space and ideographic space
        {"\xE2\x80\x83 c++ ,x", "c++"},          // em space
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},  // letters outside ASCII stay
        {",python", ""},
        {"  ", ""},
        {"", ""},
    };
    for (auto [language, token] : cases) EXPECT_EQ(language_token(language), token) << language;
}

}  // namespace
}  // namespace scriptory
