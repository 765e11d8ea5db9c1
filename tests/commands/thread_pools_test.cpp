#include "commands/thread_pools.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace scriptory {
namespace {

using namespace std::chrono_literals;

// Counts jobs that have finished and lets a test wait for a number of them.
struct Finished {
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;

    void one() {
        std::lock_guard lock(mutex);
        ++count;
        changed.notify_all();
    }
    bool wait_for(int wanted, std::chrono::seconds limit) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, limit, [&] { return count >= wanted; });
    }
};

// Jobs that wait for one another all need a thread: a pool must not queue a job behind an idle
// thread that an earlier job has already claimed.
TEST(TaskPool, StartsAThreadForEachJobThatWouldOtherwiseWait) {
    // Kept until the process ends, as the program's own pools are: its threads outlive the test.
    static TaskPool& pool = *new TaskPool(0, 8);
    Finished warm;
    for (int i = 0; i < 2; ++i) pool.post([&] { warm.one(); });
    ASSERT_TRUE(warm.wait_for(2, 10s));

    constexpr int kJobs = 6;
    std::atomic<int> arrived = 0;
    std::atomic<int> gave_up = 0;
    Finished done;
    for (int i = 0; i < kJobs; ++i) {
        pool.post([&] {
            ++arrived;
            auto until = std::chrono::steady_clock::now() + 10s;
            while (arrived < kJobs && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
            if (arrived < kJobs) ++gave_up;
            done.one();
        });
    }
    ASSERT_TRUE(done.wait_for(kJobs, 60s));
    EXPECT_EQ(gave_up.load(), 0) << "some jobs waited in the queue while others ran";
}

// A command task waits on its worker for the file work it hands over (a look-up on a mount that
// stopped answering never ends): one such wait per processor must not leave the next command,
// a save among them, queued behind them.
TEST(TaskPool, AsyncWorkersRunANewJobWhileEveryWorkerWaits) {
    const unsigned waiting = std::max(1u, std::thread::hardware_concurrency());
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    Finished held;
    for (unsigned i = 0; i < waiting; ++i) {
        async_workers().post([&] {
            std::unique_lock lock(mutex);
            released.wait(lock, [&] { return release; });
            held.one();
        });
    }
    Finished ran;
    async_workers().post([&] { ran.one(); });
    bool answered = ran.wait_for(1, 60s);
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    ASSERT_TRUE(held.wait_for(static_cast<int>(waiting), 60s));
    EXPECT_TRUE(answered) << "the job waited until a worker's wait ended";
}

// The parent's threads are gone in a forked child while its pools still counted them.
TEST(TaskPool, RunsJobsInAChildForkedWhileThreadsWereIdle) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the thread checker stops a forked child of a threaded process that starts threads";
#endif
    Finished warm;
    blocking_pool().post([&] { warm.one(); });
    async_workers().post([&] { warm.one(); });
    ASSERT_TRUE(warm.wait_for(2, 10s));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(60);
        Finished ran;
        blocking_pool().post([&] { ran.one(); });
        async_workers().post([&] { ran.one(); });
        bool both = ran.wait_for(2, 30s);
        int blocked = run_blocking([] { return 7; });
        _exit(both && blocked == 7 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

}  // namespace
}  // namespace scriptory
