/*
 * Sets watches on real files with watch_file, changes the disk and checks which "file-changed"
 * events reach the shell. The watcher delivers from its own thread into RecordingShell, which
 * stores each event under a mutex and wakes the waiting test. A test therefore sets the watch
 * first, makes its change, waits for the expected number of events and then a settling time, which
 * is what exposes duplicates and proves silence. The last two tests need no thread: they call the
 * path matching and the batch handler directly.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <thread>

#include "commands/app.hpp"
#include "commands/atomic_write.hpp"
#include "commands/file_watch.hpp"
#include "commands/folder_watcher.hpp"
#include "support/child_process.hpp"
#include "support/fake_shell.hpp"
#include "support/temp_dir.hpp"

namespace scriptory {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::TempDir;
using testing::write_file_bytes;

// Records each "file-changed" payload with the time it came.
class RecordingShell : public testing::FakeShell {
public:
    // Runs on the watcher's thread while the test waits. An event and its time are added under one
    // lock, so the two lists stay in step.
    void emit(std::string_view event, const Json& payload) override {
        std::lock_guard lock(mutex);
        events.emplace_back(std::string(event), payload);
        times.push_back(Clock::now());
        arrived.notify_all();
    }
    // The payloads that came until `wait` has passed.
    std::vector<std::string> payloads_after(std::chrono::milliseconds wait) {
        // Sleeps without holding the mutex; otherwise emit would block and the events being waited
        // for could not be stored.
        std::this_thread::sleep_for(wait);
        return payloads();
    }
    // The payloads once `count` have come (or a long time has passed) and `settle` more has
    // passed for any extra one: a loaded machine may deliver them later than usual.
    std::vector<std::string> payloads_when(std::size_t count, std::chrono::milliseconds settle) {
        {
            // The inner block releases the mutex before payloads_after, which locks it again
            // through payloads; a std::mutex locked twice by one thread would deadlock.
            std::unique_lock lock(mutex);
            // The count covers everything since the start or the last forget, not just new events.
            // A count of 0 is met at once, leaving only the settling time. After 10 s it gives up,
            // and the caller's comparison fails on what did come.
            arrived.wait_for(lock, 10s, [&] { return events.size() >= count; });
        }
        return payloads_after(settle);
    }
    std::vector<std::string> payloads() {
        std::lock_guard lock(mutex);
        std::vector<std::string> payloads;
        // Name and path are joined by a space, the same form that changed() builds for the
        // expected values.
        for (const auto& [name, payload] : events) payloads.push_back(name + " " + payload.get<std::string>());
        return payloads;
    }
    std::optional<Clock::time_point> first_time() {
        std::unique_lock lock(mutex);
        // The predicate also covers an event that came before this call, whose notification would
        // otherwise be missed.
        arrived.wait_for(lock, 2s, [&] { return !times.empty(); });
        if (times.empty()) return std::nullopt;
        return times.front();
    }
    // Also restarts the count that payloads_when waits for, so a later step can ask for its own
    // first event.
    void forget() {
        std::lock_guard lock(mutex);
        events.clear();
        times.clear();
    }

    std::vector<Clock::time_point> times;
    std::condition_variable arrived;
};

// Long enough for the 250 ms quiet time and a few ticks, short enough to keep the suite quick.
constexpr auto kSettle = 700ms;

class FileWatchTest : public ::testing::Test {
protected:
    // The file exists before a watch is set, so its creation is not among the counted events.
    void SetUp() override { write_file_bytes(file, "start"); }
    // Stops the watch while app and the temporary folder still exist.
    void TearDown() override { watch_file(app, shell, std::nullopt); }

    void watch(const std::string& path) { watch_file(app, shell, path); }
    bool watching() {
        std::lock_guard lock(app.watcher_mutex);
        return app.watcher.has_value();
    }
    std::string changed(const std::string& payload) { return "file-changed " + payload; }

    // The order matters: file is built from dir, and since members are destroyed in reverse, app
    // goes before dir does.
    TempDir dir;
    std::string file = dir / "a.md";
    App app;
    // Never freed: a batch already being handled may still emit after the watch is stopped.
    RecordingShell& shell = *new RecordingShell;
};

TEST_F(FileWatchTest, AnOutsideWriteGivesOneEventAfterTheQuietTime) {
    watch(file);
    // Taken before the write, so no notification of it can be older.
    auto written = Clock::now();
    write_file_bytes(file, "changed by another program");
    auto first = shell.first_time();
    ASSERT_TRUE(first);
    auto delay = std::chrono::duration_cast<std::chrono::milliseconds>(*first - written);
    // The event may come only after 250 ms without a further change, counted from a moment before
    // the write, so an earlier one means the quiet time was cut short. The upper bound of 600
    // leaves room for the watcher's ticks.
    EXPECT_GE(delay.count(), 250);
    EXPECT_LE(delay.count(), 600);
    // The event already received counts towards the 1, so this only adds the settling time and
    // shows that no second one follows.
    EXPECT_EQ(shell.payloads_when(1, kSettle), std::vector<std::string>{changed(file)});
}

// One way of touching the watched file or its surroundings, with the number of events it must
// cause. PrintTo makes a failure show the label instead of the raw bytes of the struct.
struct ChangeCase {
    const char* label;
    std::function<void(const std::string& file)> change;
    int events;
    friend void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.label; }
};

class FileWatchChangeTest : public FileWatchTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(FileWatchChangeTest, CountsOnlyChangesOfTheWatchedFile) {
    const auto& c = GetParam();
    watch(file);
    c.change(file);
    // With events at 0 this is an empty list: the wait ends at once and any event within the
    // settling time fails the case.
    std::vector<std::string> expected(static_cast<std::size_t>(c.events), changed(file));
    EXPECT_EQ(shell.payloads_when(expected.size(), kSettle), expected) << c.label;
}

// Replacing, removing, renaming and changing the mode each count once, while reading does not.
// Tests are named by index because the labels contain spaces, which test names may not.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileWatchChangeTest,
    ::testing::Values(
        ChangeCase{"replaced by a rename", [](const std::string& f) { ASSERT_TRUE(write_atomic(f, "new")); }, 1},
        ChangeCase{"deleted", [](const std::string& f) { std::filesystem::remove(f); }, 1},
        ChangeCase{"renamed away", [](const std::string& f) { std::filesystem::rename(f, f + ".old"); }, 1},
        ChangeCase{"mode changed",
                   [](const std::string& f) {
                       std::filesystem::permissions(f, std::filesystem::perms::owner_read |
                                                           std::filesystem::perms::owner_write);
                   },
                   1},
        ChangeCase{"read", [](const std::string& f) { (void)testing::read_file_bytes(f); }, 0},
        ChangeCase{"another file beside it",
                   [](const std::string& f) { write_file_bytes(f + ".other.md", "x"); }, 0},
        ChangeCase{"a subfolder and a file in it",
                   [](const std::string& f) {
                       // The file in the subfolder is also called a.md, so matching on the name
                       // alone would wrongly report it.
                       std::string sub = std::filesystem::path(f).parent_path() / "sub";
                       std::filesystem::create_directory(sub);
                       write_file_bytes(sub + "/a.md", "x");
                   },
                   0}),
    [](const auto& instance) { return "case" + std::to_string(instance.index); });

TEST_F(FileWatchTest, ADeletedFileIsReportedAgainWhenCreatedAgain) {
    watch(file);
    std::filesystem::remove(file);
    EXPECT_EQ(shell.payloads_when(1, kSettle).size(), 1u);
    write_file_bytes(file, "back");
    // The 2 includes the deletion's event, which is still recorded. The same watch must outlive
    // the file for the second to arrive.
    EXPECT_EQ(shell.payloads_when(2, kSettle).size(), 2u);
}

TEST_F(FileWatchTest, AFileThatKeepsChangingIsStillReported) {
    watch(file);
    // Writes come about every 100 ms for 1.6 s, so a rule that only waits for quiet would stay
    // silent throughout. The event has to come from a limit on how long a change may be held back.
    auto until = Clock::now() + 1600ms;
    bool heard_while_writing = false;
    for (int i = 0; Clock::now() < until; ++i) {
        write_file_bytes(file, "line " + std::to_string(i));
        std::this_thread::sleep_for(100ms);
        // Taken after the sleep and released at the end of each round, so emit can get in between
        // the checks.
        std::lock_guard lock(shell.mutex);
        heard_while_writing = heard_while_writing || !shell.events.empty();
    }
    EXPECT_TRUE(heard_while_writing) << "changes every 100 ms never leave 250 ms of quiet";
}

TEST_F(FileWatchTest, TheSamePathTwiceKeepsTheRunningWatch) {
    watch(file);
    // Compared as a difference, since the counter may already include watchers started earlier in
    // this process.
    auto started = folder_watchers_started();
    watch(file);
    // The doubled slash makes another text but the same path, so the running watch must be kept.
    watch(dir.path() + "//a.md");
    EXPECT_EQ(folder_watchers_started(), started);
    write_file_bytes(file, "x");
    EXPECT_EQ(shell.payloads_when(1, kSettle).size(), 1u);
}

TEST_F(FileWatchTest, AnEqualPathUnderAnotherTextCarriesTheNewText) {
    std::string dotted = dir / "./a.md";
    watch(dotted);
    auto started = folder_watchers_started();
    // No new watcher is started, but the event must carry the text given last: the watch began
    // with "./a.md" and has to report the plain path.
    watch(file);
    EXPECT_EQ(folder_watchers_started(), started);
    write_file_bytes(file, "x");
    EXPECT_EQ(shell.payloads_when(1, kSettle), std::vector<std::string>{changed(file)});
}

TEST_F(FileWatchTest, AfterSwitchingTheOldFileIsSilent) {
    std::string other = dir / "b.md";
    write_file_bytes(other, "b");
    watch(file);
    watch(other);
    write_file_bytes(file, "x");
    // Both files lie in one folder, so the silence cannot come from that folder being unwatched;
    // the old name itself must no longer match. With no event to wait for, only time can show it.
    EXPECT_TRUE(shell.payloads_after(kSettle).empty());
    write_file_bytes(other, "y");
    EXPECT_EQ(shell.payloads_when(1, kSettle), std::vector<std::string>{changed(other)});
}

TEST_F(FileWatchTest, UnwatchStopsTheEvents) {
    watch(file);
    watch_file(app, shell, std::nullopt);
    EXPECT_FALSE(watching());
    write_file_bytes(file, "x");
    EXPECT_TRUE(shell.payloads_after(kSettle).empty());
}

TEST_F(FileWatchTest, AFileOpenedThroughALinkReportsChangesOfTheTarget) {
    TempDir elsewhere;
    write_file_bytes(elsewhere / "real.md", "r");
    std::string link = dir / "link.md";
    std::filesystem::create_symlink(elsewhere / "real.md", link);
    watch(link);
    // Nothing changes in the link's own folder, so the target's folder must be watched as well.
    // The event still names the link, the path the document was opened by.
    write_file_bytes(elsewhere / "real.md", "changed through the target");
    EXPECT_EQ(shell.payloads_when(1, kSettle), std::vector<std::string>{changed(link)});
}

// A release folder switched by re-pointing a link ("ln -sfn v2 current"): the document's path
// now leads to the new target, whose changes must be heard.
TEST_F(FileWatchTest, ALinkedFolderPointedElsewhereIsFollowed) {
    for (const char* version : {"v1", "v2"}) {
        std::filesystem::create_directory(dir / version);
        write_file_bytes(dir / (std::string(version) + "/a.md"), version);
    }
    std::filesystem::create_directory_symlink("v1", dir / "current");
    std::string linked = dir / "current/a.md";
    watch(linked);
    // The new link is made under another name and renamed over the old one, so the path leads to a
    // file at every moment of the switch.
    std::filesystem::create_directory_symlink("v2", dir / "current.new");
    std::filesystem::rename(dir / "current.new", dir / "current");
    EXPECT_FALSE(shell.payloads_when(1, kSettle).empty()) << "the path now leads to another file";
    shell.forget();
    // The switch itself may give more than one event, so it is only checked for being heard. After
    // forget, a write in v2 must give exactly one, still under the path through the link.
    write_file_bytes(dir / "v2/a.md", "changed in the new target");
    EXPECT_EQ(shell.payloads_when(1, kSettle), std::vector<std::string>{changed(linked)});
}

// A document that is a link to a file elsewhere, pointed at a file in yet another folder: the
// changes of the new file are the document's.
TEST_F(FileWatchTest, ALinkPointedAtAFileElsewhereIsFollowed) {
    TempDir first, second;
    write_file_bytes(first / "notes.md", "first");
    write_file_bytes(second / "notes.md", "second");
    std::string link = dir / "link.md";
    std::filesystem::create_symlink(first / "notes.md", link);
    watch(link);
    // Here the document's own name is the link being replaced, not a folder on the way to it. The
    // two targets lie in separate folders, so a watch left on the first would miss the write
    // below.
    std::filesystem::create_symlink(second / "notes.md", link + ".new");
    std::filesystem::rename(link + ".new", link);
    EXPECT_FALSE(shell.payloads_when(1, kSettle).empty()) << "the link now leads to another file";
    shell.forget();
    write_file_bytes(second / "notes.md", "changed in the new target");
    EXPECT_EQ(shell.payloads_when(1, kSettle), std::vector<std::string>{changed(link)});
}

TEST_F(FileWatchTest, APathInAMissingFolderLeavesNoWatch) {
    watch(file);
    ASSERT_TRUE(watching());
    // The folder cannot be watched, and the earlier watch must not stay on in its place, which the
    // write to the old file then confirms.
    watch(dir / "missing/a.md");
    EXPECT_FALSE(watching()) << "the old watch was stopped too";
    write_file_bytes(file, "x");
    EXPECT_TRUE(shell.payloads_after(kSettle).empty());
}

// One way of making the folder that holds the document vanish; it receives that folder's path and
// may act on a folder above it.
struct FolderGoneCase {
    const char* label;
    std::function<void(const std::string& folder)> remove;
    friend void PrintTo(const FolderGoneCase& c, std::ostream* os) { *os << c.label; }
};

class FolderGoneTest : public FileWatchTest, public ::testing::WithParamInterface<FolderGoneCase> {
protected:
    // Two levels below the temporary folder, so a case can move or delete the parent, project,
    // without touching the temporary folder itself.
    std::string folder = dir / "project/docs";
    std::string inside = folder + "/a.md";
};

std::string parent_of(const std::string& folder) { return std::filesystem::path(folder).parent_path(); }

// Tools that regenerate a folder, or put a new one in its place, must not end the watch: the
// page has to hear of the file at the document's path, whichever folder holds it now.
TEST_P(FolderGoneTest, TheFileAtThePathIsStillWatchedWhenItsFolderComesBack) {
    const auto& c = GetParam();
    std::filesystem::create_directories(folder);
    write_file_bytes(inside, "one");
    watch(inside);
    c.remove(folder);
    // The file's own deletion and the folder's end may come in one batch or in two.
    auto gone = shell.payloads_when(1, kSettle);
    EXPECT_FALSE(gone.empty()) << c.label << ": the file at the path went with its folder";
    for (const auto& payload : gone) EXPECT_EQ(payload, changed(inside));

    shell.forget();
    std::filesystem::create_directories(folder);
    // This event may come from the folder's return or from the write, and possibly from both, so
    // only its presence is checked.
    write_file_bytes(inside, "two");
    EXPECT_FALSE(shell.payloads_when(1, kSettle).empty()) << c.label << ": the new folder's file";

    shell.forget();
    write_file_bytes(inside, "three");
    // An ordinary later write must give exactly one event. That shows the new folder itself is
    // being watched, not merely that its return was noticed from above.
    EXPECT_EQ(shell.payloads_when(1, kSettle), std::vector<std::string>{changed(inside)})
        << c.label << ": a later change of the file at the path";
}

// Moving the folder or a folder above it: no notification names the watched folder in the
// second case, yet its path no longer leads there.
TEST_F(FolderGoneTest, AFolderMovedAwayIsNoLongerTheOneWatched) {
    // Moves docs in the first round and its parent, project, in the second. The folders are made
    // afresh each time, because the round before took them away.
    for (std::string moved : {folder, parent_of(folder)}) {
        std::filesystem::create_directories(folder);
        write_file_bytes(inside, "one");
        watch(inside);
        std::filesystem::rename(moved, moved + ".old");
        ASSERT_EQ(shell.payloads_when(1, kSettle).size(), 1u) << moved << ": the file left its path";
        shell.forget();
        // Puts ".old" after the moved part and keeps the rest: with project moved,
        // project/docs/a.md becomes project.old/docs/a.md. A watch that had stayed with the moved
        // folder would report the write to it.
        std::string went = moved + ".old" + inside.substr(moved.size());
        write_file_bytes(went, "changed where the folder went");
        EXPECT_TRUE(shell.payloads_after(kSettle).empty()) << moved;
        // The watch is stopped before the cleanup so that the removal is not reported, and the
        // ".old" folder has to go before the next round.
        watch_file(app, shell, std::nullopt);
        std::filesystem::remove_all(moved + ".old");
        shell.forget();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FolderGoneTest,
    ::testing::Values(FolderGoneCase{"deleted", [](const std::string& f) { std::filesystem::remove_all(f); }},
                      FolderGoneCase{"moved away",
                                     [](const std::string& f) { std::filesystem::rename(f, f + ".old"); }},
                      FolderGoneCase{"a folder above it moved away",
                                     [](const std::string& f) {
                                         // Renames project while docs keeps its name inside it, so
                                         // the watched folder has no change of its own to show.
                                         std::filesystem::rename(parent_of(f), parent_of(f) + ".old");
                                     }},
                      FolderGoneCase{"a folder above it deleted",
                                     [](const std::string& f) { std::filesystem::remove_all(parent_of(f)); }}),
    [](const auto& instance) { return "case" + std::to_string(instance.index); });

TEST_F(FileWatchTest, NoThreadsMeansNoWatchAndNoCrash) {
    // Lets the unprivileged child reach the watched file; otherwise even the unlimited run could
    // end without a watch.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    // Under a process limit of one, nobody cannot start a thread; without it the same watch runs.
    auto watch_as_nobody = [&](bool limited) {
        return testing::run_as_nobody([&] {
            rlimit one{1, 1};
            // The limit does not bind root, hence the run as nobody, where the child itself
            // already uses up the one allowed process. If it cannot be set, the text "no limit"
            // fails the comparison instead of passing for a result.
            if (limited && ::setrlimit(RLIMIT_NPROC, &one) != 0) return std::string("no limit");
            App child_app;
            watch_file(child_app, shell, file);
            std::lock_guard lock(child_app.watcher_mutex);
            return std::string(child_app.watcher ? "watching" : "no watch");
        });
    };
    // The run without a limit is the control: it shows that "no watch" in the second comes from
    // the limit and not from permissions.
    EXPECT_EQ(watch_as_nobody(false), "watching");
    EXPECT_EQ(watch_as_nobody(true), "no watch");
}

TEST(WatchTargetsTest, ThePathAsReceivedThenItsCanonicalForm) {
    TempDir dir;
    std::filesystem::create_directory(dir / "real");
    write_file_bytes(dir / "real/a.md", "x");
    std::filesystem::create_directory_symlink("real", dir / "alias");
    auto targets = watch_targets(dir / "alias/a.md");
    // The temporary folder's own path is resolved too, because it may itself lead through a link.
    std::string canonical = std::filesystem::canonical(dir.path()) / "real";
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0].folder, dir / "alias");
    EXPECT_EQ(targets[1].folder, canonical);
    EXPECT_EQ(targets[1].name, "a.md");
    EXPECT_EQ(watch_targets(canonical + "/a.md").size(), 1u) << "an equal canonical form is not added";
    // A file that does not exist still gives a target for its folder, so it can be watched for
    // before it is created, whereas "/" has no file name and gives none.
    EXPECT_EQ(watch_targets(dir / "missing.md").size(), 1u);
    EXPECT_TRUE(watch_targets("/").empty());

    EXPECT_TRUE(is_watched_path(targets, dir / "alias/a.md"));
    EXPECT_TRUE(is_watched_path(targets, canonical + "/a.md"));
    // This text equals neither target; it matches because its folder resolves to the canonical
    // one. The name must then be equal exactly, so A.md and a.md.tmp below do not match.
    EXPECT_TRUE(is_watched_path(targets, dir / "real/../alias/a.md")) << "canonical folder matches";
    EXPECT_FALSE(is_watched_path(targets, dir / "alias/A.md"));
    EXPECT_FALSE(is_watched_path(targets, dir / "alias/a.md.tmp"));
    EXPECT_FALSE(is_watched_path(targets, "/"));
}

TEST(OnFileEventsTest, SendsAtMostOnceAndIgnoresErrors) {
    testing::FakeShell shell;
    // Built by hand, with no watcher or disk behind it, so each batch reaches the handler exactly
    // as written: a list of events, then a list of errors.
    WatchHandlerState state(shell, "/d/a.md", {WatchTarget{"/d", "a.md"}});
    on_file_events(state, FolderEventBatch{{}, {"error"}});
    EXPECT_TRUE(shell.events.empty());
    on_file_events(state, FolderEventBatch{{FolderEvent{{"/d/b.md"}, false}}, {}});
    EXPECT_TRUE(shell.events.empty());
    // Two events in this batch name a.md, the first alongside another file, yet only one is sent
    // for the whole batch.
    on_file_events(state, FolderEventBatch{{FolderEvent{{"/d/b.md", "/d/a.md"}, false},
                                            FolderEvent{{"/d/a.md"}, false}},
                                           {}});
    EXPECT_EQ(shell.events.size(), 1u);
    // Notifications the kernel dropped may have named the file: the page compares and decides.
    on_file_events(state, FolderEventBatch{{FolderEvent{{}, true}}, {}});
    // The event with no path but its flag set must still be sent: one from the batch before plus
    // this one makes two.
    ASSERT_EQ(shell.events.size(), 2u);
    EXPECT_EQ(shell.events[1].first, "file-changed");
    EXPECT_EQ(shell.events[1].second, "/d/a.md");
}

}  // namespace
}  // namespace scriptory
