#pragma once
// Offered drafts: left-over recovery drafts moved aside at start, one file each in the folder
// "offered-drafts" beside recovery.json, named "<savedAt>-<n>.json" and offered at every start
// until the page discards them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "commands/draft.hpp"
#include "commands/page_contract.hpp"
#include "commands/result.hpp"

namespace scriptory {

struct StoredDraft {
    std::string id;  // the file name without ".json"
    Draft draft;
};

struct OfferedDraft {
    std::string id;
    Draft draft;
    bool disk_changed = false;  // the document on disk is no longer the one the draft began from
};

// A non-empty run of ASCII digits and "-".
bool is_offered_draft_id(std::string_view id);
// The id of the form the folder's names take: "<savedAt>-<n>".
std::string offered_draft_id(std::uint64_t saved_at, std::uint64_t n);
// The file of an offered draft: "<id>.json" in the folder.
std::string offered_draft_file(const std::string& folder, std::string_view id);

// Moves a valid recovery.json into the folder under the first free name for its savedAt; an
// invalid one is deleted, an unreadable one left where it is. Never replaces a file of the
// folder, even one that appears while the name is chosen. A failure answers its text.
Result<void> offer_recovery(const std::string& recovery_file, const std::string& folder);

// Every offered draft, newest first: larger savedAt first, then the id greater byte by byte.
// Invalid drafts are deleted; files that cannot be read and names that are not "<id>.json"
// are left alone. A folder that cannot be listed gives the empty list.
std::vector<StoredDraft> list_offered_drafts(const std::string& folder);

// Newest first: larger savedAt first, then the id greater byte by byte.
void sort_newest_first(std::vector<StoredDraft>& drafts);

// Whether each draft's document changed on disk since the editing began, in list order.
std::vector<OfferedDraft> check_disk_changed(std::vector<StoredDraft> drafts);

// Keys id, draft, diskChanged.
Json offered_draft_to_json(const OfferedDraft& offered);

}  // namespace scriptory
