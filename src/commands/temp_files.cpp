/*
 * Names temporary files after their target and the writing process, and clears away those left by
 * processes that have ended. temp_file_name and temp_file_owner are two halves of one format and
 * must change together. A sweep deletes an entry only when its name has this format, its process
 * is gone and it is a regular file of the current effective user. The set of swept folders, keyed
 * by the folder's text, keeps remove_stale_temp_files_once from repeating the work.
 */
#include "commands/temp_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <memory>
#include <mutex>
#include <unordered_set>

#include "commands/file_error.hpp"

namespace scriptory {

namespace {

constexpr std::string_view kMark = ".scpt-";
constexpr std::string_view kExtension = ".tmp";

// The longest start of `text` that fits in `bytes` without splitting a UTF-8 sequence.
std::string_view cut_at_character(std::string_view text, std::size_t bytes) {
    // A byte of the form 10xxxxxx at the cut lies inside a character, so the cut moves back: two
    // bytes of "aб" give "a".
    if (text.size() <= bytes) return text;
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
    return text.substr(0, bytes);
}

// Signal 0 only asks whether the process exists. An error other than ESRCH, such as EPERM for
// another user's process, counts as still running.
bool process_is_gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// The folders swept in this run; writes come from many threads.
std::mutex swept_mutex;
std::unordered_set<std::string> swept_folders;

// True for just one caller even when several arrive together. The folder is marked before its
// sweep, so a sweep that fails is not tried again.
bool first_sweep_of(const std::string& folder) {
    std::lock_guard lock(swept_mutex);
    return swept_folders.insert(folder).second;
}

}  // namespace

std::string temp_file_name(std::string_view target_name, std::uint64_t sequence, std::size_t name_max) {
    std::string tail = std::string(kMark) + decimal_text(static_cast<std::uint64_t>(::getpid())) + "-" +
                       decimal_text(sequence) + std::string(kExtension);
    // Only the target's name is cut, never the tail; the 1 is for the leading dot. With name_max
    // 255 and the 16-byte tail ".scpt-1234-7.tmp", 238 bytes remain.
    std::size_t room = name_max > tail.size() + 1 ? name_max - tail.size() - 1 : 0;
    return "." + std::string(cut_at_character(target_name, room)) + tail;
}

std::optional<pid_t> temp_file_owner(std::string_view name) {
    if (!name.starts_with('.') || !name.ends_with(kExtension)) return std::nullopt;
    std::string_view rest = name.substr(0, name.size() - kExtension.size());
    // The last mark counts, since the target's own name may contain one.
    auto mark = rest.rfind(kMark);
    if (mark == std::string_view::npos || mark == 0) return std::nullopt;
    std::string_view numbers = rest.substr(mark + kMark.size());
    auto dash = numbers.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    std::string_view pid = numbers.substr(0, dash);
    // At most ten digits fit a long long, so stoll cannot overflow; the range test then rejects 0,
    // which kill would take as the caller's process group.
    if (!is_decimal_text(pid) || !is_decimal_text(numbers.substr(dash + 1)) || pid.size() > 10) return std::nullopt;
    long long value = std::stoll(std::string(pid));
    if (value <= 0 || value > INT_MAX) return std::nullopt;
    return static_cast<pid_t>(value);
}

void remove_stale_temp_files(const std::string& folder) {
    int dir_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) return;
    // On success the stream owns dir_fd and closedir closes it; only a failed fdopendir leaves it
    // to be closed by hand.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(dir_fd), ::closedir);
    if (!dir) {
        ::close(dir_fd);
        return;
    }
    while (const dirent* entry = ::readdir(dir.get())) {
        auto owner = temp_file_owner(entry->d_name);
        if (!owner || !process_is_gone(*owner)) continue;
        struct stat info {};
        if (::fstatat(dir_fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) continue;
        (void)::unlinkat(dir_fd, entry->d_name, 0);
    }
}

void remove_stale_temp_files_once(const std::string& folder) {
    // Swept outside the lock: a write into another folder never waits for this listing.
    if (first_sweep_of(folder)) remove_stale_temp_files(folder);
}

}  // namespace scriptory
