#pragma once
// What a command gives back to the page: one JSON value, or a plain failure text.
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

namespace scriptory {

using Json = nlohmann::ordered_json;

class Answer {
public:
    static Answer success(Json value = nullptr) { return Answer(true, std::move(value), {}); }
    static Answer failure(std::string text) { return Answer(false, nullptr, std::move(text)); }

    bool ok() const { return ok_; }
    const Json& value() const { return value_; }
    const std::string& error() const { return error_; }

private:
    Answer(bool ok, Json value, std::string error)
        : ok_(ok), value_(std::move(value)), error_(std::move(error)) {}
    bool ok_;
    Json value_;
    std::string error_;
};

// A body whose work has not been built yet says so instead of pretending to succeed.
inline Answer not_available(std::string_view command) {
    return Answer::failure("команда " + std::string(command) + " пока недоступна");
}

}  // namespace scriptory
