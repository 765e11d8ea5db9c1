#pragma once
// The median wall time of several runs of one piece of work, in milliseconds.
#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace scriptory::bench {

inline double median_ms(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace scriptory::bench
