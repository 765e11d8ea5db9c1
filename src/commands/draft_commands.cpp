#include "commands/draft_commands.hpp"

#include <algorithm>
#include <optional>

#include "commands/app.hpp"
#include "commands/app_dirs.hpp"
#include "commands/clock.hpp"
#include "commands/command_args.hpp"
#include "commands/draft_store.hpp"
#include "commands/file_error.hpp"
#include "commands/offered_drafts.hpp"
#include "commands/settings_store.hpp"
#include "commands/temp_files.hpp"

namespace scriptory {

namespace {

// The draft file of a page that came before this one in this run. The page is started again when
// its web process ends, and the new page holds nothing of the old one: the unsaved text is only
// in that draft, so it is offered like a left-over one, and the new page starts clean. Without
// this, the new page's first save or quit deleted it as the run's own.
std::optional<LockedDraftFile> take_earlier_pages_draft(App& app) {
    std::lock_guard lock(app.draft_mutex);
    std::optional<LockedDraftFile> earlier = std::move(app.draft_files.own);
    app.draft_files.own.reset();
    app.draft.reset();
    app.dirty = false;
    return earlier;
}

// Moves the drafts of runs that have ended, and of this run's earlier page, into the
// offered-drafts folder, so drafts written from now on never replace them. One that cannot be
// moved is offered where it lies, and this run keeps it locked until it is answered.
void offer_left_over_drafts(App& app, const std::string& data, const std::string& folder) {
    std::vector<DraftOfferedInPlace> stayed;
    std::vector<LockedDraftFile> files = left_over_draft_files(data);
    if (auto earlier = take_earlier_pages_draft(app)) files.push_back(std::move(*earlier));
    for (auto& file : files) {
        if (offer_recovery(file.path, folder)) continue;  // moved, or no draft and deleted
        DraftFile read = read_draft(file.path);
        if (read.state == DraftFile::State::Valid)
            stayed.push_back({std::string(), std::move(file), std::move(read.draft)});
    }
    std::lock_guard lock(app.draft_mutex);
    for (auto& held : stayed) app.draft_files.in_place.push_back(std::move(held));
}

bool is_taken(const std::string& id, const std::vector<StoredDraft>& drafts, const std::string& folder) {
    return std::any_of(drafts.begin(), drafts.end(), [&](const StoredDraft& d) { return d.id == id; }) ||
           path_exists(offered_draft_file(folder, id));
}

// The offered drafts of the folder and those offered where they lie, newest first. The latter
// get the first id of the folder's form that nothing else answers to.
std::vector<StoredDraft> offered_drafts(App& app, const std::string& folder) {
    std::vector<StoredDraft> drafts = list_offered_drafts(folder);
    std::lock_guard lock(app.draft_mutex);
    for (auto& held : app.draft_files.in_place) {
        std::uint64_t n = 0;
        while (is_taken(offered_draft_id(held.draft.saved_at, n), drafts, folder)) ++n;
        held.id = offered_draft_id(held.draft.saved_at, n);
        drafts.push_back({held.id, held.draft});
    }
    sort_newest_first(drafts);
    return drafts;
}

// Deletes a draft offered where it lies; false when the id is none of those.
bool discard_in_place(App& app, const std::string& id) {
    std::lock_guard lock(app.draft_mutex);
    auto& held = app.draft_files.in_place;
    auto found = std::find_if(held.begin(), held.end(), [&](const DraftOfferedInPlace& d) { return d.id == id; });
    if (found == held.end()) return false;
    remove_file_quietly(found->file.path);
    held.erase(found);  // the lock goes only once the file is gone
    return true;
}

}  // namespace

Answer update_draft(CommandContext& ctx, const Args& args) {
    auto read = draft_from_json(args.value("draft"));
    if (!read) args.fail("draft", read.error());
    Draft draft = std::move(read.value());
    // The time is ours, never the page's.
    draft.saved_at = now_unix_seconds();
    auto data = data_dir();
    if (!data) return Answer::failure(data.error());

    // Checked and written under the one lock that set_dirty and quit clear the flag under, so
    // no draft can land after the user saved or gave up the changes.
    std::lock_guard lock(ctx.app.draft_mutex);
    if (!ctx.app.dirty.load()) return Answer::success();
    auto path = own_draft_file(ctx.app.draft_files, data.value());
    if (!path) return Answer::failure(path.error());
    if (auto written = write_draft(path.value(), draft); !written) return Answer::failure(written.error().text());
    ctx.app.draft = std::move(draft);
    return Answer::success();
}

Answer startup(CommandContext& ctx, const Args&) {
    auto settings_file = settings_path();
    if (!settings_file) return Answer::failure(settings_file.error());
    Settings settings = load_settings(settings_file.value());
    auto folder = offered_drafts_dir();
    if (!folder) return Answer::failure(folder.error());
    auto data_folder = data_dir();
    if (!data_folder) return Answer::failure(data_folder.error());

    remove_stale_temp_files_once(data_folder.value());
    offer_left_over_drafts(ctx.app, data_folder.value(), folder.value());
    Json offered = Json::array();
    for (const auto& draft : check_disk_changed(offered_drafts(ctx.app, folder.value())))
        offered.push_back(offered_draft_to_json(draft));

    Json data = Json::object();
    data["settings"] = settings_to_json(settings);
    data["recovery"] = std::move(offered);
    data["platform"] = "linux";
    return Answer::success(std::move(data));
}

Answer discard_draft(CommandContext& ctx, const Args& args) {
    std::string id = args.string("id");
    auto folder = offered_drafts_dir();
    if (!folder) return Answer::failure(folder.error());
    // Only a plain id: never a path that could reach outside the folder.
    if (!is_offered_draft_id(id)) return Answer::failure("неверный черновик");
    if (discard_in_place(ctx.app, id)) return Answer::success();
    remove_file_quietly(offered_draft_file(folder.value(), id));
    return Answer::success();
}

}  // namespace scriptory
