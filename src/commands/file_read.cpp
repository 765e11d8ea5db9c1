#include "commands/file_read.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace scriptory {

namespace {
FileError read_error(int error) {
    if (error == ENOENT || error == ENOTDIR) return FileError::not_found();
    return FileError::system(system_error_text(error));
}
}  // namespace

Result<std::string, FileError> read_regular_file(const std::string& path, std::uint64_t limit) {
    using R = Result<std::string, FileError>;
    struct stat info {};
    if (path.empty()) return R::failure(FileError::not_a_file());
    if (::stat(path.c_str(), &info) != 0) return R::failure(read_error(errno));
    if (!S_ISREG(info.st_mode)) return R::failure(FileError::not_a_file());
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return R::failure(read_error(errno));
    // Checked again on the descriptor: the name may have been swapped since stat.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return R::failure(FileError::not_a_file());
    }
    if (static_cast<std::uint64_t>(info.st_size) > limit) {
        ::close(fd);
        return R::failure(FileError::too_large(static_cast<std::uint64_t>(info.st_size)));
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int error = errno;
            ::close(fd);
            return R::failure(read_error(error));
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
        // A file that grew past the limit while being read is too large all the same.
        if (bytes.size() > limit) {
            ::close(fd);
            return R::failure(FileError::too_large(bytes.size()));
        }
    }
    ::close(fd);
    return bytes;
}

}  // namespace scriptory
