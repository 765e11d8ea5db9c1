#include "render/mdfile_lookup.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <variant>

#include "commands/file_read.hpp"
#include "render/image_source.hpp"

namespace scriptory {

namespace {

LocalFileReply refused(std::uint16_t status) { return {status, "text/plain", {}}; }

// The canonical form of the path, links resolved; a status when there is none.
std::variant<std::string, std::uint16_t> canonical_path(const std::string& path) {
    std::unique_ptr<char, decltype(&free)> resolved(realpath(path.c_str(), nullptr), &free);
    if (!resolved) return std::uint16_t(errno == ENOENT || errno == ENOTDIR ? 404 : 403);
    return std::string(resolved.get());
}

// The name resolves even for a file nobody may read; ask the system whether it opens.
bool opens_for_reading(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno != EACCES && errno != EPERM;
    ::close(fd);
    return true;
}

}  // namespace

LocalFileReply lookup_mdfile(std::string_view request_path) {
    auto path = percent_decode_path(request_path);
    // A drive form decodes to a relative path here, which would name a file under whatever
    // folder the program was started in: never the file the document meant.
    if (!path || path->front() != '/') return refused(400);
    return load_local_file(*path);
}

LocalFileReply load_local_file(const std::string& path) {
    auto canonical = canonical_path(path);
    if (auto* status = std::get_if<std::uint16_t>(&canonical)) return refused(*status);
    const std::string& file = std::get<std::string>(canonical);
    auto mime = mime_for_extension(file);
    if (!mime) return refused(403);
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return refused(404);
    // Only regular files: never a folder, a FIFO that would hang the thread or a device.
    if (!S_ISREG(info.st_mode)) return refused(403);
    if (static_cast<std::uint64_t>(info.st_size) > kMdfileSizeLimit) return refused(413);
    if (!opens_for_reading(file)) return refused(403);
    auto bytes = read_regular_file(file, kMdfileSizeLimit);
    if (!bytes) {
        // It may have changed between the checks and the read.
        if (bytes.error().kind == FileError::Kind::TooLarge) return refused(413);
        if (bytes.error().kind == FileError::Kind::NotAFile) return refused(403);
        return refused(404);
    }
    return {200, std::move(*mime), std::move(bytes.value())};
}

std::array<std::pair<std::string_view, std::string_view>, 4> mdfile_headers(const LocalFileReply& reply) {
    return {{
        {"Content-Type", reply.mime},
        {"Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'"},
        {"X-Content-Type-Options", "nosniff"},
        {"Cache-Control", "no-cache"},
    }};
}

}  // namespace scriptory
