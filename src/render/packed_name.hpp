#pragma once
// A tag name of up to eight characters as one number, its first character lowest. The scans
// before the HTML parser look at the name of every tag, so names compare as numbers.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "render/html_tag_reader.hpp"

namespace scriptory {

constexpr std::uint64_t packed(std::string_view name) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < name.size(); ++i) value |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * i);
    return value;
}

// The name lowered and packed; 0 when it is longer than eight characters.
inline std::uint64_t packed_lower(std::string_view name) {
    if (name.size() > 8) return 0;
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        value |= std::uint64_t{static_cast<unsigned char>(ascii_lower(name[i]))} << (8 * i);
    }
    return value;
}

// The packed names, sorted for a binary search.
template <std::size_t N>
constexpr std::array<std::uint64_t, N> packed_set(const std::array<std::string_view, N>& names) {
    std::array<std::uint64_t, N> values{};
    for (std::size_t i = 0; i < N; ++i) values[i] = packed(names[i]);
    std::sort(values.begin(), values.end());
    return values;
}

template <std::size_t N>
bool in_set(const std::array<std::uint64_t, N>& set, std::uint64_t name) {
    return std::binary_search(set.begin(), set.end(), name);
}

}  // namespace scriptory
