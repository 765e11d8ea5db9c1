/*
 * Reads JSON strictly into typed values, refusing a value of the wrong kind instead of converting
 * it. parse_record_text turns text into a Json or none; read_record wraps a Json in RecordFields
 * and hands that to the caller's callback. The accessors look a field up by its index in the list
 * of names, and report a wrong value by throwing RecordError, which read_record catches and
 * returns as a failure. RecordFields copies no values: it points into the caller's Json.
 */
#include "commands/json_record.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "commands/command_args.hpp"
#include "commands/file_error.hpp"

namespace scriptory {

namespace {

// Why a value could not be read as the record; the message names the record and the key. It
// never leaves read_record, which turns it into the failure.
class RecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace

Result<void> read_record(const Json& record, std::string_view record_name,
                         std::span<const std::string_view> fields, ArrayForm array_form,
                         const std::function<void(const RecordFields&)>& read) {
    // Other exceptions, such as one of the callback's own, pass through to the caller. What the
    // callback stored before a refusal stays stored, so a failure can leave its target half
    // filled.
    try {
        // The fields object is a temporary that ends with this statement, so the callback must not
        // keep a reference to it.
        read(RecordFields(record, record_name, fields, array_form));
        return Result<void>::success();
    } catch (const RecordError& error) {
        return Result<void>::failure(error.what());
    }
}

std::optional<Json> parse_record_text(std::string_view text,
                                      std::span<const std::string_view> fields) {
    // The parser would skip a byte-order mark silently; a stored record must not have one.
    if (text.starts_with("\xEF\xBB\xBF")) return std::nullopt;
    std::vector<bool> seen(fields.size(), false);
    bool repeated = false;
    // Repeats must be caught while parsing, because the finished object holds one value per key.
    // Keys of the outermost object come at depth 1: {"a":1,"a":2} is refused when "a" is a field,
    // while {"a":1,"b":{"a":2}} passes, its inner key being at depth 2.
    auto watch_keys = [&](int depth, Json::parse_event_t event, Json& parsed) {
        if (event == Json::parse_event_t::key && depth == 1) {
            const auto& key = parsed.get_ref<const std::string&>();
            auto known = std::find(fields.begin(), fields.end(), key);
            if (known != fields.end()) {
                auto index = static_cast<std::size_t>(known - fields.begin());
                if (seen[index]) repeated = true;
                seen[index] = true;
            }
        }
        // True keeps the parsed element; false would drop it from the result.
        return true;
    };
    Json parsed = Json::parse(text.begin(), text.end(), watch_keys, /*allow_exceptions=*/false,
                              /*ignore_comments=*/false);
    if (parsed.is_discarded() || repeated) return std::nullopt;
    // A bare 5 or null is valid JSON too, but no record.
    if (!parsed.is_object() && !parsed.is_array()) return std::nullopt;
    return parsed;
}

// An entry of values_ stays null when its field was not given. A JSON null that was given is a
// non-null pointer, so has() is true for it.
RecordFields::RecordFields(const Json& record, std::string_view record_name,
                           std::span<const std::string_view> fields, ArrayForm array_form)
    : record_name_(record_name), names_(fields.begin(), fields.end()), values_(fields.size(), nullptr) {
    if (record.is_object()) {
        for (std::size_t i = 0; i < names_.size(); ++i) {
            auto it = record.find(std::string(names_[i]));
            if (it != record.end()) values_[i] = &*it;
        }
        return;
    }
    if (!record.is_array())
        throw RecordError(std::string(record_name_) + ": ожидалась запись или список, получено: " +
                          json_type_name(record));
    std::size_t size = record.size();
    // With three fields, a list of two fits UpToAll and leaves the last field missing, but
    // ExactlyAll refuses it; four elements fit neither. This also keeps the filling loop below
    // within values_.
    bool fits = array_form == ArrayForm::ExactlyAll ? size == names_.size() : size <= names_.size();
    if (!fits)
        throw RecordError(std::string(record_name_) + ": неверная длина списка: " +
                          decimal_text(size) + ", ожидалось " +
                          (array_form == ArrayForm::ExactlyAll ? "" : "не больше ") +
                          decimal_text(names_.size()));
    for (std::size_t i = 0; i < size; ++i) values_[i] = &record[i];
}

// An index outside the field list throws std::out_of_range, which read_record does not turn into a
// failure.
const Json* RecordFields::find(std::size_t field) const { return values_.at(field); }

void RecordFields::fail(std::size_t field, std::string_view expected) const {
    const Json* value = find(field);
    std::string got = value ? json_type_name(*value) : "ничего";
    refuse(field, std::string(expected) + ", получено: " + got);
}

void RecordFields::refuse(std::size_t field, std::string_view why) const {
    throw RecordError(std::string(record_name_) + ": ключ «" + std::string(names_.at(field)) +
                      "»: " + std::string(why));
}

// Only absence is refused here; a null gets through and meets the type check of the accessor.
const Json& RecordFields::required(std::size_t field) const {
    const Json* value = find(field);
    if (!value) {
        throw RecordError(std::string(record_name_) + ": нет ключа «" +
                          std::string(names_.at(field)) + "»");
    }
    return *value;
}

std::string RecordFields::text(std::size_t field) const {
    const Json& value = required(field);
    if (!value.is_string()) fail(field, "ожидалась строка");
    return value.get<std::string>();
}

std::optional<std::string> RecordFields::text_or_null(std::size_t field) const {
    const Json* value = find(field);
    if (!value || value->is_null()) return std::nullopt;
    if (!value->is_string()) fail(field, "ожидалась строка или null");
    return value->get<std::string>();
}

bool RecordFields::flag(std::size_t field) const {
    const Json& value = required(field);
    if (!value.is_boolean()) fail(field, "ожидалось логическое значение");
    return value.get<bool>();
}

// With max 100, 100 is returned and 101 refused. The kind is tested first, so get never converts a
// fraction or a negative number.
std::uint64_t RecordFields::whole_number(std::size_t field, std::uint64_t max) const {
    const Json& value = required(field);
    // The parser keeps non-negative integers as unsigned; "-0", fractions, exponents and
    // integers beyond 64 bits arrive as other number kinds and are refused here.
    if (!value.is_number_unsigned() || value.get<std::uint64_t>() > max)
        fail(field, "ожидалось целое число от 0 до " + decimal_text(max));
    return value.get<std::uint64_t>();
}

double RecordFields::number(std::size_t field) const {
    const Json& value = required(field);
    // Integers are accepted and become double, so those beyond 2^53 may be rounded.
    if (!value.is_number() || !std::isfinite(value.get<double>())) fail(field, "ожидалось число");
    return value.get<double>();
}

std::vector<std::string> RecordFields::texts(std::size_t field) const {
    const Json& value = required(field);
    if (!value.is_array()) fail(field, "ожидался список строк");
    std::vector<std::string> result;
    result.reserve(value.size());
    for (const Json& element : value) {
        if (!element.is_string()) fail(field, "ожидался список строк");
        result.push_back(element.get<std::string>());
    }
    return result;
}

}  // namespace scriptory
