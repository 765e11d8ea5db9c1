/*
 * Reads a line-ending style from a JSON string or from an object's single key, both checked by
 * eol_named.
 */
#include "commands/eol_json.hpp"

#include "commands/command_args.hpp"

namespace scriptory {

namespace {

Result<Eol> eol_named(const std::string& name) {
    if (auto eol = parse_eol(name)) return *eol;
    return Result<Eol>::failure("неизвестное значение «" + name + "», ожидалось «lf» или «crlf»");
}

}  // namespace

Result<Eol> eol_from_json(const Json& value) {
    if (value.is_string()) return eol_named(value.get<std::string>());
    // The size test must come first, as an empty object has no first element; {"crlf": null} gives
    // Crlf.
    if (value.is_object() && value.size() == 1 && value.begin().value().is_null())
        return eol_named(value.begin().key());
    return Result<Eol>::failure("ожидалась строка «lf» или «crlf», получено: " + json_type_name(value));
}

}  // namespace scriptory
