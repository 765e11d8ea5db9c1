/*
 * Finds an asset by hashing its key to one slot of the table, then unpacks it into a new string.
 * The lookup works on key pieces without joining them, and depends on the table's seed giving each
 * packed key its own slot.
 */
#include "platform/asset_table.hpp"

#include <brotli/decode.h>

#include "platform/asset_key_hash.hpp"

namespace scriptory {

namespace {

// Consumes the key piece by piece: "/a.html" against "/", "a", ".html" leaves "a.html", ".html",
// then nothing. Empty pieces match, and a leftover means the key is longer.
bool key_equals(std::string_view key, std::initializer_list<std::string_view> pieces) {
    for (std::string_view piece : pieces) {
        if (!key.starts_with(piece)) return false;
        key.remove_prefix(piece.size());
    }
    return key.empty();
}

}  // namespace

const PackedAsset* find_packed_asset(const PackedAssetTable& table,
                                     std::initializer_list<std::string_view> key_pieces) {
    // With no slots the mask in asset_slot would wrap around and the index would be out of range.
    if (table.slots.empty()) return nullptr;
    std::int32_t index = table.slots[asset_slot(key_pieces, table.seed, table.slots.size())];
    if (index < 0) return nullptr;
    const PackedAsset& asset = table.assets[static_cast<std::size_t>(index)];
    // A key that is not packed can still hash to an occupied slot, so the stored key must be
    // compared.
    return key_equals(asset.key, key_pieces) ? &asset : nullptr;
}

std::optional<std::string> unpack_asset(const PackedAsset& asset) {
    std::string out(asset.unpacked_size, '\0');
    // The decoder reads this as the buffer's capacity and overwrites it with the number of bytes
    // written, so a shorter result is caught below.
    std::size_t size = out.size();
    auto result = BrotliDecoderDecompress(
        asset.compressed.size(), reinterpret_cast<const std::uint8_t*>(asset.compressed.data()),
        &size, reinterpret_cast<std::uint8_t*>(out.data()));
    if (result != BROTLI_DECODER_RESULT_SUCCESS || size != asset.unpacked_size) return std::nullopt;
    return out;
}

std::optional<std::string> packed_asset_bytes(const PackedAssetTable& table, std::string_view key) {
    const PackedAsset* asset = find_packed_asset(table, {key});
    return asset ? unpack_asset(*asset) : std::nullopt;
}

}  // namespace scriptory
