#pragma once
// Reading a command's JSON arguments: required keys must be present with the right JSON type,
// optional keys may be missing or null, unknown keys are ignored, strings are taken as sent.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "commands/page_contract.hpp"

namespace scriptory {

// The argument error: names the key and the command. Thrown before a body does any work.
class ArgumentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string json_type_name(const Json& value);

class Args {
public:
    Args(std::string_view command, const Json& object) : command_(command), object_(object) {}

    std::string_view command() const { return command_; }

    std::string string(std::string_view key) const;
    bool boolean(std::string_view key) const;
    std::optional<std::string> optional_string(std::string_view key) const;
    // A required value of any JSON type, for records that their own reader checks.
    const Json& value(std::string_view key) const;
    // An optional value of any JSON type: none when missing or null.
    const Json* optional_value(std::string_view key) const;

    [[noreturn]] void fail(std::string_view key, std::string_view message) const;

private:
    const Json* find(std::string_view key) const;
    const Json& required(std::string_view key, Json::value_t type, std::string_view expected) const;

    std::string_view command_;
    const Json& object_;
};

}  // namespace scriptory
