// The parser's guards, on small grammars written for the purpose: the step over a pop that
// would undo an empty push, and the failures that make a block fall back to plain text.
#include <gtest/gtest.h>

#include "render/support/grammar_bytes.hpp"
#include "render/syntax_highlighter.hpp"
#include "render/syntax_parser.hpp"

namespace scriptory::syntax {
namespace {

using scriptory::testing::grammar_rules;
using scriptory::testing::one_grammar_set;
using scriptory::testing::TestContext;
using scriptory::testing::TestPattern;
using scriptory::testing::zlib_compressed;
using Op = TestPattern::Op;

std::string highlight_with(std::vector<TestContext> contexts, std::string_view code) {
    std::string set_bytes = one_grammar_set(zlib_compressed(grammar_rules(std::move(contexts))));
    SyntaxSet set(set_bytes);
    return highlight_with_syntax(set, 0, code);
}

TEST(SyntaxParser, StepsOverAnEmptyPopRightAfterAnEmptyPush) {
    // __start pushes main without consuming; main pops without consuming unless an "x" comes
    // first. Without the step this would push and pop at "a" forever.
    std::vector<TestContext> grammar{
        {"__start", {"source.test"}, {{"", {}, Op::Push, {1}}}},
        {"main", {}, {{"x", {"keyword.test"}, Op::None, {}}, {"", {}, Op::Pop, {}}}},
    };
    EXPECT_EQ(highlight_with(grammar, "ax\nxa"),
              "<span class=\"hl-source hl-test\">a<span class=\"hl-keyword hl-test\">x</span>\n"
              "<span class=\"hl-keyword hl-test\">x</span>a</span>");
}

TEST(SyntaxParser, FailsWhenAGrammarPopsItsLastContext) {
    std::vector<TestContext> grammar{
        {"__start", {"source.test"}, {{"y", {}, Op::Pop, {}}}},
    };
    EXPECT_THROW(highlight_with(grammar, "ay\n"), ParseError);
    EXPECT_EQ(highlight_with(grammar, "ab\n"), "<span class=\"hl-source hl-test\">ab\n</span>");
}

TEST(SyntaxParser, FailsWhenAGrammarNeverMovesOn) {
    // An empty set of the same context again and again: no push to judge a loop by.
    std::vector<TestContext> grammar{
        {"__start", {"source.test"}, {{"", {}, Op::Set, {0}}}},
    };
    EXPECT_THROW(highlight_with(grammar, "a\n"), ParseError);
}

TEST(SyntaxParser, FailsWhenAGrammarNestsWithoutEnd) {
    std::vector<TestContext> grammar{
        {"__start", {"source.test"}, {{".", {}, Op::Push, {0}}}},
    };
    EXPECT_NO_THROW(highlight_with(grammar, std::string(100, 'a')));
    EXPECT_THROW(highlight_with(grammar, std::string(20000, 'a')), ParseError);
}

}  // namespace
}  // namespace scriptory::syntax
