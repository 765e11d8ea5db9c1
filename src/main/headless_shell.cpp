#include "main/headless_shell.hpp"

namespace scriptory {

std::optional<std::string> HeadlessShell::print(CallOrigin) { return kNoWindowText; }
std::optional<std::string> HeadlessShell::open_address(const std::string&) { return kNoWindowText; }
std::optional<std::string> HeadlessShell::reveal_path(const std::string&) { return kNoWindowText; }

void HeadlessShell::emit(std::string_view event, const Json& payload) {
    std::lock_guard lock(mutex_);
    std::fprintf(events_, "%.*s %s\n", static_cast<int>(event.size()), event.data(),
                 payload.dump(-1, ' ', false, Json::error_handler_t::replace).c_str());
    std::fflush(events_);
}

}  // namespace scriptory
