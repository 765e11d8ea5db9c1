/*
 * Checks, repairs and converts the settings record. Reading goes from text through
 * parse_record_text to settings_from_json, which leaves odd values as they are; normalize_settings
 * brings them into range as a separate step the caller must take. The two writers,
 * settings_to_json and settings_file_text, list the keys in the order of kFields. A new key
 * therefore has to be added to the enum, the table, the reader and both writers.
 */
#include "commands/settings.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <unordered_set>

#include "commands/file_error.hpp"
#include "commands/json_record.hpp"

namespace scriptory {

namespace {

// Each enumerator is the index of its key in kFields and, for a record given as an array, of its
// value, so reordering them changes what such an array means.
enum Field : std::size_t {
    kTheme, kMode, kSidebar, kSidebarTab, kSplit, kFontSize, kRemoteImages, kSyncScroll, kRecent
};
constexpr std::array<std::string_view, 9> kFields = {
    "theme", "mode", "sidebar", "sidebarTab", "split", "fontSize", "remoteImages", "syncScroll",
    "recent"};

std::string allowed_or(std::string value, std::initializer_list<std::string_view> allowed,
                       std::string_view fallback) {
    if (std::find(allowed.begin(), allowed.end(), value) != allowed.end()) return value;
    return std::string(fallback);
}

// A JSON string as the file keeps it: standard escapes, every other character as its UTF-8.
std::string json_string(const std::string& text) {
    return json_text(Json(text));
}

// The shortest text that reads back as the same double, always with a decimal point or exponent.
std::string json_number(double value) {
    // to_chars would write inf or nan here, and JSON has no form for either.
    if (!std::isfinite(value)) return "null";
    // The shortest form of a double takes at most 24 characters, so the buffer cannot run out and
    // the error code goes unread.
    char buffer[64];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    std::string text(buffer, end);
    // 1 comes out as "1" and becomes "1.0"; "1e+30" has its exponent and stays.
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

std::string json_flag(bool value) { return value ? "true" : "false"; }

std::string recent_list_text(const std::vector<std::string>& recent) {
    if (recent.empty()) return "[]";
    std::string text = "[";
    for (std::size_t i = 0; i < recent.size(); ++i) {
        text += i ? ",\n    " : "\n    ";
        text += json_string(recent[i]);
    }
    return text + "\n  ]";
}

}  // namespace

Settings default_settings() { return Settings{}; }

std::vector<std::string> dedupe_recent(std::vector<std::string> recent) {
    std::vector<std::string> kept;
    std::unordered_set<std::string> seen;
    for (auto& path : recent) {
        // The limit counts kept entries, not entries looked at: 14 paths with 2 repeats among them
        // still give 12.
        if (kept.size() == kRecentLimit) break;
        // insert copies the path into the set, so moving it into the result afterwards leaves the
        // set intact.
        if (path.empty() || !seen.insert(path).second) continue;
        kept.push_back(std::move(path));
    }
    return kept;
}

Settings normalize_settings(Settings settings) {
    settings.theme = allowed_or(std::move(settings.theme), {"light", "dark", "auto"}, "auto");
    settings.mode = allowed_or(std::move(settings.mode), {"edit", "split", "preview"}, "split");
    settings.sidebar_tab = allowed_or(std::move(settings.sidebar_tab), {"files", "outline"}, "outline");
    // NaN and the infinities give 0.5 instead of ending at a bound; a finite 0.95 gives 0.8.
    settings.split = std::isfinite(settings.split) ? std::min(0.8, std::max(0.2, settings.split)) : 0.5;
    settings.font_size = std::clamp<std::uint32_t>(settings.font_size, 11, 26);
    settings.recent = dedupe_recent(std::move(settings.recent));
    return settings;
}

void push_recent(Settings& settings, const std::string& path) {
    auto& recent = settings.recent;
    // Old copies go first, so the path ends up in the list once. `path` must not refer into this
    // list, since erase shifts its texts.
    recent.erase(std::remove(recent.begin(), recent.end(), path), recent.end());
    recent.insert(recent.begin(), path);
    if (recent.size() > kRecentLimit) recent.resize(kRecentLimit);
}

Result<Settings> settings_from_json(const Json& record) {
    // Starts from the defaults, so an absent key keeps its default value.
    Settings s;
    auto read = read_record(record, "struct Settings", kFields, ArrayForm::UpToAll, [&s](const RecordFields& fields) {
        if (fields.has(kTheme)) s.theme = fields.text(kTheme);
        if (fields.has(kMode)) s.mode = fields.text(kMode);
        if (fields.has(kSidebar)) s.sidebar = fields.flag(kSidebar);
        if (fields.has(kSidebarTab)) s.sidebar_tab = fields.text(kSidebarTab);
        if (fields.has(kSplit)) s.split = fields.number(kSplit);
        if (fields.has(kFontSize))
            s.font_size = static_cast<std::uint32_t>(
                fields.whole_number(kFontSize, std::numeric_limits<std::uint32_t>::max()));
        if (fields.has(kRemoteImages)) s.remote_images = fields.flag(kRemoteImages);
        if (fields.has(kSyncScroll)) s.sync_scroll = fields.flag(kSyncScroll);
        if (fields.has(kRecent)) s.recent = fields.texts(kRecent);
    });
    if (!read) return Result<Settings>::failure(read.error());
    return s;
}

Result<Settings> settings_from_text(std::string_view text) {
    auto record = parse_record_text(text, kFields);
    // The parser's result is reduced to one fixed message, while a failure inside the record keeps
    // the text from read_record.
    if (!record) return Result<Settings>::failure("struct Settings: неверный JSON");
    return settings_from_json(*record);
}

Json settings_to_json(const Settings& s) {
    Json json = Json::object();
    json["theme"] = s.theme;
    json["mode"] = s.mode;
    json["sidebar"] = s.sidebar;
    json["sidebarTab"] = s.sidebar_tab;
    json["split"] = s.split;
    json["fontSize"] = s.font_size;
    json["remoteImages"] = s.remote_images;
    json["syncScroll"] = s.sync_scroll;
    json["recent"] = s.recent;
    return json;
}

std::string settings_file_text(const Settings& s) {
    std::string text = "{";
    // Keys go in unescaped, and values must already be JSON text. The final call has to pass
    // `last`, or a comma before the closing brace would make the file invalid.
    auto entry = [&text](std::string_view key, const std::string& value, bool last = false) {
        text += "\n  \"";
        text += key;
        text += "\": ";
        text += value;
        if (!last) text += ",";
    };
    entry("theme", json_string(s.theme));
    entry("mode", json_string(s.mode));
    entry("sidebar", json_flag(s.sidebar));
    entry("sidebarTab", json_string(s.sidebar_tab));
    entry("split", json_number(s.split));
    entry("fontSize", decimal_text(s.font_size));
    entry("remoteImages", json_flag(s.remote_images));
    entry("syncScroll", json_flag(s.sync_scroll));
    entry("recent", recent_list_text(s.recent), true);
    return text + "\n}";
}

}  // namespace scriptory
