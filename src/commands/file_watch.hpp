#pragma once
// The watch of the open document held in App.watcher.
#include <memory>
#include <optional>
#include <string>

namespace scriptory {

struct App;
class Shell;

struct FileWatch {
    std::string path;                // the watched path exactly as received
    std::shared_ptr<void> running;   // the running watcher; dropping it stops the watch
};

// Starts watching `path` (replacing any other watch), or stops watching when `path` is empty.
// Failures are silent: the document is simply not watched.
// Events go out through `shell`, which must live as long as the watch.
void watch_file(App& app, Shell& shell, const std::optional<std::string>& path);

}  // namespace scriptory
