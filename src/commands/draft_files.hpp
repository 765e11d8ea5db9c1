#pragma once
// Every running copy of the program keeps its recovery draft in a file of its own in the data
// folder: the first in "recovery.json", copies running beside it in "recovery-N.json", all of
// the same form. A run owns its file by an advisory lock on "<file>.lock", taken with its first
// draft and held until the process ends. The system drops the lock however the run ends, so a
// draft file whose lock is free was left by a run that is gone.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/draft.hpp"
#include "commands/result.hpp"

namespace scriptory {

// An advisory lock held through an open file, released when destroyed.
class DraftLock {
public:
    DraftLock() = default;
    explicit DraftLock(int fd) : fd_(fd) {}
    DraftLock(DraftLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    DraftLock& operator=(DraftLock&& other) noexcept;
    DraftLock(const DraftLock&) = delete;
    DraftLock& operator=(const DraftLock&) = delete;
    ~DraftLock();

private:
    int fd_ = -1;
};

// A draft file and the lock that keeps other runs away from it.
struct LockedDraftFile {
    std::string path;
    DraftLock lock;
};

// The draft file of slot n in the data folder: recovery.json for 0, recovery-N.json after it.
std::string draft_file_in(const std::string& data_dir, std::uint64_t n);

// The first draft file that no live run holds and no left-over draft occupies, locked. Creates
// the data folder. A failure answers its text.
Result<LockedDraftFile> claim_draft_file(const std::string& data_dir);

// The draft files of the data folder whose runs have ended, each locked by us while we hold the
// answer. A file whose lock cannot be tried at all counts as left over, as before there were
// locks. None when the folder cannot be listed.
std::vector<LockedDraftFile> left_over_draft_files(const std::string& data_dir);

// A left-over draft that could not be moved aside, offered where it lies. The run that offers
// it keeps it locked, so no other run moves, replaces or deletes it meanwhile.
struct DraftOfferedInPlace {
    std::string id;
    LockedDraftFile file;
    Draft draft;
};

// The draft files of one run; guarded by the App's draft lock.
struct RunDraftFiles {
    std::optional<LockedDraftFile> own;  // taken with the first draft written
    std::vector<DraftOfferedInPlace> in_place;
};

// The run's own draft file, claimed with the first call. A failure answers its text.
Result<std::string> own_draft_file(RunDraftFiles& files, const std::string& data_dir);
// Deletes the run's own draft file, if it has one; failures are ignored. Never another run's.
void remove_own_draft(const RunDraftFiles& files);

}  // namespace scriptory
