#include "platform/page_fonts.hpp"

#include "platform/font_stacks.hpp"
#include "platform/installed_fonts.hpp"

namespace scriptory {

namespace {

std::string unpacked_text(const PackedAssetTable& assets, std::string_view key) {
    const PackedAsset* asset = find_packed_asset(assets, {key});
    auto bytes = asset ? unpack_asset(*asset) : std::nullopt;
    return bytes ? *bytes : std::string();
}

}  // namespace

std::string page_fonts_sheet(const PackedAssetTable& assets) {
    auto stacks = page_font_stacks(unpacked_text(assets, "/app.css"), unpacked_text(assets, "/markdown.css"));
    return absent_families_sheet(stacks, family_resolves);
}

}  // namespace scriptory
