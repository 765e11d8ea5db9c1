/*
 * Drives dispatch_command with command names and JSON arguments and checks the answer together
 * with its effects on App, the shell and the disk. The fixture points the data and config
 * directories into a temporary folder, so recovery.json can be created and looked for without
 * touching the user's own. Tests that need that file call make_recovery_file first, because it
 * also records the claimed file in app.draft_files. Most effects are then read from App's fields
 * or from what FakeShell recorded.
 */
#include "main/dispatch.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "commands/app_dirs.hpp"
#include "support/call_command.hpp"
#include "support/fake_shell.hpp"
#include "support/temp_dir.hpp"

namespace scriptory {
namespace {

using testing::call_command;
using testing::FakeShell;
using testing::TempDir;

// Written out by hand: a new command is covered by the test that loops over this list once its
// name is added here.
const char* kAllCommands[] = {
    "startup", "save_settings", "render", "open_file", "read_file", "save_file", "save_dialog",
    "open_dialog", "pick_image", "export_html", "print", "list_folder", "forget_recent",
    "update_draft", "discard_draft", "set_dirty", "take_pending", "unwatch", "open_external",
    "close_window", "quit"};

class DispatchTest : public ::testing::Test {
protected:
    TempDir data;
    // Must stay below data, since members are initialised in order of declaration and this one
    // reads data's path.
    testing::ScopedEnv xdg_data{"XDG_DATA_HOME", data.path()};
    testing::ScopedEnv xdg_config{"XDG_CONFIG_HOME", data / "config"};
    App app;
    FakeShell shell;

