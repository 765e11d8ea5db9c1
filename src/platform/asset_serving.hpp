#pragma once
// How a request for the page's own origin is answered from the packed assets.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/asset_table.hpp"
#include "render/percent_decode.hpp"

namespace scriptory {

// The page's own origin, served by the page-asset scheme.
inline constexpr std::string_view kPageScheme = "app";
inline constexpr std::string_view kPageOrigin = "app://localhost";

using Headers = std::vector<std::pair<std::string, std::string>>;

struct SchemeAnswer {
    int status = 200;
    std::string content_type;
    Headers headers;  // besides Content-Type
    std::string body;
};

// "text/html", "text/css", "text/javascript", "image/png", ... by the key's extension.
std::string_view content_type_for(std::string_view key);

struct ResolvedAsset {
    std::string_view key;
    std::string bytes;  // unpacked
};

// The first of the path, path + ".html", path + "/index.html" and "index.html" that is packed
// and decompresses; none when even "index.html" fails.
std::optional<ResolvedAsset> resolve_asset(const PackedAssetTable& table,
                                           std::string_view url_path);

// The whole answer: 200 with the content type, the cross-origin header and, for HTML, the
// policy header; 500 naming the asset when "index.html" itself cannot be served.
SchemeAnswer serve_asset(const PackedAssetTable& table, std::string_view policy_header,
                         std::string_view url_path);

}  // namespace scriptory
