#include "commands/atomic_write.hpp"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include "commands/extended_attributes.hpp"
#include "commands/paths.hpp"
#include "commands/result.hpp"
#include "commands/temp_files.hpp"

namespace scriptory {

namespace {

std::atomic<std::uint64_t> temp_sequence{0};

constexpr const char* kNoProgressText = "failed to write whole buffer";

using Written = Result<void, FileError>;

FileError write_error(int error) { return file_error_from_io(error, FileAccess::Write); }
Written write_failure(int error) { return Written::failure(write_error(error)); }

struct Target {
    std::string path;
    std::optional<struct stat> old;  // the existing file's metadata; none for a new file
};

// The link's stored destination, relative ones joined to the link's folder.
std::optional<std::string> read_link_once(const std::string& path) {
    std::string buffer(PATH_MAX, '\0');
    ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0 || static_cast<std::size_t>(n) >= buffer.size()) return std::nullopt;
    buffer.resize(static_cast<std::size_t>(n));
    if (buffer.starts_with('/')) return buffer;
    return join_path(parent_folder(path).value_or("."), buffer);
}

// The file to replace: the canonical path, or for a dangling link the file it names, or for a
// new file the path itself.
Result<std::string, FileError> resolve_target(const std::string& path) {
    std::unique_ptr<char, decltype(&free)> canonical(::realpath(path.c_str(), nullptr), &free);
    if (canonical) return std::string(canonical.get());
    int error = errno;
    if (error != ENOENT) return Result<std::string, FileError>::failure(write_error(error));
    if (auto destination = read_link_once(path)) return *destination;
    return path;
}

Written check_target(Target& target) {
    struct stat info {};
    if (::stat(target.path.c_str(), &info) != 0) {
        int error = errno;
        if (error == ENOENT) return Written::success();
        return write_failure(error);
    }
    // Renaming over a FIFO, socket or device would destroy it, and a folder cannot be replaced.
    if (!S_ISREG(info.st_mode)) return Written::failure(FileError::not_a_file());
    // rename() replaces a read-only file without asking, and as root access() allows everything:
    // the missing owner write bit alone refuses the save.
    if ((info.st_mode & S_IWUSR) == 0) return Written::failure(FileError::no_write_permission());
    if (::access(target.path.c_str(), W_OK) != 0) {
        int error = errno;
        if (error == EACCES || error == EPERM || error == EROFS)
            return Written::failure(FileError::no_write_permission());
        return write_failure(error);
    }
    target.old = info;
    return Written::success();
}

// Large files are written in pieces, and the disk starts writing each piece back at once, so the
// flush at the end has little left to wait for.
constexpr std::size_t kWritePiece = 4 << 20;

Written write_all(int fd, std::string_view bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        std::size_t piece = std::min(kWritePiece, bytes.size() - done);
        ssize_t n = ::write(fd, bytes.data() + done, piece);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return write_failure(errno);
        if (n == 0) return Written::failure(FileError::io(kNoProgressText));
        // Only a hint: the fsync that follows is what makes the bytes durable.
        (void)::sync_file_range(fd, static_cast<off_t>(done), n, SYNC_FILE_RANGE_WRITE);
        done += static_cast<std::size_t>(n);
    }
    return Written::success();
}

// Gives the new file the old one's permissions; the owner and group only where we may (best
// effort). Someone who is not the owner may still give the file its group back, which is what
// keeps a file in a shared folder open to the group that works on it.
Written keep_old_mode(int fd, const struct stat& old) {
    if (::fchmod(fd, old.st_mode & 07777) != 0) return write_failure(errno);
    struct stat now {};
    if (::fstat(fd, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid)) {
        bool changed = ::fchown(fd, old.st_uid, old.st_gid) == 0;
        if (!changed && now.st_gid != old.st_gid) changed = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
        // Changing the owner or group may clear set-id bits; give them back.
        if (changed) (void)::fchmod(fd, old.st_mode & 07777);
    }
    return Written::success();
}

void flush_folder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

// Steps after the exclusive create: on failure the first error; the caller removes the file.
// The old file's mode comes first: the temporary file is created by the umask, often readable by
// everyone, and must not hold the content of a private file that way while it is written.
Written fill_temp_file(int fd, std::string_view bytes, const Target& target) {
    if (target.old) {
        if (auto kept = keep_old_mode(fd, *target.old); !kept) return kept;
        copy_extended_attributes(target.path, fd);
    }
    if (auto written = write_all(fd, bytes); !written) return written;
    if (::fsync(fd) != 0) return write_failure(errno);
    // Writing clears set-id bits for anyone but root; they are given back once it is done.
    if (target.old && (target.old->st_mode & 07000) && ::fchmod(fd, target.old->st_mode & 07777) != 0)
        return write_failure(errno);
    return Written::success();
}

// The folder's limit on name length: the temporary name must fit, however long the target's.
std::size_t name_limit(const std::string& folder) {
    long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : kNameMax;
}

}  // namespace

std::uint64_t next_temp_sequence() { return temp_sequence.load(); }

Result<void, FileError> write_atomic(const std::string& path, std::string_view bytes) {
    auto resolved = resolve_target(path);
    if (!resolved) return Written::failure(resolved.error());
    Target target{std::move(resolved.value()), std::nullopt};
    if (auto checked = check_target(target); !checked) return checked;
    std::string folder(parent_folder(target.path).value_or("."));
    auto name = file_name(target.path);
    if (!name) return Written::failure(FileError::not_a_file());

    remove_stale_temp_files_once(folder);
    std::string temp = join_path(folder, temp_file_name(*name, temp_sequence.fetch_add(1), name_limit(folder)));
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) return write_failure(errno);

    Written written = fill_temp_file(fd, bytes, target);
    if (::close(fd) != 0 && written) written = write_failure(errno);
    if (written && ::rename(temp.c_str(), target.path.c_str()) != 0) written = write_failure(errno);
    if (!written) {
        ::unlink(temp.c_str());
        return written;
    }
    flush_folder(folder);
    return written;
}

}  // namespace scriptory
