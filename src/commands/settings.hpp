#pragma once
// The user's view settings and recent documents: one record, its allowed values and its JSON
// forms (the settings.json text and the compact form handed to the page).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "commands/page_contract.hpp"
#include "commands/result.hpp"

namespace scriptory {

inline constexpr std::size_t kRecentLimit = 12;

struct Settings {
    std::string theme = "auto";         // "light", "dark" or "auto"
    std::string mode = "split";         // "edit", "split" or "preview"
    bool sidebar = true;
    std::string sidebar_tab = "outline";  // "files" or "outline"
    double split = 0.5;                 // the editor's share of the width, 0.2 to 0.8
    std::uint32_t font_size = 15;       // 11 to 26
    bool remote_images = true;
    bool sync_scroll = true;
    std::vector<std::string> recent;    // newest first

    bool operator==(const Settings&) const = default;
};

Settings default_settings();
// Brings every value into its allowed set or range; texts compare exactly, byte by byte.
Settings normalize_settings(Settings settings);
// Drops empty entries and repeats (the first stays in place), then keeps the first 12.
std::vector<std::string> dedupe_recent(std::vector<std::string> recent);
// Moves the path to the front of the recent list, keeping at most 12 entries.
void push_recent(Settings& settings, const std::string& path);

// The record as stored: an object (every key optional) or an array in key order of at most
// nine values, each of its key's JSON type. Values are taken as given, not normalised.
Result<Settings> settings_from_json(const Json& record);
// settings.json's text: not valid JSON, a byte-order mark or a known key given twice is a
// failure as much as a value of the wrong type.
Result<Settings> settings_from_text(std::string_view text);

// The compact form inside the start-up data.
Json settings_to_json(const Settings& settings);
// The file form: two-space indentation, one key a line, no final line break.
std::string settings_file_text(const Settings& settings);

}  // namespace scriptory
