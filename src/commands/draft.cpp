/*
 * Converts a Draft to JSON and back, and to and from the text of a draft file. Both text functions
 * go through the JSON ones, so the record has a single definition here. Reading is driven by a
 * table of field names whose positions the Field constants index.
 */
#include "commands/draft.hpp"

#include <array>
#include <limits>

#include "commands/eol_json.hpp"
#include "commands/json_record.hpp"

namespace scriptory {

namespace {

// These values are positions in kFields, and in the array form too: kDiskHash is 4 and names
// "diskHash". Reorder both lists together, or values will be read into the wrong fields.
enum Field : std::size_t { kPath, kText, kEol, kBom, kDiskHash, kSavedAt };
constexpr std::array<std::string_view, 6> kFields = {"path", "text", "eol", "bom", "diskHash",
                                                     "savedAt"};

Json optional_text(const std::optional<std::string>& text) {
    // An absent text is written as null rather than left out, so the key is present in every
    // written draft.
    return text ? Json(*text) : Json(nullptr);
}

}  // namespace

Json draft_to_json(const Draft& draft) {
    Json json = Json::object();
    json["path"] = optional_text(draft.path);
    json["text"] = draft.text;
    json["eol"] = std::string(eol_name(draft.eol));
    json["bom"] = draft.bom;
    json["diskHash"] = optional_text(draft.disk_hash);
    json["savedAt"] = draft.saved_at;
    return json;
}

std::string draft_text(const Draft& draft) {
    // Texts reach us as parsed JSON and so are UTF-8; replacing keeps a write from ever throwing.
    return json_text(draft_to_json(draft));
}

Result<Draft> draft_from_json(const Json& record) {
    Draft draft;
    // The callback fills draft by reference, and draft is returned only if the whole read
    // succeeded, so a partly filled one never gets out.
    auto read = read_record(record, "struct Draft", kFields, ArrayForm::ExactlyAll, [&draft](const RecordFields& fields) {
        draft.path = fields.text_or_null(kPath);
        draft.text = fields.text(kText);
        auto eol = eol_from_json(fields.required(kEol));
        if (!eol) fields.refuse(kEol, eol.error());
        draft.eol = eol.value();
        draft.bom = fields.flag(kBom);
        draft.disk_hash = fields.text_or_null(kDiskHash);
        // The limit is the largest 64-bit value, so it rules out nothing that saved_at could hold.
        draft.saved_at = fields.whole_number(kSavedAt, std::numeric_limits<std::uint64_t>::max());
    });
    if (!read) return Result<Draft>::failure(read.error());
    return draft;
}

Result<Draft> draft_from_text(std::string_view text) {
    auto record = parse_record_text(text, kFields);
    // The parser's own failure is replaced by one fixed message.
    if (!record) return Result<Draft>::failure("struct Draft: неверный JSON");
    return draft_from_json(*record);
}

}  // namespace scriptory
