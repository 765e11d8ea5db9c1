#pragma once
// The watch of the open document held in App.watcher: a change of its file made by another
// program (or by our own save) is told to the page as the event "file-changed".
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scriptory {

struct App;
class Shell;
class FolderWatcher;
struct FolderEventBatch;

// A folder and a file name under which a changed path counts as the watched file.
struct WatchTarget {
    std::string folder;
    std::string name;
};

// What the debouncing thread reads: the events' payload text and the targets. The payload can
// be replaced while the watch runs, and the targets follow a link that is pointed elsewhere, so
// both are guarded.
struct WatchHandlerState {
    WatchHandlerState(Shell& to, std::string initial_payload, std::vector<WatchTarget> watched)
        : shell(to), payload_(std::move(initial_payload)), targets_(std::move(watched)) {}

    std::string payload() const;
    void set_payload(std::string payload);
    std::vector<WatchTarget> targets() const;
    // Takes the targets of the payload's path as it resolves now, when it resolves at all, and
    // watches a folder they newly name.
    void follow_path();

    // Set once the watch runs. Only a weak reference: the watcher owns this state.
    void set_watcher(std::weak_ptr<FolderWatcher> running);

    Shell& shell;  // lives until the process ends

private:
    mutable std::mutex mutex_;
    std::string payload_;
    std::vector<WatchTarget> targets_;
    std::weak_ptr<FolderWatcher> watcher_;
};

struct FileWatch {
    std::string path;  // the watched path exactly as received
    std::shared_ptr<WatchHandlerState> handler;
    std::shared_ptr<FolderWatcher> running;  // dropping it stops the watch
};

// Starts watching `path` (replacing any other watch), or stops watching when there is none.
// Never fails: every failure leaves no watch. Events go out through `shell`.
void watch_file(App& app, Shell& shell, const std::optional<std::string>& path);

// The targets of a path: as received, then its canonical form when that differs.
std::vector<WatchTarget> watch_targets(const std::string& path);

// Whether a changed path names the watched file.
bool is_watched_path(const std::vector<WatchTarget>& targets, std::string_view event_path);

// Sends "file-changed" at most once for a batch that names the watched file, then follows the
// path to the file it now leads to.
void on_file_events(WatchHandlerState& state, const FolderEventBatch& batch);

}  // namespace scriptory
