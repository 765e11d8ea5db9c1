#pragma once
// The one back-end state shared by every command and handler. Created once at start and never
// destroyed: detached threads may still reach it while the process ends.
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "commands/draft.hpp"
#include "commands/draft_files.hpp"
#include "commands/file_watch.hpp"

namespace scriptory {

struct App {
    // Paths from the command line waiting for the page; take_pending empties it.
    std::mutex pending_mutex;
    std::vector<std::string> pending;

    // The last draft update_draft wrote. Its lock is the one under which `dirty` and the run's
    // draft file change together, so a draft never lands after the flag was cleared.
    std::mutex draft_mutex;
    std::optional<Draft> draft;
    RunDraftFiles draft_files;  // under draft_mutex

    std::mutex watcher_mutex;
    std::optional<FileWatch> watcher;

    std::atomic<bool> quitting{false};
    std::atomic<bool> dirty{false};
};

}  // namespace scriptory
