/*
 * Gives a run a recovery draft path that no other live run holds, and finds the drafts of runs
 * that have ended. Both rest on try_lock, which tries a lock file beside the draft without
 * waiting. claim_draft_file walks the slots upwards from 0, and own_draft_file keeps the result in
 * RunDraftFiles, so later calls get the same path and the lock stays held. left_over_draft_files
 * goes by the names found in the folder instead of by slot.
 */
#include "commands/draft_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string_view>

#include "commands/app_dirs.hpp"
#include "commands/file_error.hpp"

namespace scriptory {

namespace {

constexpr std::string_view kFirstName = "recovery.json";
constexpr std::string_view kSiblingPrefix = "recovery-";
constexpr std::string_view kExtension = ".json";
constexpr std::string_view kLockSuffix = ".lock";
// Far more copies than anyone runs at once; only a bound for a folder full of left-overs.
constexpr std::uint64_t kMostSlots = 10000;

enum class Lock { Taken, HeldByALiveRun, CannotTry };

struct LockTry {
    Lock outcome;
    DraftLock lock;
};

LockTry try_lock(const std::string& draft_path) {
    std::string lock_path = draft_path + std::string(kLockSuffix);
    // O_CLOEXEC matters for the lock itself: a child program that inherited the descriptor would
    // keep the lock after this run had ended.
    int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return {Lock::CannotTry, DraftLock()};
    // Owns the descriptor from here on, so the returns below that hand out an empty DraftLock also
    // close it.
    DraftLock lock(fd);
    int result;
    do result = ::flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result == 0) return {Lock::Taken, std::move(lock)};
    if (errno == EWOULDBLOCK) return {Lock::HeldByALiveRun, DraftLock()};
    return {Lock::CannotTry, DraftLock()};
}

bool is_draft_file_name(std::string_view name) {
    if (name == kFirstName) return true;
    // Lock files fail the extension test. "recovery-12.json" leaves 16 - 9 - 5 = 2 characters,
    // "12"; "recovery-.json" leaves none and is refused.
    if (!name.starts_with(kSiblingPrefix) || !name.ends_with(kExtension)) return false;
    return is_decimal_text(
        name.substr(kSiblingPrefix.size(), name.size() - kSiblingPrefix.size() - kExtension.size()));
}

}  // namespace

DraftLock& DraftLock::operator=(DraftLock&& other) noexcept {
    if (this != &other) {
        // Closing drops the lock held so far; the self-check keeps an object from closing the
        // descriptor it is about to keep.
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

DraftLock::~DraftLock() {
    if (fd_ >= 0) ::close(fd_);
}

std::string draft_file_in(const std::string& data_dir, std::uint64_t n) {
    if (n == 0) return data_dir + "/" + std::string(kFirstName);
    return data_dir + "/" + std::string(kSiblingPrefix) + decimal_text(n) + std::string(kExtension);
}

Result<LockedDraftFile> claim_draft_file(const std::string& data_dir) {
    if (auto made = make_folders(data_dir); !made)
        return Result<LockedDraftFile>::failure(file_error_from_io(made.error().number, FileAccess::Write).text());
    for (std::uint64_t n = 0; n < kMostSlots; ++n) {
        std::string path = draft_file_in(data_dir, n);
        // The lock comes before the look at the path, or another run could claim the slot in
        // between. If the slot is occupied, attempt ends with this turn and its lock is released.
        LockTry attempt = try_lock(path);
        if (attempt.outcome == Lock::HeldByALiveRun) continue;
        // A draft that is still there was left by a run that ended and waits to be offered, or
        // could not be moved: never write over it.
        if (path_exists(path)) continue;
        // Where no lock can be had at all, a free name is taken unlocked: drafts still never
        // replace one another, as the name is free.
        return LockedDraftFile{std::move(path), std::move(attempt.lock)};
    }
    return Result<LockedDraftFile>::failure("нет свободного имени для черновика");
}

Result<std::string> own_draft_file(RunDraftFiles& files, const std::string& data_dir) {
    if (!files.own) {
        auto claimed = claim_draft_file(data_dir);
        if (!claimed) return Result<std::string>::failure(claimed.error());
        files.own = std::move(claimed.value());
    }
    return files.own->path;
}

void remove_own_draft(const RunDraftFiles& files) {
    // files.own stays set and locked, so the next draft goes to the same path.
    if (files.own) remove_file_quietly(files.own->path);
}

std::vector<LockedDraftFile> left_over_draft_files(const std::string& data_dir) {
    std::vector<LockedDraftFile> left;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(data_dir.c_str()), ::closedir);
    if (!dir) return left;
    // Names are gathered before any lock is tried, because try_lock can create files in the folder
    // being listed.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir.get()))
        if (is_draft_file_name(entry->d_name)) names.emplace_back(entry->d_name);
    for (const auto& name : names) {
        std::string path = data_dir + "/" + name;
        LockTry attempt = try_lock(path);
        // This also passes over our own locked draft: flock conflicts between two opens of one
        // file even within a process.
        if (attempt.outcome == Lock::HeldByALiveRun) continue;
        left.push_back({std::move(path), std::move(attempt.lock)});
    }
    return left;
}

}  // namespace scriptory
