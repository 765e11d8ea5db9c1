#include "commands/folder_watcher.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "commands/file_error.hpp"
#include "commands/paths.hpp"

namespace scriptory {

namespace {

// Changes of content, attributes and names. Never opening, reading or closing after reading: the
// page rereads the file when told it changed, and that must not count as another change.
// The folder's own move is asked for too: a watch follows the folder's inode, not its path.
constexpr std::uint32_t kWatchMask = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_CREATE | IN_DELETE |
                                     IN_MOVED_FROM | IN_MOVED_TO | IN_MOVE_SELF | IN_ONLYDIR;

// A path that keeps changing is still reported, after this many timeouts since its first change.
constexpr int kLongestHold = 4;

std::atomic<std::uint64_t> watchers_started{0};

using Clock = std::chrono::steady_clock;

struct Pending {
    std::uint64_t order;  // when it first changed, to keep the batch in that order
    Clock::time_point first;
    Clock::time_point last;
};

// Which folder a path led to when its watch was added.
struct FolderIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FolderIdentity&) const = default;
};

std::optional<FolderIdentity> identity_of(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return FolderIdentity{info.st_dev, info.st_ino};
}

// A folder's path and the folder it named when watched. A folder above it renamed, or a link on
// the way pointed elsewhere, sends no notification for the watched folder, yet the path now
// leads somewhere else: only comparing the identity again tells.
struct WatchedText {
    std::string path;
    FolderIdentity identity;
};

// Adds the kernel's watch of a folder path, answering its descriptor and the folder it named.
// The identity is taken before the watch is added: should the path change in between, the two
// differ and the next tick watches the path again. Made without the watcher's lock: the look-up
// of a mount that stopped answering may never end.
std::optional<std::pair<int, WatchedText>> add_watch(int inotify_fd, const std::string& folder) {
    auto identity = identity_of(folder);
    if (!identity) return std::nullopt;
    int wd = ::inotify_add_watch(inotify_fd, folder.c_str(), kWatchMask);
    if (wd < 0) return std::nullopt;
    return std::pair{wd, WatchedText{folder, *identity}};
}

}  // namespace

struct FolderWatcher::Core {
    Core(int inotify, int stop, Timing times, Handler on_batch)
        : inotify_fd(inotify), stop_fd(stop), timing(times), handler(std::move(on_batch)) {}
    ~Core() {
        ::close(inotify_fd);
        ::close(stop_fd);
    }

    const int inotify_fd;
    const int stop_fd;
    const Timing timing;
    const Handler handler;

    std::mutex mutex;
    std::condition_variable wake;
    bool stopped = false;
    using Folders = std::map<int, std::vector<WatchedText>>;
    Folders folders;  // one descriptor per folder inode
    // Folders whose watch ended (deleted, moved away, unmounted), watched again once their path
    // names a folder again: tools that regenerate a folder must not end the watch for good.
    std::vector<std::string> lost;
    std::unordered_map<std::string, Pending> pending;  // by path; "" stands for an overflow
    std::uint64_t next_order = 0;
    std::vector<std::string> errors;

    void stop() {
        {
            std::lock_guard lock(mutex);
            stopped = true;
        }
        wake.notify_all();
        std::uint64_t one = 1;
        (void)!::write(stop_fd, &one, sizeof one);
    }

    void note(std::string path, Clock::time_point now) {
        auto [it, added] = pending.try_emplace(std::move(path), Pending{next_order, now, now});
        if (added) ++next_order;
        it->second.last = now;
    }

