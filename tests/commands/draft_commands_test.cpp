// update_draft, startup and discard_draft on a real disk, and the lock that keeps a draft from
// surviving the clearing of the unsaved flag.
#include "commands/draft_commands.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "commands/app_dirs.hpp"
#include "commands/clock.hpp"
#include "commands/command_args.hpp"
#include "commands/content_hash.hpp"
#include "commands/file_error.hpp"
#include "commands/settings.hpp"
#include "support/fake_shell.hpp"
#include "support/temp_dir.hpp"

namespace scriptory {
namespace {

using namespace std::chrono;
using testing::file_exists;
using testing::read_file_bytes;
using testing::write_file_bytes;

system_clock::time_point fixed_time() { return system_clock::time_point(seconds(1700000123) + milliseconds(999)); }
system_clock::time_point before_1970() { return system_clock::time_point(seconds(-86400) + milliseconds(500)); }

class ScopedTimeSource {
public:
    explicit ScopedTimeSource(TimeSource source) { set_time_source(source); }
    ~ScopedTimeSource() { set_time_source(nullptr); }
};

class DraftCommandsTest : public ::testing::Test {
protected:
    testing::TempDir home;
    testing::ScopedEnv config{"XDG_CONFIG_HOME", home / "config"};
    testing::ScopedEnv data{"XDG_DATA_HOME", home / "data"};
    App app;
    testing::FakeShell shell;
    CommandContext ctx{app, shell, {}};

    std::string data_dir() const { return home / (std::string("data/") + kAppId); }
    std::string recovery() const { return data_dir() + "/recovery.json"; }
    std::string offered(const std::string& name) const { return data_dir() + "/offered-drafts/" + name; }

    Answer run(Answer (*body)(CommandContext&, const Args&), const char* name, const Json& args) {
        return body(ctx, Args(name, args));
    }
    static Json page_draft(const std::string& text) {
        return {{"path", "/home/u/a.md"}, {"text", text}, {"eol", "crlf"}, {"bom", true},
                {"diskHash", "0123456789abcdef"}, {"savedAt", 12345u}};
    }
    Answer update(const std::string& text) { return run(update_draft, "update_draft", {{"draft", page_draft(text)}}); }
};

TEST_F(DraftCommandsTest, UpdateDraftWhileCleanWritesNothing) {
    EXPECT_TRUE(update("текст").ok());
    EXPECT_FALSE(file_exists(recovery()));
    EXPECT_FALSE(app.draft.has_value());
}

TEST_F(DraftCommandsTest, UpdateDraftStampsTheTimeItselfAndKeepsTheDraft) {
    ScopedTimeSource clock(fixed_time);
    app.dirty = true;
    ASSERT_TRUE(update("# Заметки\nтекст").ok());
    EXPECT_EQ(read_file_bytes(recovery()),
              "{\"path\":\"/home/u/a.md\",\"text\":\"# Заметки\\nтекст\",\"eol\":\"crlf\",\"bom\":true,"
              "\"diskHash\":\"0123456789abcdef\",\"savedAt\":1700000123}");
    ASSERT_TRUE(app.draft.has_value());
    EXPECT_EQ(app.draft->saved_at, 1700000123u);
    EXPECT_EQ(app.draft->text, "# Заметки\nтекст");
    EXPECT_EQ(std::filesystem::status(data_dir()).permissions(), std::filesystem::perms::owner_all);

    // The array form is read the same way.
    ASSERT_TRUE(run(update_draft, "update_draft", {{"draft", {nullptr, "b", "lf", false, nullptr, 0u}}}).ok());
    EXPECT_EQ(app.draft->path, std::nullopt);
    EXPECT_EQ(app.draft->text, "b");
}

TEST_F(DraftCommandsTest, AClockBefore1970StampsZero) {
    ScopedTimeSource clock(before_1970);
    app.dirty = true;
    ASSERT_TRUE(update("x").ok());
    EXPECT_EQ(app.draft->saved_at, 0u);
}

TEST_F(DraftCommandsTest, AFailedWriteKeepsTheHeldDraftAndTheFile) {
    app.dirty = true;
    ASSERT_TRUE(update("первый").ok());
    Draft held = *app.draft;
    // A folder in the way of the temporary file's rename makes the write fail.
    std::filesystem::remove(recovery());
    std::filesystem::create_directory(recovery());
    Answer answer = update("второй");
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), FileError::not_a_file().text());
    EXPECT_EQ(*app.draft, held);
    EXPECT_TRUE(std::filesystem::is_directory(recovery()));
}

TEST_F(DraftCommandsTest, AMalformedDraftIsAnArgumentErrorAndNothingIsWritten) {
    app.dirty = true;
    Json no_text = page_draft("x");
    no_text.erase("text");
    Json five = {nullptr, "x", "lf", false, 1u};
    for (const Json& draft : {no_text, five, Json("x")}) {
        try {
            run(update_draft, "update_draft", {{"draft", draft}});
            ADD_FAILURE() << "accepted " << draft.dump();
        } catch (const ArgumentError& error) {
            EXPECT_NE(std::string(error.what()).find("struct Draft"), std::string::npos) << error.what();
        }
    }
    EXPECT_THROW(run(update_draft, "update_draft", Json::object()), ArgumentError);
    EXPECT_FALSE(file_exists(recovery()));
}

