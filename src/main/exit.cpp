/*
 * Writes the remaining draft to this process's draft file at exit, holding draft_mutex throughout
 * so that no other holder changes it midway.
 */
#include "main/exit.hpp"

#include "commands/app_dirs.hpp"
#include "commands/draft_store.hpp"

namespace scriptory {

void on_exit(App& app) {
    if (!app.dirty.load() || app.quitting.load()) return;
    std::lock_guard lock(app.draft_mutex);
    if (!app.draft) return;
    auto folder = data_dir();
    if (!folder) return;
    auto path = own_draft_file(app.draft_files, folder.value());
    if (path) (void)write_draft(path.value(), *app.draft);
}

}  // namespace scriptory
