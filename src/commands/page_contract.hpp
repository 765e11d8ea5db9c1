#pragma once
// The back end's contract with the page, in one place: the JSON values commands take and give
// and their one encoding, an answer, one command call as the bridge hands it over, the context a
// command body runs in, the payload of the event "drag", and the failure for a name outside the
// commands.
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/result.hpp"

namespace scriptory {

using Json = nlohmann::ordered_json;

// A JSON value as one compact line of text, as the page, the tools and our files get it. An
// invalid UTF-8 byte in a text comes out as U+FFFD, so encoding never throws.
std::string json_text(const Json& value);

// What a command gives back to the page: one JSON value, or a plain failure text.
class Answer {
public:
    static Answer success(Json value = nullptr) { return Answer(true, std::move(value), {}); }
    static Answer failure(std::string text) { return Answer(false, nullptr, std::move(text)); }

    bool ok() const { return ok_; }
    const Json& value() const { return value_; }
    Json take_value() && { return std::move(value_); }
    const std::string& error() const { return error_; }

private:
    Answer(bool ok, Json value, std::string error)
        : ok_(ok), value_(std::move(value)), error_(std::move(error)) {}
    bool ok_;
    Json value_;
    std::string error_;
};

// A step that gives the page nothing: null when done, or its failure text.
Answer answer_of(const Result<void>& done);

// The web view that made a call; opaque to everything but the shell.
struct CallOrigin {
    void* web_view = nullptr;
};

// One call of a page command.
struct CommandCall {
    std::string name;
    Json args;                            // one JSON object as the page sent it
    CallOrigin origin;                    // the calling web view
    std::function<void(Answer)> respond;  // called exactly once, from any thread
};

struct App;
class Shell;
class Args;

// What a command body works with besides its arguments.
struct CommandContext {
    App& app;
    Shell& shell;
    CallOrigin origin;
};

// The payload of "drag": files from other programs dragged over or dropped on the page.
struct DragPayload {
    enum class State { Enter, Over, Leave, Drop };
    State state = State::Enter;
    double x = 0;  // page (CSS) pixels relative to the web view
    double y = 0;
    std::vector<std::string> paths;  // "drop" only, in the system's order
};

Json drag_payload_json(const DragPayload& payload);

// The failure for a name outside the commands.
std::string unknown_command_text(std::string_view name);

}  // namespace scriptory
