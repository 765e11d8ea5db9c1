// The parser on small grammars written for the purpose: which match wins, the step over a pop
// that would undo an empty push, and the failures that make a block fall back to plain text.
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

TEST(SyntaxParser, TheEarliestMatchWinsAndTheFirstListedWinsATie) {
    // A pattern that may begin with an earlier byte is tried first, yet may match no earlier
    // than one listed before it; and a list longer than one word of bits keeps its order.
    auto scoped = [](std::string regex, std::string name) {
        return TestPattern{std::move(regex), {"keyword." + name}, Op::None, {}};
    };
    auto span = [](std::string_view name, std::string_view text) {
        return "<span class=\"hl-keyword hl-" + std::string(name) + "\">" + std::string(text) + "</span>";
    };
    std::vector<TestPattern> fillers;
    for (int i = 0; i < 70; ++i) fillers.push_back(scoped("q" + std::to_string(i) + "q", "filler"));
    auto after_fillers = [&](std::vector<TestPattern> patterns) {
        std::vector<TestPattern> all = fillers;
        all.insert(all.end(), patterns.begin(), patterns.end());
        return all;
    };
    struct Case {
        std::vector<TestPattern> patterns;
        std::string line;
        std::string inside;  // the highlighted line inside the grammar's own span
    };
    std::vector<Case> cases{
        {{scoped("bc", "first"), scoped("[ab]c", "second")}, "a bc", "a " + span("first", "bc")},
        {{scoped("[ab]c", "first"), scoped("bc", "second")}, "a bc", "a " + span("first", "bc")},
        {{scoped("c", "first"), scoped("b", "second")}, "abc", "a" + span("second", "b") + span("first", "c")},
        {{scoped("(?=c)", "empty"), scoped("[bc]+", "word")}, "abc", "a" + span("word", "bc")},
        {{scoped("x*c", "first"), scoped("b", "second")}, "abc", "a" + span("second", "b") + span("first", "c")},
        {after_fillers({scoped("bc", "first"), scoped("[ab]c", "second")}), "a bc", "a " + span("first", "bc")},
        {after_fillers({scoped("[ab]c", "first"), scoped("c", "second")}), "a bc", "a " + span("first", "bc")},
    };
    for (const Case& c : cases) {
        std::vector<TestContext> grammar{{"__start", {"source.test"}, c.patterns}};
        EXPECT_EQ(highlight_with(grammar, c.line), "<span class=\"hl-source hl-test\">" + c.inside + "</span>")
            << c.line << " with " << c.patterns.size() << " patterns, first " << c.patterns.front().regex;
    }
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
