#include "commands/thread_pools.hpp"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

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

void worker_loop(TaskPool::State* state);

}  // namespace

TaskPool::TaskPool(std::size_t min_threads, std::size_t max_threads)
    : state_(new State{}) {
    state_->min_threads = min_threads;
    state_->max_threads = max_threads < 1 ? 1 : max_threads;
}

TaskPool::~TaskPool() {
    // Detached threads may still be inside a job, so the state is never freed: pools live until
    // the process ends, and a pool destroyed early (in tests) only leaks its small state.
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    state_->wake.notify_all();
}

void TaskPool::post(std::function<void()> job) {
    std::unique_lock lock(state_->mutex);
    bool spawn = state_->idle == 0 && state_->threads < state_->max_threads;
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
    static TaskPool* pool = [] {
        unsigned n = std::thread::hardware_concurrency();
        if (n == 0) n = 1;
        return new TaskPool(n, n);
    }();
    return *pool;
}

TaskPool& blocking_pool() {
    static TaskPool* pool = new TaskPool(0, 512);
    return *pool;
}

}  // namespace scriptory
