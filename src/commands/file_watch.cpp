#include "commands/file_watch.hpp"

#include <stdlib.h>

#include <memory>

#include "commands/app.hpp"
#include "commands/folder_watcher.hpp"
#include "commands/paths.hpp"
#include "commands/shell.hpp"

namespace scriptory {

namespace {

std::optional<std::string> canonical_path(const std::string& path) {
    std::unique_ptr<char, decltype(&free)> resolved(::realpath(path.c_str(), nullptr), &free);
    if (!resolved) return std::nullopt;
    return std::string(resolved.get());
}

std::optional<WatchTarget> target_of(std::string_view path) {
    auto folder = parent_folder(path);
    auto name = file_name(path);
    if (!folder || !name) return std::nullopt;
    return WatchTarget{std::string(*folder), std::string(*name)};
}

bool same_target(const WatchTarget& a, const WatchTarget& b) {
    return a.name == b.name && same_path(a.folder, b.folder);
}

// The folders to watch: a link's folder and its target's folder can both matter.
bool watch_every_folder(FolderWatcher& watcher, const std::vector<WatchTarget>& targets) {
    bool any = false;
    for (const auto& target : targets) any = watcher.watch_folder(target.folder) || any;
    return any;
}

}  // namespace

std::string WatchHandlerState::payload() const {
    std::lock_guard lock(mutex_);
    return payload_;
}

void WatchHandlerState::set_payload(std::string payload) {
    std::lock_guard lock(mutex_);
    payload_ = std::move(payload);
}

std::vector<WatchTarget> WatchHandlerState::targets() const {
    std::lock_guard lock(mutex_);
    return targets_;
}

// Only a path that resolves replaces the targets: a target file that is briefly missing, as while
// another editor writes it anew, must keep its folder's events.
void WatchHandlerState::follow_path() {
    std::vector<WatchTarget> now = watch_targets(payload());
    if (now.size() < 2) return;
    std::shared_ptr<FolderWatcher> running;
    {
        std::lock_guard lock(mutex_);
        if (targets_.size() == now.size() && same_target(targets_.back(), now.back())) return;
        targets_ = now;
        running = watcher_.lock();
    }
    if (running) running->watch_folder(now.back().folder);
}

void WatchHandlerState::set_watcher(std::weak_ptr<FolderWatcher> running) {
    std::lock_guard lock(mutex_);
    watcher_ = std::move(running);
}

std::vector<WatchTarget> watch_targets(const std::string& path) {
    std::vector<WatchTarget> targets;
    if (auto received = target_of(path)) targets.push_back(std::move(*received));
    if (auto canonical = canonical_path(path)) {
        auto resolved = target_of(*canonical);
        if (resolved && (targets.empty() || !same_target(targets.front(), *resolved)))
            targets.push_back(std::move(*resolved));
    }
    return targets;
}

bool is_watched_path(const std::vector<WatchTarget>& targets, std::string_view event_path) {
    auto event = target_of(event_path);
    if (!event) return false;
    std::optional<std::optional<std::string>> canonical_folder;  // looked up once, when needed
    for (const auto& target : targets) {
        if (target.name != event->name) continue;
        if (same_path(target.folder, event->folder)) return true;
        if (!canonical_folder) canonical_folder = canonical_path(event->folder);
        if (*canonical_folder && same_path(**canonical_folder, target.folder)) return true;
    }
    return false;
}

void on_file_events(WatchHandlerState& state, const FolderEventBatch& batch) {
    if (!batch.errors.empty()) return;
    const std::vector<WatchTarget> targets = state.targets();
    for (const auto& event : batch.events) {
        bool named = event.overflow;
        for (const auto& path : event.paths) named = named || is_watched_path(targets, path);
        if (!named) continue;
        try {
            state.shell.emit("file-changed", Json(state.payload()));
        } catch (...) {
            // A failure to send is ignored: the watch goes on.
        }
        state.follow_path();
        return;
    }
}

void watch_file(App& app, Shell& shell, const std::optional<std::string>& path) {
    std::lock_guard lock(app.watcher_mutex);
    if (path && app.watcher && same_path(app.watcher->path, *path)) {
        // The same file under another text ("./a.md", then "a.md"): the watch goes on, but its
        // events must carry the text the page now uses, or the page would ignore them.
        app.watcher->path = *path;
        app.watcher->handler->set_payload(*path);
        return;
    }
    app.watcher.reset();
    if (!path) return;

    auto targets = watch_targets(*path);
    if (targets.empty()) return;
    auto handler = std::make_shared<WatchHandlerState>(shell, *path, targets);
    std::shared_ptr<FolderWatcher> watcher = FolderWatcher::start(
        FolderWatcher::Timing{}, [handler](const FolderEventBatch& batch) { on_file_events(*handler, batch); });
    if (!watcher || !watch_every_folder(*watcher, targets)) return;
    handler->set_watcher(watcher);
    app.watcher = FileWatch{*path, std::move(handler), std::move(watcher)};
}

}  // namespace scriptory
