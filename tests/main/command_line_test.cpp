/*
 * Checks how command-line arguments turn into the queue of documents to open.
 * collect_path_arguments picks the paths out of argv, and queue_pending_paths appends them to
 * App::pending and notifies the shell. FakeShell records the events it is sent, so the
 * parameterised test compares both the queue and the notification. The remaining tests step
 * PathArguments by hand and queue twice on one App.
 */
#include "main/command_line.hpp"

#include <gtest/gtest.h>
#include <ostream>

#include "support/case_text.hpp"
#include "support/fake_shell.hpp"

namespace scriptory {
namespace {

struct ArgumentCase {
    std::vector<const char*> argv;
    std::vector<std::string> expected;
};

void PrintTo(const ArgumentCase& c, std::ostream* os) {
    // The arguments after the program's own path.
    *os << '[';
    // The separator depends on i > 1 because the loop starts at 1; an argv of one element prints
    // as [].
    for (std::size_t i = 1; i < c.argv.size(); ++i) *os << (i > 1 ? ", " : "") << testing::quoted(c.argv[i]);
    *os << ']';
}

class PathArgumentsTest : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(PathArgumentsTest, KeepsDocumentPathsInOrder) {
    const auto& c = GetParam();
    App app;
    testing::FakeShell shell;
    // argv here has no null pointer after its last element, so collecting has to stop by the
    // count.
    queue_pending_paths(app, shell, collect_path_arguments(static_cast<int>(c.argv.size()), c.argv.data()));
    EXPECT_EQ(app.pending, c.expected);
    // One "open-pending" exactly when something was queued.
    EXPECT_EQ(shell.events.size(), c.expected.empty() ? 0u : 1u);
    if (!shell.events.empty()) {
        EXPECT_EQ(shell.events[0].first, "open-pending");
        EXPECT_TRUE(shell.events[0].second.is_null());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PathArgumentsTest,
    ::testing::Values(
        ArgumentCase{{"/usr/bin/scriptory"}, {}},
        ArgumentCase{{"/usr/bin/scriptory", "a.md", "-x", "--flag", "-", "", "b.md"}, {"a.md", "", "b.md"}},
        // The program's own path is skipped even when it looks like a document.
        ArgumentCase{{"notes.md", "other.md"}, {"other.md"}},
        ArgumentCase{{"-scriptory", "-a", "--automation"}, {}},
        // Invalid UTF-8 does not stop the program: invalid parts become U+FFFD.
        ArgumentCase{{"scriptory", "caf\xE9.md", "\xF0\x9F\x98\x80.md"}, {"caf\xEF\xBF\xBD.md", "\xF0\x9F\x98\x80.md"}}));

TEST(PathArguments, NextYieldsEndRepeatedly) {
    const char* argv[] = {"scriptory", "a.md"};
    PathArguments arguments(2, argv);
    EXPECT_EQ(arguments.next_path_argument(), "a.md");
    // Asked twice: once past the count of 2, the sequence must keep answering nullopt and not read
    // beyond argv.
    EXPECT_EQ(arguments.next_path_argument(), std::nullopt);
    EXPECT_EQ(arguments.next_path_argument(), std::nullopt);
}

TEST(PendingQueue, LaterPathsFollowEarlierOnes) {
    App app;
    testing::FakeShell shell;
    queue_pending_paths(app, shell, {"a.md"});
    queue_pending_paths(app, shell, {"b.md", "c.md"});
    EXPECT_EQ(app.pending, (std::vector<std::string>{"a.md", "b.md", "c.md"}));
}

}  // namespace
}  // namespace scriptory
