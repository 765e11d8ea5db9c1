#pragma once
// The keyed hash of the packed asset table. The packer picks a seed under which every key lands
// in a slot of its own, so a lookup is one hash and one key comparison. A key may be given in
// pieces ("/", path, ".html") so the fallbacks need no concatenated copy.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace scriptory {

inline std::uint64_t asset_key_hash(std::initializer_list<std::string_view> pieces,
                                    std::uint64_t seed) {
    std::uint64_t h = 14695981039346656037ull ^ (seed * 0x9E3779B97F4A7C15ull);
    for (std::string_view piece : pieces)
        for (unsigned char c : piece) {
            h ^= c;
            h *= 1099511628211ull;
        }
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return h;
}

// The slot of a key in a table of `slot_count` slots (a power of two).
inline std::size_t asset_slot(std::initializer_list<std::string_view> pieces, std::uint64_t seed,
                              std::size_t slot_count) {
    return static_cast<std::size_t>(asset_key_hash(pieces, seed) & (slot_count - 1));
}

}  // namespace scriptory
