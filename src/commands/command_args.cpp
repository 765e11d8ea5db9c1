/*
 * Looks up keys in a command's JSON arguments and reports a missing or wrongly typed value by
 * throwing an ArgumentError. The readers share find; string and boolean go through required, which
 * checks presence and type before the value is extracted. The references and pointers handed out
 * point into the caller's JSON object, which must outlive both them and the Args.
 */
#include "commands/command_args.hpp"

namespace scriptory {

std::string json_type_name(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "логическое значение";
        case Json::value_t::string: return "строка";
        case Json::value_t::array: return "список";
        case Json::value_t::object: return "запись";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: return "число";
        default: return "неизвестное значение";
    }
}

void Args::fail(std::string_view key, std::string_view message) const {
    throw ArgumentError("неверный аргумент «" + std::string(key) + "» команды " +
                        std::string(command_) + ": " + std::string(message));
}

const Json* Args::find(std::string_view key) const {
    // Arguments that are not an object act as if every key were missing: required readers fail and
    // optional ones return none.
    if (!object_.is_object()) return nullptr;
    // The shell parsed the arguments already: a repeated key keeps its last value.
    auto it = object_.find(std::string(key));
    return it == object_.end() ? nullptr : &*it;
}

const Json& Args::required(std::string_view key, Json::value_t type,
                           std::string_view expected) const {
    const Json* found = find(key);
    if (!found) fail(key, "не задан");
    // The type tags must be equal, so null under a required key is reported as a wrong type, not
    // as missing. Asking for number_integer here would refuse a 5 parsed as number_unsigned.
    if (found->type() != type)
        fail(key, std::string(expected) + ", получено: " + json_type_name(*found));
    return *found;
}

std::string Args::string(std::string_view key) const {
    return required(key, Json::value_t::string, "ожидалась строка").get<std::string>();
}

bool Args::boolean(std::string_view key) const {
    return required(key, Json::value_t::boolean, "ожидалось логическое значение").get<bool>();
}

std::optional<std::string> Args::optional_string(std::string_view key) const {
    const Json* found = find(key);
    if (!found || found->is_null()) return std::nullopt;
    if (!found->is_string()) fail(key, "ожидалась строка, получено: " + json_type_name(*found));
    return found->get<std::string>();
}

const Json& Args::value(std::string_view key) const {
    const Json* found = find(key);
    // Only absence fails; a null is handed back for the caller to judge.
    if (!found) fail(key, "не задан");
    return *found;
}

const Json* Args::optional_value(std::string_view key) const {
    const Json* found = find(key);
    return found && !found->is_null() ? found : nullptr;
}

}  // namespace scriptory
