/*
 * Keeps recovered drafts in a folder, one file each, named by an id. offer_recovery moves the
 * recovery file there; list_offered_drafts reads back the files whose names pass as ids, newest
 * first. check_disk_changed then compares each draft with its document on disk, and
 * offered_draft_to_json puts the result into JSON. No state is held in memory between calls: the
 * folder is the only record.
 */
#include "commands/offered_drafts.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "commands/app_dirs.hpp"
#include "commands/content_hash.hpp"
#include "commands/documents.hpp"
#include "commands/draft_store.hpp"
#include "commands/file_error.hpp"

namespace scriptory {

namespace {

constexpr std::string_view kExtension = ".json";

using Moved = Result<void, SystemError>;

// Renames without ever replacing `to`: EEXIST when it exists. File systems without the
// no-replace rename get a hard link and an unlink, which refuse to replace just the same.
Moved rename_no_replace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return Moved::success();
    int error = errno;
    // These two errors mean the no-replace flag or the call itself is unsupported. Others, EEXIST
    // included, go back to the caller, which relies on EEXIST to try another name.
    if (error != EINVAL && error != ENOSYS) return Moved::failure({error});
    if (::link(from.c_str(), to.c_str()) != 0) return Moved::failure({errno});
    ::unlink(from.c_str());
    return Moved::success();
}

bool newer_first(const StoredDraft& a, const StoredDraft& b) {
    // Equal times need the id as a tie-break, since std::sort may otherwise leave them in any
    // order. Ids compare as text: 5-2 comes before 5-10.
    if (a.draft.saved_at != b.draft.saved_at) return a.draft.saved_at > b.draft.saved_at;
    return a.id > b.id;  // std::string compares bytes as unsigned, a proper prefix first
}

bool disk_changed(const Draft& draft) {
    // Without a path there is no document to differ from. With a path but no hash nothing can be
    // compared, so the draft counts as changed, as it does when the document cannot be read.
    if (!draft.path) return false;
    if (!draft.disk_hash) return true;
    // Decoded as an open would, so a changed byte-order mark or line endings alone count as
    // the same document.
    auto disk = read_document(*draft.path);
    return !disk || fnv1a_hex(disk.value().text) != *draft.disk_hash;
}

}  // namespace

std::string offered_draft_file(const std::string& folder, std::string_view id) {
    return folder + "/" + std::string(id) + std::string(kExtension);
}

// Checks the characters, not the shape: 1700-0 passes and so does 1700. A slash or dot is refused,
// so an accepted id cannot name a file in another folder.
bool is_offered_draft_id(std::string_view id) {
    return !id.empty() &&
           std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || c == '-'; });
}

std::string offered_draft_id(std::uint64_t saved_at, std::uint64_t n) {
    return decimal_text(saved_at) + "-" + decimal_text(n);
}

Result<void> offer_recovery(const std::string& recovery_file, const std::string& folder) {
    struct stat info {};
    if (::stat(recovery_file.c_str(), &info) != 0) return Result<void>::success();
    DraftFile read = read_draft(recovery_file);
    // An invalid draft is deleted and counts as success; an unreadable one stays where it is and
    // its error is returned.
    if (read.state == DraftFile::State::Invalid) {
        remove_file_quietly(recovery_file);
        return Result<void>::success();
    }
    if (read.state == DraftFile::State::Unreadable) return Result<void>::failure(read.read_error.text());
    if (auto made = make_folders(folder); !made)
        return Result<void>::failure(system_error_text(made.error().number));
    // The rename itself tests whether the name is free, so no separate check can be overtaken. If
    // 1700-0 is taken, the next try is 1700-1; an error other than EEXIST ends the loop.
    for (std::uint64_t n = 0;; ++n) {
        std::string target = offered_draft_file(folder, offered_draft_id(read.draft.saved_at, n));
        auto moved = rename_no_replace(recovery_file, target);
        if (moved) return Result<void>::success();
        if (moved.error().number != EEXIST) return Result<void>::failure(system_error_text(moved.error().number));
    }
}

std::vector<StoredDraft> list_offered_drafts(const std::string& folder) {
    std::vector<StoredDraft> drafts;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    // A folder that cannot be opened, such as one not made yet, gives an empty list.
    if (!dir) return drafts;
    while (const dirent* entry = ::readdir(dir.get())) {
        std::string_view name = entry->d_name;
        if (!name.ends_with(kExtension)) continue;
        std::string_view id = name.substr(0, name.size() - kExtension.size());
        // Must come before the reading below, which deletes invalid files: a file with a foreign
        // name is thus left alone.
        if (!is_offered_draft_id(id)) continue;
        std::string path = offered_draft_file(folder, id);
        DraftFile read = read_draft(path);
        if (read.state == DraftFile::State::Invalid) remove_file_quietly(path);
        // Unreadable drafts are left out of the list but stay on disk.
        if (read.state != DraftFile::State::Valid) continue;
        drafts.push_back({std::string(id), std::move(read.draft)});
    }
    sort_newest_first(drafts);
    return drafts;
}

void sort_newest_first(std::vector<StoredDraft>& drafts) {
    std::sort(drafts.begin(), drafts.end(), newer_first);
}

std::vector<OfferedDraft> check_disk_changed(std::vector<StoredDraft> drafts) {
    std::vector<OfferedDraft> offered;
    offered.reserve(drafts.size());
    for (auto& stored : drafts) {
        // Worked out before the draft is moved from in the next statement.
        bool changed = disk_changed(stored.draft);
        offered.push_back({std::move(stored.id), std::move(stored.draft), changed});
    }
    return offered;
}

Json offered_draft_to_json(const OfferedDraft& offered) {
    Json json = Json::object();
    json["id"] = offered.id;
    json["draft"] = draft_to_json(offered.draft);
    json["diskChanged"] = offered.disk_changed;
    return json;
}

}  // namespace scriptory
