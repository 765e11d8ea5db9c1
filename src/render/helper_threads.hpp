#pragma once
// A fixed set of threads for work that one render splits up, started together on first use and
// kept until the process ends: one fewer than the processors, since the rendering thread works
// too. Jobs run in the order they were posted.
#include <cstddef>
#include <functional>

namespace scriptory {

// Threads of the shared set; 0 on a machine with one processor.
std::size_t helper_thread_count();

// Runs `job` on one of the threads (it throws when there are none, or none could start).
void post_to_helpers(std::function<void()> job);

}  // namespace scriptory
