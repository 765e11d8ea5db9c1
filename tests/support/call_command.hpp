#pragma once
// Calls a command through the real dispatcher and waits for its one answer.
#include <chrono>
#include <future>
#include <optional>
#include <stdexcept>
#include <string>

#include "main/dispatch.hpp"

namespace scriptory::testing {

// No value when the dispatcher does not handle the name.
inline std::optional<Answer> call_command(App& app, Shell& shell, const std::string& name,
                                          Json args = Json::object()) {
    auto answered = std::make_shared<std::promise<Answer>>();
    auto future = answered->get_future();
    CommandCall call{name, std::move(args), {}, [answered](Answer a) { answered->set_value(std::move(a)); }};
    if (!dispatch_command(app, shell, std::move(call))) return std::nullopt;
    // A bound only for a command that never answers: a large export under ThreadSanitizer on a
    // loaded machine takes well over half a minute.
    if (future.wait_for(std::chrono::minutes(5)) != std::future_status::ready)
        throw std::runtime_error("command " + name + " did not answer");
    return future.get();
}

}  // namespace scriptory::testing
