/*
 * Refuses window-bound calls with one fixed error and prints events to the given stream.
 */
#include "main/headless_shell.hpp"

namespace scriptory {

Result<void> HeadlessShell::print(CallOrigin) { return Result<void>::failure(kNoWindowText); }
Result<void> HeadlessShell::open_address(const std::string&) { return Result<void>::failure(kNoWindowText); }
Result<void> HeadlessShell::reveal_path(const std::string&) { return Result<void>::failure(kNoWindowText); }

void HeadlessShell::emit(std::string_view event, const Json& payload) {
    // Keeps lines from concurrent callers whole; the flush lets a reader see each event at once.
    std::lock_guard lock(mutex_);
    std::fprintf(events_, "%.*s %s\n", static_cast<int>(event.size()), event.data(), json_text(payload).c_str());
    std::fflush(events_);
}

}  // namespace scriptory
