#pragma once
// A recovery draft: the unsaved text of the open document, as the page last sent it.
#include <cstdint>
#include <optional>
#include <string>

#include "commands/answer.hpp"
#include "commands/eol.hpp"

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

}  // namespace scriptory
