/*
 * Picks the document paths out of the arguments, queues them in app.pending under its mutex and
 * then emits an event.
 */
#include "main/command_line.hpp"

#include "commands/utf8.hpp"

namespace scriptory {

std::optional<std::string> PathArguments::next_path_argument() {
    if (at_ == 0) at_ = 1;  // the program's own path, whatever it is
    while (at_ < argc_) {
        const char* arg = argv_[at_++];
        // A lone "-" is dropped like an option.
        if (arg[0] != '-') return lossy_utf8(arg);
    }
    return std::nullopt;
}

std::vector<std::string> collect_path_arguments(int argc, const char* const* argv) {
    PathArguments arguments(argc, argv);
    std::vector<std::string> paths;
    while (auto path = arguments.next_path_argument()) paths.push_back(std::move(*path));
    return paths;
}

void queue_pending_paths(App& app, Shell& shell, std::vector<std::string> paths) {
    if (paths.empty()) return;
    {
        std::lock_guard lock(app.pending_mutex);
        for (auto& path : paths) app.pending.push_back(std::move(path));
    }
    // Emitted after the paths are queued and the lock is released, so whoever answers the event
    // finds them and can take the mutex.
    shell.emit("open-pending", nullptr);
}

}  // namespace scriptory
