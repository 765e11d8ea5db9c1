#include "commands/draft_commands.hpp"

#include "commands/app_dirs.hpp"
#include "commands/clock.hpp"
#include "commands/command_args.hpp"
#include "commands/draft_store.hpp"
#include "commands/offered_drafts.hpp"
#include "commands/settings_store.hpp"

namespace scriptory {

Answer update_draft(CommandContext& ctx, const Args& args) {
    auto read = draft_from_json(args.value("draft"));
    if (!read) args.fail("draft", read.error());
    Draft draft = std::move(read.value());
    // The time is ours, never the page's.
    draft.saved_at = now_unix_seconds();
    auto path = recovery_path();
    if (!path) return Answer::failure(path.error());

    // Checked and written under the one lock that set_dirty and quit clear the flag under, so
    // no draft can land after the user saved or gave up the changes.
    std::lock_guard lock(ctx.app.draft_mutex);
    if (!ctx.app.dirty.load()) return Answer::success();
    if (auto error = write_draft(path.value(), draft)) return Answer::failure(error->text());
    ctx.app.draft = std::move(draft);
    return Answer::success();
}

Answer startup(CommandContext&, const Args&) {
    auto settings_file = settings_path();
    if (!settings_file) return Answer::failure(settings_file.error());
    Settings settings = load_settings(settings_file.value());
    auto folder = offered_drafts_dir();
    if (!folder) return Answer::failure(folder.error());
    auto recovery = recovery_path();
    if (!recovery) return Answer::failure(recovery.error());

    // A draft left by the last run is moved aside first, so drafts written from now on never
    // overwrite it. One that cannot be moved stays where it is and is not offered this time.
    (void)offer_recovery(recovery.value(), folder.value());
    Json offered = Json::array();
    for (const auto& draft : check_disk_changed(list_offered_drafts(folder.value())))
        offered.push_back(offered_draft_to_json(draft));

    Json data = Json::object();
    data["settings"] = settings_to_json(settings);
    data["recovery"] = std::move(offered);
    data["platform"] = "linux";
    return Answer::success(std::move(data));
}

Answer discard_draft(CommandContext&, const Args& args) {
    std::string id = args.string("id");
    auto folder = offered_drafts_dir();
    if (!folder) return Answer::failure(folder.error());
    // Only a plain id: never a path that could reach outside the folder.
    if (!is_offered_draft_id(id)) return Answer::failure("неверный черновик");
    remove_file_quietly(folder.value() + "/" + id + ".json");
    return Answer::success();
}

}  // namespace scriptory