    void note_events(const char* buffer, std::size_t length) {
        auto now = Clock::now();
        std::lock_guard lock(mutex);
        for (std::size_t at = 0; at + sizeof(inotify_event) <= length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += sizeof(inotify_event) + event->len;
            if (event->mask & IN_Q_OVERFLOW) {
                note({}, now);
                continue;
            }
            auto folder = folders.find(event->wd);
            if (folder == folders.end()) continue;
            if (event->mask & (IN_IGNORED | IN_MOVE_SELF)) {
                lose(folder, (event->mask & IN_MOVE_SELF) != 0, now);
                continue;
            }
            if (event->len == 0) continue;  // about the folder itself
            std::string name(event->name);
            for (const auto& text : folder->second) note(join_path(text.path, name), now);
        }
    }

    // The folder at that path is gone: anything in it may have changed unseen, so it counts as
    // an overflow. A moved folder is still watched at its new place, which is not the path's.
    void lose(Folders::iterator folder, bool moved, Clock::time_point now) {
        lose_texts(folder, folder->second.begin(), moved, now);
    }

    // Moves the folder's texts from `first` on to the lost ones, as an overflow. The folder's
    // watch ends once no text is left; `remove_watch` is false when the kernel ended it already.
    void lose_texts(Folders::iterator folder, std::vector<WatchedText>::iterator first, bool remove_watch,
                    Clock::time_point now) {
        auto& texts = folder->second;
        for (auto it = first; it != texts.end(); ++it) lost.push_back(std::move(it->path));
        texts.erase(first, texts.end());
        note({}, now);
        if (!texts.empty()) return;
        if (remove_watch) (void)::inotify_rm_watch(inotify_fd, folder->first);
        folders.erase(folder);
    }

    // The watched texts, as they stand, to be looked up on disk without the lock.
    std::vector<std::pair<int, WatchedText>> watched_texts() const {
        std::vector<std::pair<int, WatchedText>> watched;
        for (const auto& [wd, texts] : folders)
            for (const auto& text : texts) watched.emplace_back(wd, text);
        return watched;
    }

    // Loses each path that no longer led to its folder when looked up (`strayed`), unless its
    // watch changed meanwhile. The watch of a folder ends once no path leads there.
    void lose_strayed(const std::vector<std::pair<int, WatchedText>>& strayed, Clock::time_point now) {
        for (auto folder = folders.begin(); folder != folders.end();) {
            auto next = std::next(folder);
            auto& texts = folder->second;
            auto kept = std::stable_partition(texts.begin(), texts.end(), [&](const WatchedText& text) {
                return std::none_of(strayed.begin(), strayed.end(), [&](const auto& gone) {
                    return gone.first == folder->first && gone.second.path == text.path &&
                           gone.second.identity == text.identity;
                });
            });
            if (kept != texts.end()) lose_texts(folder, kept, true, now);
            folder = next;
        }
    }

    // Takes the watches added (without the lock) on the paths of lost folders that are there
    // again; what such a folder now holds was never seen, so it counts as an overflow too.
    void rewatch_lost(const std::vector<std::pair<int, WatchedText>>& found, Clock::time_point now) {
        for (const auto& [wd, text] : found) {
            auto it = std::find(lost.begin(), lost.end(), text.path);
            if (it != lost.end()) lost.erase(it);
            record_watch(wd, text);
            note({}, now);
        }
    }

    void record_watch(int wd, const WatchedText& watched) {
        auto& texts = folders[wd];
        auto same = [&](const WatchedText& text) { return text.path == watched.path; };
        if (std::none_of(texts.begin(), texts.end(), same)) texts.push_back(watched);
    }

    void note_error(std::string text) {
        {
            std::lock_guard lock(mutex);
            errors.push_back(std::move(text));
        }
        wake.notify_all();
    }

    // Takes the paths that have been quiet for the timeout, or held too long, as one batch.
    FolderEventBatch take_ready(Clock::time_point now) {
        FolderEventBatch batch;
        if (!errors.empty()) {
            batch.errors.swap(errors);
            return batch;
        }
        auto longest = timing.timeout * kLongestHold;
        std::vector<std::pair<std::uint64_t, std::string>> ready;
        for (auto it = pending.begin(); it != pending.end();) {
            const Pending& p = it->second;
            if (now - p.last >= timing.timeout || now - p.first >= longest) {
                ready.emplace_back(p.order, it->first);
                it = pending.erase(it);
            } else {
                ++it;
            }
        }
        std::sort(ready.begin(), ready.end());
        for (auto& [order, path] : ready) {
            bool overflow = path.empty();
            batch.events.push_back(FolderEvent{overflow ? std::vector<std::string>{} : std::vector{std::move(path)}, overflow});
        }
        return batch;
    }
};

