#include "commands/draft.hpp"

namespace scriptory {

namespace {
Json optional_text(const std::optional<std::string>& text) {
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

}  // namespace scriptory
