#pragma once
// The pools of the program: the asynchronous workers (one per processor, more while those wait)
// that run command tasks, the blocking pool (threads on demand, at most 512) for file and render
// work, and the helpers that share the work one render splits up.
#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <type_traits>

namespace scriptory {

class TaskPool {
public:
    // min_threads are kept alive; above them idle threads leave after a while.
    TaskPool(std::size_t min_threads, std::size_t max_threads);
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;
    ~TaskPool();

    // Jobs run in the order they were posted. It throws when no thread could start to run it.
    void post(std::function<void()> job);

    struct State;

private:
    State* state_;
};

// Every pool is created on first use and lives until the process ends. A forked child has none of
// its parent's threads: there each pool starts afresh, with threads of its own.
TaskPool& async_workers();
TaskPool& blocking_pool();

// One fewer than the processors, since the rendering thread works too: 0 on a machine with one,
// and then there is no helper pool to ask for.
std::size_t helper_thread_count();
TaskPool& helper_pool();

// Starts `work` on the blocking pool; the future gives its result (or its exception).
template <class F>
auto start_blocking(F&& work) -> std::future<std::invoke_result_t<F&>> {
    using R = std::invoke_result_t<F&>;
    auto shared = std::make_shared<std::packaged_task<R()>>(std::forward<F>(work));
    auto result = shared->get_future();
    blocking_pool().post([shared] { (*shared)(); });
    return result;
}

// Runs `work` on the blocking pool and waits for its result (or its exception).
template <class F>
auto run_blocking(F&& work) -> std::invoke_result_t<F&> {
    return start_blocking(std::forward<F>(work)).get();
}

}  // namespace scriptory
