#pragma once
// The answer to one request of the "mdfile" scheme: the bytes of a local image the preview shows.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace scriptory {

struct LocalFileReply {
    std::uint16_t status = 404;
    std::string mime = "text/plain";  // the image's type for 200, "text/plain" otherwise
    std::string body;                 // the file's bytes for 200, empty otherwise
};

// The largest image the scheme serves; a file of exactly this size is served.
inline constexpr std::uint64_t kMdfileSizeLimit = 50ull * 1024 * 1024;

// `request_path` is the URL's path as requested (percent-encoded, without host or query).
// 400 for a path that does not decode to an absolute path of this system, else
// load_local_file.
LocalFileReply lookup_mdfile(std::string_view request_path);

// 200 with the bytes of an existing regular image file of at most the limit; 404 when it is
// missing, 403 when it is no image, not a regular file or not readable, 413 when too large.
LocalFileReply load_local_file(const std::string& path);

// The response headers of a reply, in the order they are sent.
std::array<std::pair<std::string_view, std::string_view>, 4> mdfile_headers(const LocalFileReply& reply);

}  // namespace scriptory
