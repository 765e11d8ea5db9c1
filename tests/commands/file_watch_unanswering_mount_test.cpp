#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>

#include "commands/app.hpp"
#include "commands/file_watch.hpp"
#include "support/fake_shell.hpp"
#include "support/temp_dir.hpp"
#include "support/unanswering_mount.hpp"

namespace scriptory {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;
using testing::UnansweringMount;
using testing::write_file_bytes;

class WaitingShell : public testing::FakeShell {
public:
    void emit(std::string_view event, const Json& payload) override {
        std::lock_guard lock(mutex);
        events.emplace_back(std::string(event), payload);
        came.notify_all();
    }
    bool told_of(const std::string& path, std::chrono::seconds longest) {
        std::unique_lock lock(mutex);
        return came.wait_for(lock, longest, [&] {
            for (const auto& [name, payload] : events)
                if (name == "file-changed" && payload == Json(path)) return true;
            return false;
        });
    }
    std::condition_variable came;
};

// A document on a network mount whose server stopped answering: the watch's look-ups of its
// folder never end. Opening another file must still stop that watch and watch the new file.
TEST(FileWatchUnansweringMountTest, AnotherFileIsWatchedWhileTheOldFolderNoLongerAnswers) {
    TempDir dir;
    UnansweringMount mount(dir / "share");
    if (!mount.mounted()) GTEST_SKIP() << "mounting is not allowed here";
    App app;
    // Never freed: the stuck watch may still emit once its look-up ends.
    auto& shell = *new WaitingShell;
    watch_file(app, shell, mount.docs() + "/a.md");
    {
        std::lock_guard lock(app.watcher_mutex);
        ASSERT_TRUE(app.watcher.has_value());
    }
    mount.stop_answering();
    // The watch looks its folder up again on each tick.
    ASSERT_TRUE(mount.holds_a_request(5s));

    std::string other = dir / "b.md";
    write_file_bytes(other, "b");
    auto opening = std::async(std::launch::async, [&] { watch_file(app, shell, other); });
    bool opened = opening.wait_for(3s) == std::future_status::ready;
    bool told = false;
    if (opened) {
        write_file_bytes(other, "b changed");
        told = shell.told_of(other, 5s);
    }
    mount.let_go();
    opening.wait();
    EXPECT_TRUE(opened) << "watching another file waited for the unanswering mount";
    EXPECT_TRUE(told);
    watch_file(app, shell, std::nullopt);
}

}  // namespace
}  // namespace scriptory
