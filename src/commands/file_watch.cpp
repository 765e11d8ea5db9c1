#include "commands/file_watch.hpp"

#include "commands/app.hpp"

namespace scriptory {

void watch_file(App& app, Shell&, const std::optional<std::string>& path) {
    // Until the watcher exists, a watch only records the path; stopping clears it.
    std::lock_guard lock(app.watcher_mutex);
    if (!path) {
        app.watcher.reset();
        return;
    }
    app.watcher = FileWatch{*path, nullptr};
}

}  // namespace scriptory
