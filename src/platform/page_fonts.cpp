/*
 * Collects the font stacks of the packed app.css and markdown.css and tests families with
 * family_resolves; an absent stylesheet counts as empty text.
 */
#include "platform/page_fonts.hpp"

#include "platform/font_stacks.hpp"
#include "platform/installed_fonts.hpp"

namespace scriptory {

std::string page_fonts_sheet(const PackedAssetTable& assets) {
    auto stacks = page_font_stacks(packed_asset_bytes(assets, "/app.css").value_or(""),
                                   packed_asset_bytes(assets, "/markdown.css").value_or(""));
    return absent_families_sheet(stacks, family_resolves);
}

}  // namespace scriptory
