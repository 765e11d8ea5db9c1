#pragma once
// A recovery draft: the unsaved text of the open document, as the page last sent it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "commands/eol.hpp"
#include "commands/page_contract.hpp"
#include "commands/result.hpp"

namespace scriptory {

struct Draft {
    std::optional<std::string> path;       // null for an untitled document
    std::string text;
    Eol eol = Eol::Lf;
    bool bom = false;
    std::optional<std::string> disk_hash;  // hash of the disk text the editing started from
    std::uint64_t saved_at = 0;            // Unix seconds, stamped by the back end

    bool operator==(const Draft&) const = default;
};

// The written form: one compact object, keys in field order.
Json draft_to_json(const Draft& draft);
std::string draft_text(const Draft& draft);

// An object (path and diskHash may be missing, unknown keys skipped) or an array of exactly
// six values in field order; every value of its field's JSON type.
Result<Draft> draft_from_json(const Json& record);
// A draft file's text: additionally no byte-order mark and no known key given twice.
Result<Draft> draft_from_text(std::string_view text);

}  // namespace scriptory
