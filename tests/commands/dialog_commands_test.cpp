/*
 * Calls the dialog commands directly with a fake shell in place of real windows. The shell keeps
 * the requests it receives and gives back a prepared answer, so tests check both what was asked of
 * the dialog and what the command returned. The last test covers the file name patterns made from
 * extensions.
 */
#include "commands/dialog_commands.hpp"

#include <gtest/gtest.h>

#include "commands/app.hpp"
#include "commands/command_args.hpp"
#include "commands/file_dialog.hpp"
#include "support/fake_shell.hpp"

namespace scriptory {
namespace {

class DialogCommandsTest : public ::testing::Test {
protected:
    App app;
    testing::FakeShell shell;
    // Built from app and shell, so it must stay declared after them: members are initialised in
    // declaration order.
    CommandContext ctx{app, shell, {}};

    Answer run(Answer (*body)(CommandContext&, const Args&), const char* name, Json args) {
        return body(ctx, Args(name, args));
    }
    // Needs at least one recorded request; a test that expects none looks at shell.dialogs itself.
    const FileDialogRequest& last() { return shell.dialogs.back(); }
};

TEST_F(DialogCommandsTest, OpenDialogOffersMarkdownThenAllFiles) {
    shell.dialog_answer = std::optional<std::string>("/home/u/a.md");
    Answer answer = run(open_dialog, "open_dialog", {{"dir", "/home/u"}});
    EXPECT_EQ(answer.value(), "/home/u/a.md");
    EXPECT_EQ(last().title, "Открыть Markdown");
    EXPECT_EQ(last().kind, FileDialogRequest::Kind::Open);
    ASSERT_EQ(last().filters.size(), 2u);
    EXPECT_EQ(last().filters[0].name, "Markdown");
    EXPECT_EQ(last().filters[0].extensions,
              (std::vector<std::string>{"md", "markdown", "mdown", "mkd", "mkdn", "mdx", "txt"}));
    EXPECT_EQ(last().filters[1].name, "Все файлы");
    EXPECT_EQ(last().start_dir, "/home/u");
}

// The three ways of giving no folder must all end as nullopt, not as an empty path.
TEST_F(DialogCommandsTest, StartFolderIsLeftToTheSystemWhenNullAbsentOrEmpty) {
    for (Json args : {Json{{"dir", nullptr}}, Json::object(), Json{{"dir", ""}}}) {
        run(open_dialog, "open_dialog", args);
        EXPECT_EQ(last().start_dir, std::nullopt) << args.dump();
    }
}

TEST_F(DialogCommandsTest, SaveDialogTitlesAndFiltersFollowExport) {
    run(save_dialog, "save_dialog", {{"name", "Заметки.html"}, {"export", true}});
    EXPECT_EQ(last().title, "Экспорт в HTML");
    EXPECT_EQ(last().kind, FileDialogRequest::Kind::Save);
    ASSERT_EQ(last().filters.size(), 1u);
    EXPECT_EQ(last().filters[0].name, "HTML");
    EXPECT_EQ(last().preset_name, "Заметки.html");

    run(save_dialog, "save_dialog", {{"name", ""}, {"export", false}, {"dir", "/tmp"}});
    EXPECT_EQ(last().title, "Сохранить");
    EXPECT_EQ(last().filters[0].extensions, (std::vector<std::string>{"md", "markdown"}));
    EXPECT_EQ(last().preset_name, "");  // set even when empty
    EXPECT_EQ(last().start_dir, "/tmp");
}

// `export` has no default, and a name of the wrong type is refused too. Both throw before the
// shell is asked for a dialog.
TEST_F(DialogCommandsTest, SaveDialogWithoutExportShowsNothing) {
    EXPECT_THROW(run(save_dialog, "save_dialog", {{"name", "a.md"}}), ArgumentError);
    EXPECT_THROW(run(save_dialog, "save_dialog", {{"name", 1}, {"export", true}}), ArgumentError);
    EXPECT_TRUE(shell.dialogs.empty());
}

// No answer is prepared, which stands for a cancelled dialog: a success holding null, not an
// error.
TEST_F(DialogCommandsTest, PickImageOffersOnlyImagesAndCancelAnswersNull) {
    Answer answer = run(pick_image, "pick_image", Json::object());
    EXPECT_TRUE(answer.ok());
    EXPECT_TRUE(answer.value().is_null());
    EXPECT_EQ(last().title, "Вставить картинку");
    ASSERT_EQ(last().filters.size(), 1u);
    EXPECT_EQ(last().filters[0].extensions,
              (std::vector<std::string>{"png", "jpg", "jpeg", "gif", "webp", "svg", "bmp", "ico", "avif"}));
}

// Letters become a pair such as [mM] and digits stay as they are. A lone "*" is passed through
// without "*.", which would leave out names that have no dot.
TEST(FileDialogPattern, MatchesAnyLetterCase) {
    EXPECT_EQ(case_insensitive_pattern("md"), "*.[mM][dD]");
    EXPECT_EQ(case_insensitive_pattern("mp4"), "*.[mM][pP]4");
    EXPECT_EQ(case_insensitive_pattern("*"), "*");
}

}  // namespace
}  // namespace scriptory
