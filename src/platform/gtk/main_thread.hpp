#pragma once
// Hands work to the thread of the GTK main loop, the only thread that touches GTK or WebKit.
// Work posted from one thread runs in the order it was posted.
#include <glib.h>

#include <functional>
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

}  // namespace scriptory