TEST_F(DraftCommandsTest, StartupWithNothingStoredGivesTheDefaultsAndMakesNoFolder) {
    Answer answer = run(startup, "startup", Json::object());
    ASSERT_TRUE(answer.ok()) << answer.error();
    Json expected = {{"settings", settings_to_json(default_settings())},
                     {"recovery", Json::array()},
                     {"platform", "linux"}};
    EXPECT_EQ(answer.value().dump(), expected.dump());
    EXPECT_FALSE(file_exists(home / "data"));
    EXPECT_FALSE(file_exists(home / "config"));
}

TEST_F(DraftCommandsTest, StartupOffersTheLeftOverDraftThenDiscardRemovesIt) {
    std::filesystem::create_directories(home / "docs");
    write_file_bytes(home / "docs/a.md", "old\r\ntext\r\n");
    ScopedTimeSource clock(fixed_time);
    app.dirty = true;
    Json draft = page_draft("новый текст");
    draft["path"] = home / "docs/a.md";
    draft["diskHash"] = fnv1a_hex("old\ntext\n");
    ASSERT_TRUE(run(update_draft, "update_draft", {{"draft", draft}}).ok());
    write_file_bytes(home / "config", "");  // an unreadable settings folder still starts

    App next_run;
    CommandContext next{next_run, shell, {}};
    Answer answer = startup(next, Args("startup", Json::object()));
    ASSERT_TRUE(answer.ok()) << answer.error();
    draft["savedAt"] = 1700000123u;
    Json expected_offer = {{"id", "1700000123-0"}, {"draft", draft}, {"diskChanged", false}};
    EXPECT_EQ(answer.value()["recovery"].dump(), Json::array({expected_offer}).dump());
    EXPECT_FALSE(file_exists(recovery()));

    // Offered again at every start until discarded.
    answer = startup(next, Args("startup", Json::object()));
    EXPECT_EQ(answer.value()["recovery"].size(), 1u);
    EXPECT_TRUE(discard_draft(next, Args("discard_draft", {{"id", "1700000123-0"}})).ok());
    EXPECT_FALSE(file_exists(offered("1700000123-0.json")));
    answer = startup(next, Args("startup", Json::object()));
    EXPECT_EQ(answer.value()["recovery"], Json::array());
}

TEST_F(DraftCommandsTest, DiscardDraftTakesOnlyAPlainId) {
    std::filesystem::create_directories(offered(""));
    std::vector<std::string> bait = {offered("12a.json"), data_dir() + "/x.json", offered("1.json.json"),
                                     offered(".json")};
    for (const auto& path : bait) write_file_bytes(path, "keep");
    for (const char* id : {"", "12a", "../x", "1.json", "1/2", " 1"}) {
        Answer answer = run(discard_draft, "discard_draft", {{"id", id}});
        ASSERT_FALSE(answer.ok()) << id;
        EXPECT_EQ(answer.error(), "неверный черновик");
    }
    for (const auto& path : bait) EXPECT_TRUE(file_exists(path)) << path;
    EXPECT_TRUE(run(discard_draft, "discard_draft", {{"id", "55-0"}}).ok());  // no such file
    EXPECT_THROW(run(discard_draft, "discard_draft", {{"id", 55}}), ArgumentError);
}

TEST_F(DraftCommandsTest, ADraftNeverSurvivesTheClearingOfTheUnsavedFlag) {
    // update_draft on a worker races set_dirty(false) or quit on the main thread; whichever
    // takes the lock first, no recovery.json may remain once both are done.
    for (int round = 0; round < 200; ++round) {
        App racing;
        racing.dirty = true;
        CommandContext worker{racing, shell, {}};
        CommandContext main_thread{racing, shell, {}};
        bool by_quit = round % 2 == 1;
        std::atomic<bool> go{false};
        std::thread writer([&] {
            Json args = {{"draft", page_draft("гонка")}};
            while (!go.load()) {
            }
            (void)update_draft(worker, Args("update_draft", args));
        });
        go = true;
        // The clearing comes a little later each round, sweeping it across the writer's work.
        auto clear_at = steady_clock::now() + microseconds(round % 100 * 5);
        while (steady_clock::now() < clear_at) {
        }
        if (by_quit) (void)quit(main_thread, Args("quit", Json::object()));
        else (void)set_dirty(main_thread, Args("set_dirty", {{"dirty", false}}));
        writer.join();
        ASSERT_FALSE(file_exists(recovery())) << "round " << round << (by_quit ? " (quit)" : " (set_dirty)");
        if (!by_quit) {
            EXPECT_FALSE(racing.draft.has_value());
        }
    }
}

}  // namespace
}  // namespace scriptory
