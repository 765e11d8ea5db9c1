/*
 * Checks packed asset tables against what they were packed from. The fixture's table is compared
 * with the files on disk, in content and in number, and its script hashes with digests computed
 * elsewhere. The program's own table has no such reference here, so it is checked for agreement
 * with itself. The last test damages copies of assets to show that unpacking reports failure
 * instead of returning wrong bytes.
 */
#include "platform/asset_table.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "page_fixture.hpp"
#include "support/temp_dir.hpp"

namespace scriptory {
namespace {

namespace fs = std::filesystem;
// The source directory comes from the build as a macro, and the folder must still be there when
// the test runs.
const fs::path kFixture = fs::path(SCRIPTORY_SOURCE_DIR) / "tests/platform/page_fixture";

TEST(PackedAssetTable, HoldsEveryFileOfThePageFolderUnderItsKeyAndUnpacksIt) {
    const auto& table = page_fixture_asset_table();
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kFixture)) {
        if (!entry.is_regular_file()) continue;
        ++files;
        // generic_string gives forward slashes on every platform, which the keys use, as in
        // "/vendor/chunk-AB12CD34.mjs".
        std::string key = "/" + fs::relative(entry.path(), kFixture).generic_string();
        const PackedAsset* asset = find_packed_asset(table, {key});
        ASSERT_NE(asset, nullptr) << key;
        EXPECT_EQ(asset->key, key);
        auto bytes = unpack_asset(*asset);
        ASSERT_TRUE(bytes) << key;
        EXPECT_EQ(*bytes, testing::read_file_bytes(entry.path().string())) << key;
    }
    // The loop shows that each file is in the table; equal counts then rule out assets that have
    // no file.
    EXPECT_EQ(table.assets.size(), files);
}

// The pieces match as if joined into one key, and both lookups return the same asset, not a copy.
// The lookup is exact: case, a missing leading slash or an added trailing one makes it fail, and
// it does not fall back from "/guide" to its index page.
TEST(PackedAssetTable, FindsKeysGivenInPiecesAndNothingElse) {
    const auto& table = page_fixture_asset_table();
    const PackedAsset* whole = find_packed_asset(table, {"/guide/index.html"});
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(find_packed_asset(table, {"/", "guide", "/index.html"}), whole);
    for (const char* missing : {"/guide", "/guide/", "guide/index.html", "/GUIDE/index.html",
                                "/guide/index.htm", "/guide/index.html/", ""})
        EXPECT_EQ(find_packed_asset(table, {missing}), nullptr) << missing;
}

TEST(PackedAssetTable, CarriesThePolicyHashOfEveryScriptAssetAndOfNoOtherFile) {
    // Reference digests computed independently (openssl dgst -sha256 -binary | base64).
    std::vector<std::string_view> expected{
        "'sha256-ogmL2SsQv4uBbSS3VWsc6MSah50TBIkGXvEFHBfgQvY='",  // /app.js
        "'sha256-OV+laZY5x9X3Z20HCZQ4oypZm0qv+34hC6CplH8KYX8='",  // /vendor/chunk-AB12CD34.mjs
        "'sha256-r4hWE7Mz9Nfu1w/KQ/mNUOp8BRtRy6J3LBJVYyBi/+Y='",  // /with space.js
    };
    const auto& hashes = page_fixture_asset_table().script_hashes;
    std::vector<std::string_view> got(hashes.begin(), hashes.end());
    // Sorting both sides keeps the test independent of the order in the table, while a missing or
    // doubled hash still shows.
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
}

TEST(PackedAssetTable, TheProgramsOwnTableHasOneHashPerScriptAsset) {
    const auto& table = packed_asset_table();
    std::size_t scripts = 0;
    for (const auto& asset : table.assets) {
        scripts += asset.key.ends_with(".js") || asset.key.ends_with(".mjs");
        // Comparing addresses shows that the lookup returns the table's own element and that no
        // key is hidden by another.
        EXPECT_EQ(find_packed_asset(table, {asset.key}), &asset) << asset.key;
    }
    EXPECT_GT(scripts, 0u);
    EXPECT_EQ(table.script_hashes.size(), scripts);
    for (std::string_view hash : table.script_hashes) {
        EXPECT_TRUE(hash.starts_with("'sha256-") && hash.ends_with("='")) << hash;
        // The opening quote with "sha256-" takes 8 characters, and the closing quote 1. A 32-byte
        // digest in base64 takes 44, the last of them one "=" of padding.
        EXPECT_EQ(hash.size(), 8u + 44u + 1u) << hash;
    }
    EXPECT_NE(find_packed_asset(table, {"/index.html"}), nullptr);
}

TEST(PackedAssetTable, DataThatDoesNotDecompressUnpacksToNothing) {
    PackedAsset broken{"/index.html", "not a brotli stream", 64};
    EXPECT_FALSE(unpack_asset(broken));
    const auto& table = page_fixture_asset_table();
    // This is a copy, so the shared fixture table stays intact. Its data is still valid; only the
    // declared size is one byte too large, and that alone must make unpacking fail.
    PackedAsset wrong_size = *find_packed_asset(table, {"/app.css"});
    wrong_size.unpacked_size += 1;
    EXPECT_FALSE(unpack_asset(wrong_size));
}

}  // namespace
}  // namespace scriptory