namespace {

void read_notifications(std::shared_ptr<FolderWatcher::Core> core) {
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        pollfd fds[2] = {{core->inotify_fd, POLLIN, 0}, {core->stop_fd, POLLIN, 0}};
        int ready = ::poll(fds, 2, -1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) {
            core->note_error(system_error_text(errno));
            return;
        }
        if (fds[1].revents) return;
        ssize_t n = ::read(core->inotify_fd, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) {
            core->note_error(system_error_text(n < 0 ? errno : EIO));
            return;
        }
        core->note_events(buffer, static_cast<std::size_t>(n));
    }
}

// Loses the watched paths that lead elsewhere now, then watches the lost ones that lead to a
// folder again. The disk is looked at with the lock let go, so that a mount that stops answering
// holds up only this thread: not the reader of notifications, nor the stop of this watch when
// another file is opened. What changed meanwhile is checked again under the lock.
void look_at_watched_paths(FolderWatcher::Core& core, std::unique_lock<std::mutex>& lock) {
    auto strayed = core.watched_texts();
    lock.unlock();
    std::erase_if(strayed, [](const auto& entry) { return identity_of(entry.second.path) == entry.second.identity; });
    lock.lock();
    core.lose_strayed(strayed, Clock::now());
    if (core.lost.empty() || core.stopped) return;
    std::vector<std::string> lost = core.lost;
    lock.unlock();
    std::vector<std::pair<int, WatchedText>> found;
    for (const auto& path : lost)
        if (auto added = add_watch(core.inotify_fd, path)) found.push_back(std::move(*added));
    lock.lock();
    core.rewatch_lost(found, Clock::now());
}

void debounce(std::shared_ptr<FolderWatcher::Core> core) {
    std::unique_lock lock(core->mutex);
    for (;;) {
        core->wake.wait_for(lock, core->timing.tick, [&] { return core->stopped || !core->errors.empty(); });
        // A batch that would start after the stop is never handed on.
        if (core->stopped) return;
        look_at_watched_paths(*core, lock);
        if (core->stopped) return;
        FolderEventBatch batch = core->take_ready(Clock::now());
        if (batch.events.empty() && batch.errors.empty()) continue;
        lock.unlock();
        core->handler(batch);
        lock.lock();
    }
}

}  // namespace

std::unique_ptr<FolderWatcher> FolderWatcher::start(Timing timing, Handler handler) {
    int inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify < 0) return nullptr;
    int stop = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (stop < 0) {
        ::close(inotify);
        return nullptr;
    }
    auto core = std::make_shared<Core>(inotify, stop, timing, std::move(handler));
    try {
        std::thread(read_notifications, core).detach();
    } catch (const std::system_error&) {
        return nullptr;
    }
    try {
        std::thread(debounce, core).detach();
    } catch (const std::system_error&) {
        core->stop();
        return nullptr;
    }
    ++watchers_started;
    return std::unique_ptr<FolderWatcher>(new FolderWatcher(std::move(core)));
}

FolderWatcher::~FolderWatcher() { core_->stop(); }

bool FolderWatcher::watch_folder(const std::string& folder) {
    auto added = add_watch(core_->inotify_fd, folder);
    if (!added) return false;
    std::lock_guard lock(core_->mutex);
    core_->record_watch(added->first, added->second);
    return true;
}

std::uint64_t folder_watchers_started() { return watchers_started.load(); }

}  // namespace scriptory
