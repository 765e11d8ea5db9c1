// The packed page: sizes, the cost of a lookup (one hash and one comparison), and of serving an
// asset (lookup, decompression into a fresh buffer, headers).
//   bench_assets
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/app_context.hpp"
#include "platform/asset_serving.hpp"

using namespace scriptory;
using Clock = std::chrono::steady_clock;

namespace {

// Calls `work` `rounds` times and returns the middle one of the sorted times, in microseconds, so
// a few slow rounds barely move the figure. The default 15 rounds give index 7, the eighth
// smallest; an even count gives the upper of the two middle times. `rounds` must be at least 1,
// since an empty vector has no element to return.
template <class F>
double median_us(F&& work, int rounds = 15) {
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        auto start = Clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main() {
    const PackedAssetTable& table = packed_asset_table();
    AppContext context = build_app_context(table);
    std::size_t packed = 0, unpacked = 0;
    // Points into `table.assets` and stays null if the table is empty; among assets of equal size
    // the first one is kept.
    const PackedAsset* largest = nullptr;
    for (const auto& asset : table.assets) {
        packed += asset.compressed.size();
        unpacked += asset.unpacked_size;
        if (!largest || asset.unpacked_size > largest->unpacked_size) largest = &asset;
    }
    // The divisor is at least 1, so an empty table prints 0.0 % instead of dividing by zero.
    std::printf("assets: %zu files, %zu bytes packed, %zu unpacked (%.1f %%), %zu script hashes\n",
                table.assets.size(), packed, unpacked, 100.0 * static_cast<double>(packed) / static_cast<double>(std::max<std::size_t>(unpacked, 1)),
                table.script_hashes.size());

    // Every key once per pass; many passes so the clock sees them.
    constexpr int kPasses = 2000;
    // Adds up over all passes and rounds: 10 assets, all found, give 10 * 2000 * 15 = 300000.
    // Printing it also keeps the lookup results in use.
    std::size_t found = 0;
    double lookups_us = median_us([&] {
        for (int pass = 0; pass < kPasses; ++pass)
            for (const auto& asset : table.assets) found += find_packed_asset(table, {asset.key}) != nullptr;
    });
    // One round covers `kPasses` times the number of keys: 40 us for 10 keys is 40000 ns over
    // 20000 lookups, or 2 ns each.
    std::printf("lookup: %.1f ns per key (%zu found)\n",
                lookups_us * 1000.0 / static_cast<double>(kPasses * std::max<std::size_t>(table.assets.size(), 1)), found);

    // The policy header was built once with the context, so its construction is outside these
    // times.
    double index_us = median_us([&] { (void)serve_asset(table, context.policy_header, "/"); });
    double missing_us = median_us([&] { (void)serve_asset(table, context.policy_header, "/no/such.png"); });
    std::printf("serve /: %.1f us; serve a missing path (fallbacks to index.html): %.1f us\n", index_us,
                missing_us);
    if (largest) {
        // Calls the unpacking directly, leaving the lookup by path out of the time.
        double largest_us = median_us([&] { (void)unpack_asset(*largest); });
        // The precision limits the output to the key's own length, so the key needs no terminating
        // null.
        std::printf("unpack the largest asset %.*s (%zu bytes): %.1f us\n",
                    static_cast<int>(largest->key.size()), largest->key.data(), largest->unpacked_size,
                    largest_us);
    }
    std::fflush(stdout);
    return 0;
}
