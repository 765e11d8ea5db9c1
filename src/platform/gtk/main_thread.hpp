#pragma once
// Hands work to the thread of the GTK main loop, the only thread that touches GTK or WebKit.
// Work posted from one thread runs in the order it was posted.
#include <glib.h>

#include <functional>
#include <future>
#include <memory>
#include <type_traits>
#include <utility>

namespace scriptory {

inline void post_to_main_thread(std::function<void()> work) {
    auto* job = new std::function<void()>(std::move(work));
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        job, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// Runs `work` on the main thread and waits for its result; at once when called there.
template <class F>
auto run_on_main_thread(F work) -> std::invoke_result_t<F&> {
    if (g_main_context_is_owner(g_main_context_default())) return work();
    auto task = std::make_shared<std::packaged_task<std::invoke_result_t<F&>()>>(std::move(work));
    auto result = task->get_future();
    post_to_main_thread([task] { (*task)(); });
    return result.get();
}

}  // namespace scriptory
