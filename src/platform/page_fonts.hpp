#pragma once
// The window's stylesheet of this machine's fonts: the page's font stacks without the
// families that no installed font answers (see font_stacks.hpp). Built while the window and the
// web engine start, so the page's first layout already has it.
#include <string>

#include "platform/asset_table.hpp"

namespace scriptory {

// The stylesheet for the packed page's stacks, or "" when nothing is left out.
std::string page_fonts_sheet(const PackedAssetTable& assets);

}  // namespace scriptory
