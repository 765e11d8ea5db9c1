#pragma once
// The page assets packed into the program when it is built: Brotli-compressed files of ui/,
// keyed "/" + their path, and the policy hashes of the script assets.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace scriptory {

struct PackedAsset {
    std::string_view key;         // "/" + path under ui/, "/" as separator
    std::string_view compressed;  // Brotli stream
    std::size_t unpacked_size;
};

// The generated table (packed_assets.cpp, written by the asset packer).
struct PackedAssetTable {
    std::span<const PackedAsset> assets;      // sorted by key
    std::span<const std::int32_t> slots;      // index into assets, or -1; a power of two long
    std::uint64_t seed;
    std::span<const std::string_view> script_hashes;  // "'sha256-…'" per script asset, key order
};

const PackedAssetTable& packed_asset_table();

// The asset whose key is the concatenation of the pieces; allocates nothing.
const PackedAsset* find_packed_asset(const PackedAssetTable& table,
                                     std::initializer_list<std::string_view> key_pieces);

// A fresh buffer with the unpacked bytes; none when the data does not decompress.
std::optional<std::string> unpack_asset(const PackedAsset& asset);

// The unpacked bytes of the asset at `key`, or nothing when it is missing or does not unpack.
std::optional<std::string> packed_asset_bytes(const PackedAssetTable& table, std::string_view key);

}  // namespace scriptory
