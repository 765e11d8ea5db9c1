#include "main/exit.hpp"

#include "commands/app_dirs.hpp"
#include "commands/draft_store.hpp"

namespace scriptory {

void on_exit(App& app) {
    if (!app.dirty.load() || app.quitting.load()) return;
    std::lock_guard lock(app.draft_mutex);
    std::optional<Draft> held = app.draft;
    auto path = recovery_path();
    if (held && path) (void)write_draft(path.value(), *held);
}

}  // namespace scriptory
