#include "commands/settings_commands.hpp"

#include <algorithm>

#include "commands/command_args.hpp"
#include "commands/settings_store.hpp"

namespace scriptory {

Answer save_settings(CommandContext&, const Args& args) {
    auto read = settings_from_json(args.value("settings"));
    if (!read) args.fail("settings", read.error());
    // The page's record replaces the stored one whole, its recent list included.
    Settings settings = normalize_settings(std::move(read.value()));
    return answer_of(change_settings([&settings](Settings& stored) { stored = settings; }));
}

Answer forget_recent(CommandContext&, const Args& args) {
    std::string path = args.string("path");
    // Written even when nothing was removed, so a broken file is replaced by a sound one.
    return answer_of(change_settings([&path](Settings& settings) {
        auto& recent = settings.recent;
        recent.erase(std::remove(recent.begin(), recent.end(), path), recent.end());
    }));
}

}  // namespace scriptory
