#pragma once
// The two pools of the command layer: the asynchronous workers (one per processor) that run
// command tasks, and the blocking pool (threads on demand, at most 512) for file and render work.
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

    void post(std::function<void()> job);

    struct State;

private:
    State* state_;
};

// Both pools are created on first use and live until the process ends.
TaskPool& async_workers();
TaskPool& blocking_pool();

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
