/*
 * Answers a page request from the packed table. serve_asset lets resolve_asset turn the path into
 * a packed key and its unpacked bytes, then derives the content type and headers from that key. An
 * unknown path ends at the index page with status 200, so the 500 answer is left for an index that
 * cannot be found or unpacked.
 */
#include "platform/asset_serving.hpp"

#include <array>

namespace scriptory {

namespace {

struct TypeByExtension {
    std::string_view extension;
    std::string_view type;
};

constexpr std::array kContentTypes{
    TypeByExtension{".html", "text/html"},      TypeByExtension{".css", "text/css"},
    TypeByExtension{".js", "text/javascript"},  TypeByExtension{".mjs", "text/javascript"},
    TypeByExtension{".png", "image/png"},       TypeByExtension{".svg", "image/svg+xml"},
    TypeByExtension{".json", "application/json"}, TypeByExtension{".woff2", "font/woff2"},
    TypeByExtension{".jpg", "image/jpeg"},      TypeByExtension{".ico", "image/x-icon"},
    TypeByExtension{".txt", "text/plain"},
};


constexpr std::string_view kIndexKey = "/index.html";

}  // namespace

// The comparison is case-sensitive: "/a.png" is an image, "/a.PNG" gets the general binary type.
std::string_view content_type_for(std::string_view key) {
    for (const auto& entry : kContentTypes)
        if (key.ends_with(entry.extension)) return entry.type;
    return "application/octet-stream";
}


std::optional<ResolvedAsset> resolve_asset(const PackedAssetTable& table,
                                           std::string_view url_path) {
    // One trailing slash is dropped, so "/docs/" tries "/docs", "/docs.html" and
    // "/docs/index.html" before the index. A bare "/" leaves an empty path and goes straight to
    // the index.
    if (url_path.ends_with('/')) url_path.remove_suffix(1);
    std::string decoded = percent_decode(url_path);
    std::string_view path = decoded;
    if (path.starts_with('/')) path.remove_prefix(1);
    // A key that is missing or does not decompress counts as a miss, and the next one is tried.
    auto take = [&](std::initializer_list<std::string_view> pieces) -> std::optional<ResolvedAsset> {
        const PackedAsset* hit = find_packed_asset(table, pieces);
        if (!hit) return std::nullopt;
        auto bytes = unpack_asset(*hit);
        if (!bytes) return std::nullopt;
        // The key is the table's own view, not one into the local decoded path, so it stays valid
        // after this function returns.
        return ResolvedAsset{hit->key, std::move(*bytes)};
    };
    if (!path.empty())
        for (std::string_view suffix : {std::string_view(), std::string_view(".html"),
                                        std::string_view("/index.html")})
            if (auto hit = take({"/", path, suffix})) return hit;
    return take({kIndexKey});
}

SchemeAnswer serve_asset(const PackedAssetTable& table, std::string_view policy_header,
                         std::string_view url_path) {
    auto asset = resolve_asset(table, url_path);
    if (!asset)
        return {500, "text/plain", {}, "не удалось загрузить ресурс страницы «index.html»"};
    SchemeAnswer answer;
    // The matched key decides the type, not the requested path: "/docs" answered by "/docs.html"
    // is served as HTML, and gets the policy header below too.
    answer.content_type = content_type_for(asset->key);
    answer.headers.emplace_back("Access-Control-Allow-Origin", kPageOrigin);
    if (asset->key.ends_with(".html"))
        answer.headers.emplace_back("Content-Security-Policy", policy_header);
    answer.body = std::move(asset->bytes);
    return answer;
}

}  // namespace scriptory
