#pragma once
// Image sources of rendered documents: where a local image lies, how the preview reaches it
// (the "mdfile" origin) and how an exported page carries it (a data URL).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace scriptory {

// How the renderer treats image sources. Link: the preview; local images become mdfile URLs
// and `remote` says whether sources elsewhere than the local disk are kept. Embed: export;
// local images become base64 data URLs. Both resolve relative sources against `base`.
struct ImageMode {
    enum class Kind { Link, Embed };
    Kind kind = Kind::Link;
    std::optional<std::string> base;
    bool remote = true;

    static ImageMode link(std::optional<std::string> base, bool remote) {
        return {Kind::Link, std::move(base), remote};
    }
    static ImageMode embed(std::optional<std::string> base) { return {Kind::Embed, std::move(base), false}; }

    friend bool operator==(const ImageMode&, const ImageMode&) = default;
};

// The origin under which the web view asks for local files; no "/" at its end.
inline constexpr std::string_view kMdfileOrigin = "mdfile://localhost";
// The largest image an exported page embeds.
inline constexpr std::uint64_t kEmbedLimit = 10 * 1024 * 1024;

// True when the text before the first ":" is a scheme of two or more characters (a single
// letter is a drive, as in "C:/docs").
bool has_url_scheme(std::string_view value);

// A drive path ("C:/x", "C:\x") or a network or device path ("\\server").
bool is_windows_absolute(std::string_view path);

// The file an image source names, or nothing for remote and unresolvable sources.
std::optional<std::string> resolve_image_path(std::string_view value, const std::optional<std::string>& base);

// The path of an mdfile or file URL: percent-decoded, valid UTF-8, not empty, no NUL and
// beginning with "/". The "/" stays (Linux paths are absolute) unless a drive follows it.
std::optional<std::string> percent_decode_path(std::string_view text);

// The image MIME type of the path's extension (ASCII case ignored), or nothing.
std::optional<std::string> mime_for_extension(std::string_view path);

// The mdfile URL of a path, segment by segment percent-encoded.
std::string mdfile_url(std::string_view path);

// The data URL of a local image for an exported page, or nothing when it cannot be embedded
// (not an image, missing, not a regular file, larger than the limit, unreadable).
std::optional<std::string> embed_image(const std::string& path);

}  // namespace scriptory
