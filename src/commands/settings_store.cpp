#include "commands/settings_store.hpp"

#include <mutex>

#include "commands/app_dirs.hpp"
#include "commands/file_read.hpp"

namespace scriptory {

namespace {
// Guards each read-change-write of settings.json; never taken together with a lock of App.
std::mutex settings_file_mutex;
}  // namespace

Settings load_settings(const std::string& path) {
    auto bytes = read_regular_file(path);
    if (!bytes) return default_settings();
    auto settings = settings_from_text(bytes.value());
    return settings ? normalize_settings(std::move(settings.value())) : default_settings();
}

Result<void, FileError> save_settings_file(const std::string& path, const Settings& settings) {
    return write_app_file(path, settings_file_text(settings));
}

Result<void> change_settings(const std::function<void(Settings&)>& change) {
    auto path = settings_path();
    if (!path) return Result<void>::failure(path.error());
    std::lock_guard lock(settings_file_mutex);
    Settings settings = load_settings(path.value());
    change(settings);
    if (auto saved = save_settings_file(path.value(), settings); !saved) return Result<void>::failure(saved.error().text());
    return Result<void>::success();
}

void remember_recent(const std::string& path) {
    try {
        (void)change_settings([&path](Settings& settings) { push_recent(settings, path); });
    } catch (...) {
        // Even running out of memory here must not turn the caller's success into a failure.
    }
}

}  // namespace scriptory
