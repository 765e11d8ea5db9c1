// update_draft, startup and discard_draft on a real disk, and the lock that keeps a draft from
// surviving the clearing of the unsaved flag.
#include "commands/draft_commands.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>

#include "commands/app.hpp"
#include "commands/app_dirs.hpp"
#include "commands/clock.hpp"
#include "commands/command_args.hpp"
#include "commands/content_hash.hpp"
#include "commands/file_error.hpp"
#include "commands/session_commands.hpp"
#include "commands/settings.hpp"
#include "support/app_home.hpp"
#include "support/child_process.hpp"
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

class DraftCommandsTest : public ::testing::Test, protected testing::AppInTempHome {
protected:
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

TEST_F(DraftCommandsTest, UpdateDraftTakesTheObjectFormOfTheLineEnding) {
    app.dirty = true;
    Json draft = page_draft("x");
    draft["eol"] = {{"crlf", nullptr}};
    Answer answer = run(update_draft, "update_draft", {{"draft", draft}});
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(app.draft->eol, Eol::Crlf);
    EXPECT_EQ(Json::parse(read_file_bytes(recovery()))["eol"], "crlf");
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
    Json draft = page_draft("новый текст");
    draft["path"] = home / "docs/a.md";
    draft["diskHash"] = fnv1a_hex("old\ntext\n");
    {
        // The run that wrote the draft ends before the next one starts.
        App first_run;
        first_run.dirty = true;
        CommandContext first{first_run, shell, {}};
        ASSERT_TRUE(update_draft(first, Args("update_draft", {{"draft", draft}})).ok());
    }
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

TEST_F(DraftCommandsTest, StartupRemovesTheTemporaryFilesOfKilledDraftWritesOnly) {
    std::filesystem::create_directories(data_dir());
    std::string stale = data_dir() + "/.recovery.json.scpt-" + std::to_string(testing::ended_process_id()) + "-4.tmp";
    std::string ours = data_dir() + "/.recovery.json.scpt-" + std::to_string(::getpid()) + "-4.tmp";
    write_file_bytes(stale, "{\"text\":");
    write_file_bytes(ours, "{\"text\":");
    ASSERT_TRUE(run(startup, "startup", Json::object()).ok());
    EXPECT_FALSE(file_exists(stale));
    EXPECT_TRUE(file_exists(ours));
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

TEST_F(DraftCommandsTest, APageStartedAgainInTheSameRunIsOfferedTheEarlierPagesUnsavedText) {
    ScopedTimeSource clock(fixed_time);
    ASSERT_TRUE(run(startup, "startup", Json::object()).ok());
    app.dirty = true;
    ASSERT_TRUE(update("текст упавшей страницы").ok());

    // The web process ends and a fresh page starts: it knows nothing of that text.
    Answer answer = run(startup, "startup", Json::object());
    ASSERT_TRUE(answer.ok()) << answer.error();
    Json offers = answer.value()["recovery"];
    ASSERT_EQ(offers.size(), 1u) << offers.dump();
    EXPECT_EQ(offers[0]["draft"]["text"], "текст упавшей страницы");
    std::string id = offers[0]["id"];
    EXPECT_FALSE(app.dirty.load()) << "the fresh page starts clean";
    EXPECT_FALSE(app.draft.has_value());

    // The new page's own work, saved or given up, leaves the offer alone.
    app.dirty = true;
    ASSERT_TRUE(update("новая страница").ok());
    ASSERT_TRUE(run(set_dirty, "set_dirty", {{"dirty", false}}).ok());
    ASSERT_TRUE(run(quit, "quit", Json::object()).ok());
    EXPECT_TRUE(file_exists(offered(id + ".json")));
    answer = run(startup, "startup", Json::object());
    ASSERT_EQ(answer.value()["recovery"].size(), 1u);
    EXPECT_EQ(answer.value()["recovery"][0]["draft"]["text"], "текст упавшей страницы");
}

// Two copies of the program running at once, each with its own App in this process: the locks
// they hold on their draft files are the same advisory locks two processes hold.
class TwoRunsTest : public DraftCommandsTest {
protected:
    std::unique_ptr<App> other = std::make_unique<App>();
    CommandContext other_ctx{*other, shell, {}};

    Answer update_in(CommandContext& run_ctx, const std::string& text) {
        run_ctx.app.dirty = true;
        return update_draft(run_ctx, Args("update_draft", {{"draft", page_draft(text)}}));
    }
    static Json offers_of(CommandContext& run_ctx) {
        Answer answer = startup(run_ctx, Args("startup", Json::object()));
        EXPECT_TRUE(answer.ok()) << answer.error();
        return answer.value()["recovery"];
    }
    std::string text_in(const std::string& path) const { return Json::parse(read_file_bytes(path))["text"]; }
};

TEST_F(TwoRunsTest, ALiveRunsDraftIsNeitherOfferedMovedReplacedNorDeletedByAnother) {
    ASSERT_TRUE(update_in(ctx, "первая копия").ok());
    std::string first_file = recovery();
    ASSERT_EQ(text_in(first_file), "первая копия");

    // The second copy starts while the first still runs: nothing to offer, nothing moved.
    EXPECT_EQ(offers_of(other_ctx), Json::array());
    EXPECT_EQ(text_in(first_file), "первая копия");
    EXPECT_FALSE(file_exists(offered("")));

    // Its drafts go to a file of its own, of the same form.
    ASSERT_TRUE(update_in(other_ctx, "вторая копия").ok());
    std::string second_file = data_dir() + "/recovery-1.json";
    EXPECT_EQ(text_in(second_file), "вторая копия");
    EXPECT_EQ(text_in(first_file), "первая копия");
    ASSERT_TRUE(update_in(ctx, "первая, позже").ok());
    EXPECT_EQ(text_in(first_file), "первая, позже");

    // Saving in the second copy deletes its draft only.
    ASSERT_TRUE(set_dirty(other_ctx, Args("set_dirty", {{"dirty", false}})).ok());
    EXPECT_FALSE(file_exists(second_file));
    EXPECT_EQ(text_in(first_file), "первая, позже");
    ASSERT_TRUE(update_in(other_ctx, "вторая снова").ok());
    ASSERT_TRUE(quit(other_ctx, Args("quit", Json::object())).ok());
    EXPECT_EQ(text_in(first_file), "первая, позже");

    // Once the first copy is gone, its last draft is what the next start offers.
    app.draft_files = {};  // the first run ends without a word, as in a crash: its locks go
    App third_run;
    CommandContext third{third_run, shell, {}};
    Json offers = offers_of(third);
    ASSERT_EQ(offers.size(), 1u) << offers.dump();
    EXPECT_EQ(offers[0]["draft"]["text"], "первая, позже");
    EXPECT_FALSE(file_exists(first_file));
}

TEST_F(TwoRunsTest, EachRunsDraftIsOfferedAfterItEnds) {
    ScopedTimeSource clock(fixed_time);
    ASSERT_TRUE(update_in(ctx, "первая").ok());
    ASSERT_TRUE(update_in(other_ctx, "вторая").ok());
    other.reset();  // the second run ends while the first goes on
    App third_run;
    CommandContext third{third_run, shell, {}};
    Json offers = offers_of(third);
    ASSERT_EQ(offers.size(), 1u) << offers.dump();
    EXPECT_EQ(offers[0]["draft"]["text"], "вторая");
    EXPECT_EQ(text_in(recovery()), "первая");
}

TEST_F(TwoRunsTest, ALeftOverDraftThatCannotBeMovedIsOfferedWhereItLiesAndNeverOverwritten) {
    ScopedTimeSource clock(fixed_time);
    {
        App crashed;
        CommandContext crashed_ctx{crashed, shell, {}};
        ASSERT_TRUE(update_in(crashed_ctx, "из упавшего запуска").ok());
    }
    std::string left_over = read_file_bytes(recovery());
    write_file_bytes(data_dir() + "/offered-drafts", "a file where the folder should be");

    Json offers = offers_of(ctx);
    ASSERT_EQ(offers.size(), 1u) << offers.dump();
    EXPECT_EQ(offers[0]["id"], "1700000123-0");
    EXPECT_EQ(offers[0]["draft"]["text"], "из упавшего запуска");
    EXPECT_EQ(offers_of(ctx), offers);  // the same offer when asked again

    // This run's drafts go elsewhere; another run started meanwhile does not touch the offer.
    ASSERT_TRUE(update_in(ctx, "новый").ok());
    EXPECT_EQ(read_file_bytes(recovery()), left_over);
    EXPECT_EQ(offers_of(other_ctx), Json::array());
    ASSERT_TRUE(update_in(other_ctx, "ещё один").ok());
    EXPECT_EQ(read_file_bytes(recovery()), left_over);

    // Discarding the offer deletes the file where it lies, and nothing else.
    ASSERT_TRUE(discard_draft(ctx, Args("discard_draft", {{"id", "1700000123-0"}})).ok());
    EXPECT_FALSE(file_exists(recovery()));
    EXPECT_EQ(text_in(data_dir() + "/recovery-1.json"), "новый");
    EXPECT_EQ(text_in(data_dir() + "/recovery-2.json"), "ещё один");
}

TEST_F(TwoRunsTest, AnUnreadableLeftOverIsKeptAndNeverOverwritten) {
    std::filesystem::create_directories(data_dir());
    ASSERT_EQ(::mkfifo(recovery().c_str(), 0600), 0);  // there, but no file that can be read
    EXPECT_EQ(offers_of(ctx), Json::array());
    ASSERT_TRUE(update_in(ctx, "новый").ok());
    EXPECT_TRUE(file_exists(recovery()));
    EXPECT_EQ(text_in(data_dir() + "/recovery-1.json"), "новый");
}

}  // namespace
}  // namespace scriptory
