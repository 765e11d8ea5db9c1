#pragma once
// The table packed from tests/platform/page_fixture by the real packer.
#include "platform/asset_table.hpp"

namespace scriptory {
const PackedAssetTable& page_fixture_asset_table();
}
