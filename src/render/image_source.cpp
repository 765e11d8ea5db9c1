/*
 * Turns the image source written in a document into a local path, and that path into either an
 * mdfile URL or a base64 data URL. resolve_image_path drops the query and fragment, decodes the
 * rest and joins relative paths to the base folder; its result can go to mdfile_url, which only
 * rewrites text, or to embed_image, which reads the disk. The two path decoders, the joiner and
 * the encoder share the same drive and separator tests, so a change to those tests affects each
 * step. Failure is reported as an empty optional, and no state is kept between calls.
 */
#include "render/image_source.hpp"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <memory>

#include "commands/file_read.hpp"
#include "commands/utf8.hpp"
#include "render/percent_decode.hpp"
#include "render/base64.hpp"

namespace scriptory {

namespace {

bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A separator after the colon is not required, so "C:x" passes here but fails is_windows_absolute.
bool starts_with_drive(std::string_view s) { return s.size() >= 2 && is_ascii_alpha(s[0]) && s[1] == ':'; }



// Has to run before percent-decoding: "a%3Fb.png?v=1" is cut to "a%3Fb.png" and then decodes to
// "a?b.png", while cutting afterwards would lose part of the name.
std::string_view before_query_or_fragment(std::string_view value) {
    return value.substr(0, value.find_first_of("?#"));
}

// Joins a relative path to the document's folder. A drive folder keeps only its drive for a
// path that begins with a separator, as Windows does.
std::string join_to_base(const std::string& base, std::string_view relative) {
    bool windows_base = is_windows_absolute(base);
    if (windows_base && starts_with_drive(base) && !relative.empty() &&
        (relative[0] == '/' || relative[0] == '\\')) {
        return base.substr(0, 2) + std::string(relative);
    }
    std::string joined = base;
    // A backslash ends the folder only for a Windows base; elsewhere it belongs to the folder's
    // name and a "/" is still added.
    bool ends_in_separator = !joined.empty() && (joined.back() == '/' || (windows_base && joined.back() == '\\'));
    if (!ends_in_separator) joined += '/';
    joined += relative;
    return joined;
}

bool must_percent_encode(unsigned char byte) {
    if (byte < 0x20 || byte >= 0x7F) return true;
    switch (byte) {
        case ' ': case '"': case '#': case '%': case '<': case '>': case '?': case '[': case ']':
        case '\\': case '^': case '`': case '{': case '}': case '|':
            return true;
        default:
            return false;
    }
}

}  // namespace

bool has_url_scheme(std::string_view value) {
    // A colon at index 1 is a drive, and a "/" before the colon, as in "a/b:c", fails the
    // character test below.
    std::size_t colon = value.find(':');
    if (colon == std::string_view::npos || colon < 2 || !is_ascii_alpha(value[0])) return false;
    for (std::size_t i = 1; i < colon; ++i) {
        char c = value[i];
        if (!is_ascii_alpha(c) && !is_ascii_digit(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

bool is_windows_absolute(std::string_view path) {
    if (path.size() >= 3 && starts_with_drive(path) && (path[2] == '/' || path[2] == '\\')) return true;
    return path.size() >= 2 && path[0] == '\\' && path[1] == '\\';
}

std::optional<std::string> percent_decode_path(std::string_view text) {
    // The checks look at the decoded text, so a NUL or a bad UTF-8 sequence written as escapes is
    // caught too.
    std::string decoded = percent_decode(text);
    if (decoded.empty() || decoded.find('\0') != std::string::npos || decoded[0] != '/') return std::nullopt;
    if (!is_valid_utf8(decoded)) return std::nullopt;
    std::string_view rest = std::string_view(decoded).substr(1);
    // "/C:/x" becomes "C:/x" and "/C:" becomes "C:", but "/C:x" keeps its slash as an ordinary
    // name.
    if (starts_with_drive(rest) && (rest.size() == 2 || rest[2] == '/' || rest[2] == '\\')) {
        return std::string(rest);
    }
    return decoded;
}

std::optional<std::string> resolve_image_path(std::string_view value, const std::optional<std::string>& base) {
    constexpr std::string_view kFile = "file://";
    if (value.starts_with(kFile)) {
        std::string_view rest = value.substr(kFile.size());
        if (rest.starts_with("localhost")) rest.remove_prefix(std::string_view("localhost").size());
        return percent_decode_path(before_query_or_fragment(rest));
    }
    // Must come before the test for a leading "/", which would take "//host/x.png" for a local
    // path.
    if (value.starts_with("//") || has_url_scheme(value)) return std::nullopt;
    std::string_view path_part = before_query_or_fragment(value);
    if (path_part.empty()) return std::nullopt;
    std::string decoded = percent_decode(path_part);
    if (!is_valid_utf8(decoded)) return std::nullopt;
    if (is_windows_absolute(decoded) || decoded[0] == '/') return decoded;
    if (!base) return std::nullopt;
    return join_to_base(*base, decoded);
}

std::optional<std::string> mime_for_extension(std::string_view path) {
    std::string_view separators = is_windows_absolute(path) ? "/\\" : "/";
    std::size_t slash = path.find_last_of(separators);
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name == "..") return std::nullopt;
    std::size_t dot = name.rfind('.');
    // A name whose only dot comes first, such as ".png", has no extension.
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    std::string_view extension = name.substr(dot + 1);
    if (!is_valid_utf8(extension)) return std::nullopt;
    std::string lower;
    for (char c : extension) lower += ascii_lower(c);
    static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
        {"png", "image/png"},   {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"},   {"gif", "image/gif"},
        {"svg", "image/svg+xml"}, {"webp", "image/webp"}, {"avif", "image/avif"}, {"bmp", "image/bmp"},
        {"ico", "image/x-icon"},
    };
    for (const auto& [ext, mime] : kTypes) {
        if (lower == ext) return std::string(mime);
    }
    return std::nullopt;
}

std::string mdfile_url(std::string_view path) {
    std::string text = lossy_utf8(path);
    // "\" separates folders only in drive and network paths; elsewhere it is part of a name.
    if (is_windows_absolute(text) || starts_with_drive(text)) {
        for (char& c : text) {
            if (c == '\\') c = '/';
        }
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url(kMdfileOrigin);
    url.reserve(url.size() + text.size() + 8);
    std::size_t start = 0;
    for (bool first = true;; first = false) {
        std::size_t end = text.find('/', start);
        std::string_view piece = std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Only an empty first piece is skipped, so "/a b/c.png" gives "/a%20b/c.png" and "C:/x"
        // gives "/C:/x". Later empty pieces still write their "/", which keeps both slashes of
        // "//server/x".
        if (!(first && piece.empty())) {
            url += '/';
            for (char c : piece) {
                // Where char is signed, bytes from 0x80 up would be negative and index before the
                // start of kHex.
                auto byte = static_cast<unsigned char>(c);
                if (must_percent_encode(byte)) {
                    url += '%';
                    url += kHex[byte >> 4];
                    url += kHex[byte & 15];
                } else {
                    url += c;
                }
            }
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return url;
}

std::optional<std::string> embed_image(const std::string& path) {
    // With a null buffer realpath allocates the result, which must be released with free.
    std::unique_ptr<char, decltype(&std::free)> canonical(::realpath(path.c_str(), nullptr), &std::free);
    if (!canonical) return std::nullopt;
    std::string real = canonical.get();
    // The type comes from the resolved path, so a link "a.png" that points to "notes.txt" is not
    // embedded.
    auto mime = mime_for_extension(real);
    if (!mime) return std::nullopt;
    struct stat info {};
    if (::lstat(real.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    if (static_cast<std::uint64_t>(info.st_size) > kEmbedLimit) return std::nullopt;
    // The limit is passed again because the file can grow after lstat measured it.
    auto bytes = read_regular_file(real, kEmbedLimit);
    if (!bytes) return std::nullopt;
    std::string url = "data:" + *mime + ";base64,";
    append_base64(url, bytes.value());
    return url;
}

}  // namespace scriptory
