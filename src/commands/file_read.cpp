#include "commands/file_read.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace scriptory {

namespace {

using ReadResult = Result<std::string, FileError>;

ReadResult failure(FileError error) { return ReadResult::failure(std::move(error)); }
ReadResult failure_from_errno(int error) { return failure(file_error_from_io(error, FileAccess::Read)); }

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

std::uint64_t size_of(const struct stat& info) { return static_cast<std::uint64_t>(info.st_size); }

// At most limit + 1 bytes: one more than allowed is enough to know the file is too large.
std::size_t read_cap(std::uint64_t limit) {
    return limit >= static_cast<std::uint64_t>(SIZE_MAX) - 1 ? SIZE_MAX - 1 : static_cast<std::size_t>(limit) + 1;
}

}  // namespace

ReadResult read_regular_file(const std::string& path, std::uint64_t limit) {
    if (path.empty()) return failure(FileError::not_a_file());
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return failure_from_errno(errno);
    // FIFOs, sockets and devices would block or never end: only regular files are read.
    if (!S_ISREG(info.st_mode)) return failure(FileError::not_a_file());
    if (size_of(info) > limit) return failure(FileError::too_large(size_of(info)));

    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) return failure_from_errno(errno);
    // Checked again on the descriptor: the name may have been swapped since stat.
    if (::fstat(fd.get(), &info) != 0) return failure_from_errno(errno);
    if (!S_ISREG(info.st_mode)) return failure(FileError::not_a_file());
    if (size_of(info) > limit) return failure(FileError::too_large(size_of(info)));

    const std::size_t cap = read_cap(limit);
    std::string bytes;
    // One byte beyond the expected size shows at once whether the file grew while being read.
    bytes.resize(std::min<std::size_t>(cap, static_cast<std::size_t>(info.st_size) + 1));
    std::size_t got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got >= cap) break;
            bytes.resize(std::min(cap, std::max<std::size_t>(got * 2, 65536)));
        }
        ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failure_from_errno(errno);
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got > limit) {
        // It grew past the limit while being read: too large all the same.
        if (::fstat(fd.get(), &info) != 0) info.st_size = static_cast<off_t>(got);
        return failure(FileError::too_large(std::max<std::uint64_t>(size_of(info), got)));
    }
    bytes.resize(got);
    return bytes;
}

}  // namespace scriptory
