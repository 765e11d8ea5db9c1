#include "commands/thread_pools.hpp"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace scriptory {

struct TaskPool::State {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    std::size_t threads = 0;
    std::size_t idle = 0;
    std::size_t min_threads;
    std::size_t max_threads;
    bool stopping = false;
};

namespace {

constexpr auto kIdleExit = std::chrono::seconds(10);
// Both pools may grow to as many threads: each blocking job may have a worker waiting for it.
constexpr std::size_t kMaxThreads = 512;

void worker_loop(TaskPool::State* state);

TaskPool::State* fresh_state(std::size_t min_threads, std::size_t max_threads) {
    auto* state = new TaskPool::State{};
    state->min_threads = min_threads;
    state->max_threads = max_threads < 1 ? 1 : max_threads;
    return state;
}

// The state of every live pool. In a forked child the parent's threads are gone while the state
// still counts them (and may be locked by one), so jobs posted there would never run: the child
// gives each pool a fresh state and leaves the old one, with the parent's queued jobs, unused.
struct Registry {
    std::mutex mutex;
    std::vector<TaskPool::State**> states;
};

Registry& registry();

void renew_after_fork() {
    for (TaskPool::State** state : registry().states) {
        *state = fresh_state((*state)->min_threads, (*state)->max_threads);
    }
    registry().mutex.unlock();
}

Registry& registry() {
    static Registry* made = [] {
        auto* fresh = new Registry();
        pthread_atfork([] { registry().mutex.lock(); }, [] { registry().mutex.unlock(); }, renew_after_fork);
        return fresh;
    }();
    return *made;
}

}  // namespace

TaskPool::TaskPool(std::size_t min_threads, std::size_t max_threads)
    : state_(fresh_state(min_threads, max_threads)) {
    Registry& pools = registry();
    std::lock_guard lock(pools.mutex);
    pools.states.push_back(&state_);
}

TaskPool::~TaskPool() {
    {
        Registry& pools = registry();
        std::lock_guard lock(pools.mutex);
        std::erase(pools.states, &state_);
    }
    // Detached threads may still be inside a job, so the state is never freed: pools live until
    // the process ends, and a pool destroyed early (in tests) only leaks its small state.
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    state_->wake.notify_all();
}

void TaskPool::post(std::function<void()> job) {
    std::unique_lock lock(state_->mutex);
    // An idle thread that has not woken yet still counts as idle: it is free only if no job
    // posted before this one is waiting for it.
    bool spawn = state_->idle <= state_->jobs.size() && state_->threads < state_->max_threads;
    if (spawn) {
        ++state_->threads;
        lock.unlock();
        try {
            std::thread(worker_loop, state_).detach();
        } catch (...) {
            lock.lock();
            --state_->threads;
            // With no thread to run it the job is not queued: the caller learns it now instead
            // of the job running later against state the caller has already given up.
            if (state_->threads == 0) throw;
        }
        if (!lock.owns_lock()) lock.lock();
    }
    state_->jobs.push_back(std::move(job));
    state_->wake.notify_one();
}

namespace {

void worker_loop(TaskPool::State* state) {
    std::unique_lock lock(state->mutex);
    for (;;) {
        if (!state->jobs.empty()) {
            auto job = std::move(state->jobs.front());
            state->jobs.pop_front();
            lock.unlock();
            job();
            lock.lock();
            continue;
        }
        if (state->stopping) break;
        ++state->idle;
        bool woke = state->wake.wait_for(lock, kIdleExit, [&] {
            return !state->jobs.empty() || state->stopping;
        });
        --state->idle;
        if (!woke && state->threads > state->min_threads) break;
    }
    --state->threads;
}

}  // namespace

TaskPool& async_workers() {
    // A worker waits for the blocking work its command hands over, and that work may never end
    // (a mount that stopped answering): the pool grows past its one worker per processor while
    // they wait, so that the next command, a save among them, still runs.
    static TaskPool* pool = [] {
        unsigned n = std::thread::hardware_concurrency();
        if (n == 0) n = 1;
        return new TaskPool(n, kMaxThreads);
    }();
    return *pool;
}

TaskPool& blocking_pool() {
    static TaskPool* pool = new TaskPool(0, kMaxThreads);
    return *pool;
}

std::size_t helper_thread_count() {
    static const std::size_t count = [] {
        unsigned processors = std::thread::hardware_concurrency();
        return processors > 1 ? processors - 1 : 0;
    }();
    return count;
}

TaskPool& helper_pool() {
    // Its threads are kept, so a render's helpers start at once after the first.
    static TaskPool* pool = new TaskPool(helper_thread_count(), helper_thread_count());
    return *pool;
}

}  // namespace scriptory
