/*
 * Reads the time through an atomic function pointer, so the source can be swapped while other
 * threads ask for it.
 */
#include "commands/clock.hpp"

#include <atomic>

namespace scriptory {

namespace {
std::atomic<TimeSource> time_source{nullptr};
}  // namespace

std::uint64_t unix_seconds(std::chrono::system_clock::time_point time) {
    // floor rounds towards the past: 1.9 s gives 1, and -0.5 s gives -1, which becomes 0 below
    // instead of wrapping in the unsigned cast.
    auto seconds = std::chrono::floor<std::chrono::seconds>(time.time_since_epoch()).count();
    return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

std::uint64_t now_unix_seconds() {
    // Loaded once, so the null test and the call see the same pointer even if it is swapped in
    // between.
    TimeSource source = time_source.load();
    return unix_seconds(source ? source() : std::chrono::system_clock::now());
}

void set_time_source(TimeSource source) { time_source.store(source); }

}  // namespace scriptory
