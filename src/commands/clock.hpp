#pragma once
// The one clock of stored times: whole seconds since 1970-01-01 UTC, 0 for a clock set earlier.
// Tests swap the time source to stand the clock wherever they need it.
#include <chrono>
#include <cstdint>

namespace scriptory {

using TimeSource = std::chrono::system_clock::time_point (*)();

std::uint64_t unix_seconds(std::chrono::system_clock::time_point time);
std::uint64_t now_unix_seconds();

// nullptr restores the system clock.
void set_time_source(TimeSource source);

}  // namespace scriptory
