/*
 * Works out the program's folders from the environment, falling back to the user's home folder,
 * and writes files there. A path is built in steps, from base folder to program folder to file
 * name, and a failure to find the home folder passes through each step unchanged. Writing first
 * creates the missing parent folders and then hands the bytes to write_atomic.
 */
#include "commands/app_dirs.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "commands/atomic_write.hpp"

namespace scriptory {

namespace {

Result<std::string> home_dir() {
    if (const char* home = std::getenv("HOME"); home && *home == '/') return std::string(home);
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry gives a zero result with found left null, so both are tested. pw_dir
    // points into buffer and is copied before that goes away.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/')
        return std::string(found->pw_dir);
    return Result<std::string>::failure("не удалось найти домашнюю папку пользователя");
}

// An XDG variable counts only when it holds an absolute path, as the XDG rules say.
Result<std::string> xdg_dir(const char* variable, const char* fallback_under_home) {
    // An unset, empty or relative value falls through to the home folder, giving for example
    // /home/u/.config/ plus the id.
    if (const char* value = std::getenv(variable); value && *value == '/')
        return std::string(value) + "/" + kAppId;
    auto home = home_dir();
    if (!home) return home;
    return home.value() + "/" + fallback_under_home + "/" + kAppId;
}

}  // namespace

Result<std::string> config_dir() { return xdg_dir("XDG_CONFIG_HOME", ".config"); }
Result<std::string> data_dir() { return xdg_dir("XDG_DATA_HOME", ".local/share"); }

namespace {
Result<std::string> file_in(Result<std::string> dir, const char* name) {
    if (!dir) return dir;
    return dir.value() + "/" + name;
}
}  // namespace

Result<std::string> settings_path() { return file_in(config_dir(), "settings.json"); }
Result<std::string> offered_drafts_dir() { return file_in(data_dir(), "offered-drafts"); }

Result<void, SystemError> make_folders(const std::string& dir) {
    // Stops at each slash and at the end: "/a/bc" makes "/a", then "/a/bc". Starting at 1 skips
    // the leading slash, which would give an empty prefix; an empty dir makes nothing.
    for (std::size_t at = 1; at <= dir.size(); ++at) {
        if (at != dir.size() && dir[at] != '/') continue;
        std::string prefix = dir.substr(0, at);
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            return Result<void, SystemError>::failure({errno});
    }
    return Result<void, SystemError>::success();
}

namespace {
// make_folders of the folder that holds `path`, if it names one.
Result<void, SystemError> make_parent_folders(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return Result<void, SystemError>::success();
    return make_folders(path.substr(0, slash));
}
}  // namespace

Result<void, FileError> write_app_file(const std::string& path, std::string_view bytes) {
    if (auto made = make_parent_folders(path); !made)
        return Result<void, FileError>::failure(file_error_from_io(made.error().number, FileAccess::Write));
    return write_atomic(path, bytes);
}

bool path_exists(const std::string& path) {
    // lstat looks at the link itself, so a dangling one still counts. Any error, not just a
    // missing file, gives false.
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

void remove_file_quietly(const std::string& path) { ::unlink(path.c_str()); }

}  // namespace scriptory
