#include "render/helper_threads.hpp"

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace scriptory {

namespace {

struct Helpers {
    std::mutex mutex;
    std::condition_variable posted;
    std::deque<std::function<void()>> jobs;
    std::size_t threads = 0;

    void run() {
        std::unique_lock lock(mutex);
        for (;;) {
            posted.wait(lock, [&] { return !jobs.empty(); });
            std::function<void()> job = std::move(jobs.front());
            jobs.pop_front();
            lock.unlock();
            job();
            lock.lock();
        }
    }
};

Helpers* start_helpers() {
    auto* made = new Helpers();
    unsigned processors = std::thread::hardware_concurrency();
    for (unsigned i = 1; i < processors; ++i) {
        try {
            std::thread([made] { made->run(); }).detach();
            ++made->threads;
        } catch (const std::system_error&) {
            break;  // the threads that started are enough
        }
    }
    return made;
}

// Never destroyed: its threads may be inside a job when the process ends. A forked child has
// none of its parent's threads, so it starts a set of its own when it needs one.
std::mutex starting;
Helpers* shared_helpers = nullptr;

Helpers& helpers() {
    static const int registered = pthread_atfork([] { starting.lock(); }, [] { starting.unlock(); },
                                                 [] {
                                                     shared_helpers = nullptr;
                                                     starting.unlock();
                                                 });
    (void)registered;
    std::lock_guard lock(starting);
    if (!shared_helpers) shared_helpers = start_helpers();
    return *shared_helpers;
}

}  // namespace

std::size_t helper_thread_count() { return helpers().threads; }

void post_to_helpers(std::function<void()> job) {
    Helpers& shared = helpers();
    if (shared.threads == 0) throw std::runtime_error("no helper threads");
    {
        std::lock_guard lock(shared.mutex);
        shared.jobs.push_back(std::move(job));
    }
    shared.posted.notify_one();
}

}  // namespace scriptory
