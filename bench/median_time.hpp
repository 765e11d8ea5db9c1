#pragma once
// Timings of several runs of one piece of work: their minimum and median.
#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace scriptory::bench {

// Samples of one measurement, in whatever unit they were taken.
struct Samples {
    std::vector<double> values;
    double min() const { return *std::min_element(values.begin(), values.end()); }
    double median() const {
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

// The median wall time of `runs` runs, in milliseconds.
inline double median_ms(int runs, const std::function<void()>& work) {
    Samples times;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        work();
        times.values.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return times.median();
}

}  // namespace scriptory::bench
