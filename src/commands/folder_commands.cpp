/*
 * Answers a folder request with its entries as JSON, or with the listing's error text.
 */
#include "commands/folder_commands.hpp"

#include "commands/command_args.hpp"
#include "commands/folder_listing.hpp"
#include "commands/thread_pools.hpp"

namespace scriptory {

Answer list_folder(CommandContext&, const Args& args) {
    const std::string dir = args.string("dir");
    // The job borrows dir by reference, so it must finish before this function returns.
    auto entries = run_blocking([&dir] { return list_folder_job(dir); });
    if (!entries) return Answer::failure(entries.error());
    return Answer::success(folder_entries_to_json(entries.value()));
}

}  // namespace scriptory
