#include "commands/atomic_write.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace scriptory {

namespace {
std::atomic<unsigned long> temp_sequence{0};

FileError error_from_errno(int error) {
    if (error == EACCES || error == EPERM || error == EROFS) return FileError::read_only();
    if (error == ENOENT || error == ENOTDIR) return FileError::not_found();
    return FileError::system(system_error_text(error));
}
}  // namespace

std::optional<FileError> write_atomic(const std::string& path, std::string_view bytes) {
    auto slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temp = dir + "/." + name + ".scpt-" + std::to_string(getpid()) + "-" +
                       std::to_string(temp_sequence++) + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return error_from_errno(errno);
    int error = 0;
    for (std::size_t done = 0; done < bytes.size() && !error;) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno != EINTR) error = errno;
        if (n > 0) done += static_cast<std::size_t>(n);
    }
    if (!error && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && !error) error = errno;
    if (!error && ::rename(temp.c_str(), path.c_str()) != 0) error = errno;
    if (error) {
        ::unlink(temp.c_str());
        return error_from_errno(error);
    }
    return std::nullopt;
}

}  // namespace scriptory