    std::string recovery() const { return data / (std::string(kAppId) + "/recovery.json"); }
    // recovery.json as the app's own draft file, claimed as its first draft would claim it.
    void make_recovery_file() {
        // The claim goes into app.draft_files.own, so the app treats the file as its own. A failed
        // ASSERT leaves just this helper, not the test that called it.
        auto claimed = claim_draft_file(data / kAppId);
        ASSERT_TRUE(claimed) << claimed.error();
        ASSERT_EQ(claimed.value().path, recovery());
        app.draft_files.own = std::move(claimed.value());
        testing::write_file_bytes(recovery(), "{}");
    }
};

TEST_F(DispatchTest, EveryCommandIsHandledAndAnsweredOnce) {
    // Empty arguments: each command answers (a value or its argument error), none hangs.
    for (const char* name : kAllCommands) {
        // These two end the program or its window; they have tests of their own below.
        if (std::string(name) == "quit" || std::string(name) == "close_window") continue;
        auto answer = call_command(app, shell, name);
        EXPECT_TRUE(answer.has_value()) << name;
    }
}

TEST_F(DispatchTest, NamesOutsideTheTableAreNotHandled) {
    // Near misses: other letter case, a hyphen for the underscore, a trailing space, a longer
    // name, the empty name. Matching must be exact.
    for (const char* name : {"Quit", "QUIT", "take_Pending", "set-dirty", "", "quit ", "renders",
                             "open_files", "x"}) {
        bool responded = false;
        // The callback sets the flag, so the test sees that an unknown name is refused by the
        // return value alone and the caller is still free to answer.
        CommandCall call{name, Json::object(), {}, [&](Answer) { responded = true; }};
        EXPECT_FALSE(dispatch_command(app, shell, std::move(call))) << name;
        EXPECT_FALSE(responded) << name;
    }
    EXPECT_EQ(unknown_command_text("Quit"), "неизвестная команда: Quit");
}

TEST_F(DispatchTest, SetDirtyRejectsWrongTypesBeforeTheBodyRuns) {
    app.dirty = true;
    make_recovery_file();
    // A string, a number, null, a missing key and a key in the wrong case. The 0 matters most:
    // read as false it would clear the flag and delete the draft, which the checks after the loop
    // would show.
    for (Json args : {Json{{"dirty", "x"}}, Json{{"dirty", 0}}, Json{{"dirty", nullptr}}, Json::object(),
                      Json{{"Dirty", false}}}) {
        auto answer = call_command(app, shell, "set_dirty", args);
        ASSERT_TRUE(answer);
        EXPECT_FALSE(answer->ok()) << args.dump();
        // The message has to name both the argument and the command.
        EXPECT_NE(answer->error().find("dirty"), std::string::npos) << answer->error();
        EXPECT_NE(answer->error().find("set_dirty"), std::string::npos) << answer->error();
    }
    EXPECT_TRUE(app.dirty);
    EXPECT_TRUE(testing::file_exists(recovery()));
}

TEST_F(DispatchTest, SetDirtyFalseDropsTheDraftAndDeletesRecoveryFile) {
    make_recovery_file();
    app.draft = Draft{};
    // Setting true keeps the draft and its file, and the unknown key "extra" is ignored rather
    // than refused.
    auto answer = call_command(app, shell, "set_dirty", {{"dirty", true}, {"extra", 1}});
    ASSERT_TRUE(answer && answer->ok());
    EXPECT_TRUE(app.dirty);
    EXPECT_TRUE(testing::file_exists(recovery()));
    EXPECT_TRUE(app.draft.has_value());

    // False clears three things together: the flag, the draft in memory and the file on disk. The
    // answer is null.
    answer = call_command(app, shell, "set_dirty", {{"dirty", false}});
    ASSERT_TRUE(answer && answer->ok());
    EXPECT_TRUE(answer->value().is_null());
    EXPECT_FALSE(app.dirty);
    EXPECT_FALSE(app.draft.has_value());
    EXPECT_FALSE(testing::file_exists(recovery()));
}

TEST_F(DispatchTest, TakePendingTakesTheWholeQueueOnce) {
    app.pending = {"a.md", "", "b.md"};
    auto first = call_command(app, shell, "take_pending");
    auto second = call_command(app, shell, "take_pending");
    // The empty string in the middle is an entry like the others. The second call answers an empty
    // array, not null, so the page can always loop over the result.
    EXPECT_EQ(first->value(), Json::parse(R"(["a.md","","b.md"])"));
    EXPECT_EQ(second->value(), Json::array());
}

TEST_F(DispatchTest, QuitClearsDirtyDeletesRecoveryAndEndsTheLoop) {
    app.dirty = true;
    app.draft = Draft{};
    make_recovery_file();
    auto answer = call_command(app, shell, "quit");
    ASSERT_TRUE(answer && answer->ok());
    EXPECT_TRUE(app.quitting);
    EXPECT_FALSE(app.dirty);
    EXPECT_FALSE(testing::file_exists(recovery()));
    // One entry means the loop was asked to end once, with code 0.
    EXPECT_EQ(shell.exit_codes, std::vector<int>{0});
    EXPECT_TRUE(app.draft.has_value());  // quit leaves the held draft alone
}

TEST_F(DispatchTest, QuitWaitsForAHolderOfTheDraftLock) {
    // A writer holding the draft lock (as update_draft does) finishes first; quit then deletes.
    make_recovery_file();
    app.dirty = true;
    // While the test holds this lock, quit has to wait before it changes anything.
    std::unique_lock held(app.draft_mutex);
    std::thread quitter([&] { call_command(app, shell, "quit"); });
    // A slow thread cannot make the next check fail: if quit has not started within 50 ms, the
    // flag is still false.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(app.quitting);  // still waiting for the lock
    // Rewrites the file while quit waits. Had quit deleted it before taking the lock, this late
    // copy would survive and the last check would find it.
    testing::write_file_bytes(recovery(), R"({"late":true})");
    held.unlock();
    quitter.join();
    EXPECT_TRUE(app.quitting);
    EXPECT_FALSE(testing::file_exists(recovery()));
}

TEST_F(DispatchTest, WindowCommandsGoToTheShell) {
    EXPECT_TRUE(call_command(app, shell, "close_window")->ok());
    EXPECT_EQ(shell.close_requests, 1);
    EXPECT_TRUE(call_command(app, shell, "print")->ok());
    // Makes the fake shell's print fail; its text must reach the caller unchanged as the answer's
    // error.
    shell.print_error = "печать недоступна";
    auto failed = call_command(app, shell, "print");
    EXPECT_EQ(failed->error(), "печать недоступна");
}

TEST_F(DispatchTest, UnwatchStopsTheWatch) {
    app.watcher = FileWatch{"/x.md", nullptr, nullptr};
    EXPECT_TRUE(call_command(app, shell, "unwatch")->ok());
    EXPECT_FALSE(app.watcher.has_value());
}

TEST_F(DispatchTest, AsyncCommandsAnswerFromTheWorkerPool) {
    // Created in reverse order, so a.md coming first in the answer does not merely follow the
    // order of creation.
    testing::write_file_bytes(data / "b.md", "x");
    testing::write_file_bytes(data / "a.md", "x");
    auto answer = call_command(app, shell, "list_folder", {{"dir", data.path()}});
    ASSERT_TRUE(answer && answer->ok()) << (answer ? answer->error() : "");
    ASSERT_EQ(answer->value().size(), 2u);
    EXPECT_EQ(answer->value()[0]["name"], "a.md");
    // Argument errors of tasks are answered from the worker too.
    auto failed = call_command(app, shell, "list_folder", {{"dir", 5}});
    ASSERT_TRUE(failed);
    EXPECT_FALSE(failed->ok());
    EXPECT_NE(failed->error().find("list_folder"), std::string::npos);
}

}  // namespace
}  // namespace scriptory
