#pragma once
// A debounced watcher of folders (not recursive) over inotify. One thread reads the kernel's
// notifications; another hands them on once a path has been quiet for the timeout, looking every
// tick. Each tick it also checks that every watched path still leads to the folder it watches,
// and watches the path again when it does not. Dropping the watcher stops both threads without
// waiting for them: they own their state.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace scriptory {

struct FolderEvent {
    std::vector<std::string> paths;  // the folder text joined with the changed name
    bool overflow = false;           // the kernel dropped notifications: anything may have changed
};

// Either events or errors, never both.
struct FolderEventBatch {
    std::vector<FolderEvent> events;
    std::vector<std::string> errors;
};

class FolderWatcher {
public:
    using Handler = std::function<void(const FolderEventBatch&)>;

    struct Timing {
        std::chrono::milliseconds timeout{250};
        std::chrono::microseconds tick{62500};
    };

    // Starts both threads; none when inotify or a thread cannot be had.
    static std::unique_ptr<FolderWatcher> start(Timing timing, Handler handler);
    ~FolderWatcher();
    FolderWatcher(const FolderWatcher&) = delete;
    FolderWatcher& operator=(const FolderWatcher&) = delete;

    // Watches one folder; false when the system refuses (a missing folder, not a folder...).
    bool watch_folder(const std::string& folder);

    struct Core;

private:
    explicit FolderWatcher(std::shared_ptr<Core> core) : core_(std::move(core)) {}
    std::shared_ptr<Core> core_;
};

// How many watchers have been started in this process (to see that a watch was kept).
std::uint64_t folder_watchers_started();

}  // namespace scriptory
