/*
 * Turns step results, JSON values and drag payloads into what goes to the page; each function
 * works from its argument alone and keeps no state.
 */
#include "commands/page_contract.hpp"

namespace scriptory {

Answer answer_of(const Result<void>& done) { return done ? Answer::success() : Answer::failure(done.error()); }

std::string json_text(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json drag_payload_json(const DragPayload& payload) {
    // Indexed by the number of payload.state, so the texts must keep the enum's order: Leave is 2
    // and gives "leave".
    static constexpr const char* kStates[] = {"enter", "over", "leave", "drop"};
    Json json = Json::object();
    json["state"] = kStates[static_cast<int>(payload.state)];
    if (payload.state == DragPayload::State::Drop) {
        Json paths = Json::array();
        for (const auto& path : payload.paths) paths.push_back(path);
        json["paths"] = std::move(paths);
    }
    if (payload.state == DragPayload::State::Over || payload.state == DragPayload::State::Drop) {
        json["x"] = payload.x;
        json["y"] = payload.y;
    }
    return json;
}

std::string unknown_command_text(std::string_view name) {
    return "неизвестная команда: " + std::string(name);
}

}  // namespace scriptory
