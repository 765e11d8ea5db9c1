/*
 * Checks how open_external sorts targets into web or mail addresses, which go to the system
 * opener, and local paths, which are shown in the file manager if they exist and answered with an
 * error if not. The fake shell records what it was asked to open or reveal, so each case can also
 * check that the other route was not taken.
 */
#include <gtest/gtest.h>
#include <ostream>

#include <unistd.h>

#include "commands/app.hpp"
#include "commands/command_args.hpp"
#include "commands/session_commands.hpp"
#include "support/case_text.hpp"
#include "support/fake_shell.hpp"
#include "support/temp_dir.hpp"

namespace scriptory {
namespace {

struct ExternalCase {
    std::string target;
    // "open": handed to the opener exactly as sent; "reveal": shown in the file manager;
    // "missing": answered "файл не найден: " + absolute path.
    std::string expect;
};

void PrintTo(const ExternalCase& c, std::ostream* os) {
    *os << testing::quoted(c.target);
}

class OpenExternalTest : public ::testing::TestWithParam<ExternalCase> {
protected:
    testing::TempDir dir;
    App app;
    testing::FakeShell shell;
};

TEST_P(OpenExternalTest, RoutesByTheLowerCasedScheme) {
    const auto& c = GetParam();
    std::filesystem::create_directories(dir / "folder");
    testing::write_file_bytes(dir / "file.md", "x");
    // Relative targets are looked up from the current folder, which belongs to the whole process,
    // so each case sets it to its own temporary folder.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);

    CommandContext ctx{app, shell, {}};
    Json args{{"target", c.target}};
    Answer answer = open_external(ctx, Args("open_external", args));

    if (c.expect == "open") {
        EXPECT_TRUE(answer.ok());
        EXPECT_EQ(shell.opened, std::vector<std::string>{c.target});
        EXPECT_TRUE(shell.revealed.empty());
    } else if (c.expect == "reveal") {
        EXPECT_TRUE(answer.ok());
        EXPECT_TRUE(shell.opened.empty());
        ASSERT_EQ(shell.revealed.size(), 1u);
        EXPECT_EQ(shell.revealed[0], c.target.starts_with("/") ? c.target : dir / c.target);
    } else {
        EXPECT_EQ(answer.error(), "файл не найден: " + (dir / c.target));
        EXPECT_TRUE(shell.opened.empty());
        EXPECT_TRUE(shell.revealed.empty());
    }
}

// "http:example.org" lacks the two slashes and "ftp" is not an accepted scheme, so both are taken
// as relative paths and reported missing. "mailto:" needs no slashes.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpenExternalTest,
    ::testing::Values(ExternalCase{"https://example.org/A?b=C", "open"},
                      ExternalCase{"HTTPS://Example.ORG/Ä", "open"},
                      ExternalCase{"Http://x", "open"},
                      ExternalCase{"mailto:Someone@Example.org", "open"},
                      ExternalCase{"MAILTO:a@b", "open"},
                      ExternalCase{"http:example.org", "missing"},
                      ExternalCase{"ftp://example.org", "missing"},
                      ExternalCase{"file.md", "reveal"},
                      ExternalCase{"folder", "reveal"},
                      ExternalCase{"nothing-here.md", "missing"}));

TEST(OpenExternal, OpenerErrorsAreAnsweredAsTheirText) {
    App app;
    testing::FakeShell shell;
    shell.opener_error = "No application is registered (os error 2)";
    CommandContext ctx{app, shell, {}};
    Json args{{"target", "https://x.org"}};
    EXPECT_EQ(open_external(ctx, Args("open_external", args)).error(), *shell.opener_error);
    Json missing = Json::object();
    // A missing argument ends in an exception, not in an Answer that holds an error text.
    EXPECT_THROW(open_external(ctx, Args("open_external", missing)), ArgumentError);
}

}  // namespace
}  // namespace scriptory
