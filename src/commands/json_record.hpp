#pragma once
// Records kept as JSON (the settings, recovery drafts) are read strictly: a stored text must be
// plain standard JSON, and every value is type-checked by hand, since a loose reader would
// silently truncate 15.5 to 15 or wrap -1 into a huge number.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commands/page_contract.hpp"
#include "commands/result.hpp"

namespace scriptory {

// The text of a record file: one object or array, no byte-order mark, no comments, and no key
// of `fields` given twice at the top level (other keys may repeat). None when any of it fails.
std::optional<Json> parse_record_text(std::string_view text,
                                      std::span<const std::string_view> fields);

// How many elements the array form of a record may have.
enum class ArrayForm { UpToAll, ExactlyAll };

class RecordFields;

// Reads one record: `read` takes its values from the fields. The first wrong value ends the
// reading, and the failure is its text, which names the record and the key.
Result<void> read_record(const Json& record, std::string_view record_name,
                         std::span<const std::string_view> fields, ArrayForm array_form,
                         const std::function<void(const RecordFields&)>& read);

// The fields of one record given as an object (keys in any order, unknown keys skipped) or as
// an array (values in field order). An accessor that meets a value of the wrong type, and
// refuse, end the reading of read_record.
class RecordFields {
public:
    // The field's value, or nullptr when it was not given.
    const Json* find(std::size_t field) const;
    bool has(std::size_t field) const { return find(field) != nullptr; }

    std::string text(std::size_t field) const;
    // Missing and null both read as none.
    std::optional<std::string> text_or_null(std::size_t field) const;
    bool flag(std::size_t field) const;
    // A whole number written without sign, fraction or exponent, at most `max`.
    std::uint64_t whole_number(std::size_t field, std::uint64_t max) const;
    // Any finite number, integer or fraction.
    double number(std::size_t field) const;
    std::vector<std::string> texts(std::size_t field) const;

    // The field's value; a missing one ends the reading.
    const Json& required(std::size_t field) const;

    [[noreturn]] void fail(std::size_t field, std::string_view expected) const;
    // Refuses the field's value for the reason given, which names what came.
    [[noreturn]] void refuse(std::size_t field, std::string_view why) const;

private:
    RecordFields(const Json& record, std::string_view record_name,
                 std::span<const std::string_view> fields, ArrayForm array_form);
    friend Result<void> read_record(const Json&, std::string_view, std::span<const std::string_view>,
                                    ArrayForm, const std::function<void(const RecordFields&)>&);

    std::string_view record_name_;
    std::vector<std::string_view> names_;
    std::vector<const Json*> values_;
};

}  // namespace scriptory
