/*
 * Scans stylesheet text for font lists and writes a :root sheet that overrides the lists naming
 * unresolvable families. page_font_stacks reads each property through custom_property_value and
 * font_stack_entries, and absent_families_sheet filters the resulting stacks by the caller's
 * predicate. Entries keep their quotes along this path, because quotes tell a family named "serif"
 * from the generic keyword; they come off only for the look-up.
 */
#include "platform/font_stacks.hpp"

#include <algorithm>
#include <array>
#include <map>

#include "render/html_tag_reader.hpp"

namespace scriptory {

namespace {

constexpr std::array<std::string_view, 14> kGenericFamilies = {
    "serif",     "sans-serif", "monospace",  "cursive",      "fantasy",    "system-ui", "ui-serif",
    "ui-sans-serif", "ui-monospace", "ui-rounded", "emoji", "math", "fangsong", "-webkit-body"};

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_html_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_html_space(text.back())) text.remove_suffix(1);
    return text;
}

bool is_quoted(std::string_view entry) {
    // The size check keeps a lone quote character from counting as both its opening and closing
    // mark.
    return entry.size() >= 2 && (entry.front() == '"' || entry.front() == '\'') && entry.back() == entry.front();
}

}  // namespace

std::vector<std::string> font_stack_entries(std::string_view value) {
    std::vector<std::string> entries;
    char quote = 0;
    std::size_t start = 0;
    // Runs one step past the end, where a made-up comma closes the last entry: "A, B", serif gives
    // two entries, as the first comma lies inside quotes.
    for (std::size_t i = 0; i <= value.size(); ++i) {
        char c = i < value.size() ? value[i] : ',';
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ',') {
            std::string_view entry = trimmed(value.substr(start, i - start));
            // Doubled or trailing commas leave blank entries, which are dropped.
            if (!entry.empty()) entries.emplace_back(entry);
            start = i + 1;
        }
    }
    return entries;
}

std::string family_name(std::string_view entry) {
    entry = trimmed(entry);
    if (is_quoted(entry)) entry = entry.substr(1, entry.size() - 2);
    return std::string(entry);
}

bool is_generic_family(std::string_view entry) {
    entry = trimmed(entry);
    if (is_quoted(entry)) return false;  // a quoted name is always a family name
    return std::any_of(kGenericFamilies.begin(), kGenericFamilies.end(),
                       [&](std::string_view generic) { return equals_ascii_lower(entry, generic); });
}

std::optional<std::string> custom_property_value(std::string_view css, std::string_view property) {
    // A rejected match moves the search on by one character. For "--ui", var(--ui) fails on the
    // "(" before it and --ui-size on the "-" after it.
    for (std::size_t at = css.find(property); at != std::string_view::npos; at = css.find(property, at + 1)) {
        // A whole declaration name: after a blank, "{" or ";", and followed by ":".
        if (at > 0 && !is_html_space(css[at - 1]) && css[at - 1] != '{' && css[at - 1] != ';') continue;
        std::size_t colon = at + property.size();
        while (colon < css.size() && is_html_space(css[colon])) ++colon;
        if (colon >= css.size() || css[colon] != ':') continue;
        // The last declaration of a block may lack its semicolon, so a closing brace ends the
        // value too.
        std::size_t end = css.find_first_of(";}", colon + 1);
        if (end == std::string_view::npos) end = css.size();
        return std::string(trimmed(css.substr(colon + 1, end - colon - 1)));
    }
    return std::nullopt;
}

std::vector<FontStack> page_font_stacks(std::string_view window_css, std::string_view document_css) {
    std::vector<FontStack> stacks;
    auto add = [&](std::string_view css, std::string_view property) {
        // An empty value still makes a stack, one without families, for which
        // absent_families_sheet writes nothing.
        if (auto value = custom_property_value(css, property))
            stacks.push_back({std::string(property), font_stack_entries(*value)});
    };
    add(window_css, "--ui");
    add(window_css, "--mono");
    add(document_css, "--md-font");
    add(document_css, "--md-mono");
    return stacks;
}

std::string absent_families_sheet(const std::vector<FontStack>& stacks,
                                  const std::function<bool(const std::string&)>& resolves) {
    std::map<std::string, bool> known;  // the stacks share names: each is asked once
    // The generic test must see the entry before family_name strips it, or a quoted "serif" would
    // pass as the keyword.
    auto missing = [&](const std::string& entry) {
        if (is_generic_family(entry)) return false;
        std::string name = family_name(entry);
        auto found = known.find(name);
        if (found == known.end()) found = known.emplace(name, resolves(name)).first;
        return !found->second;
    };
    std::string declarations;
    for (const FontStack& stack : stacks) {
        std::string kept;
        // With B unresolved, the --ui stack "A", B, serif is written as --ui: "A", serif
        // !important; a stack that loses nothing is not written.
        bool dropped = false;
        for (const std::string& entry : stack.families) {
            if (missing(entry)) {
                dropped = true;
                continue;
            }
            if (!kept.empty()) kept += ", ";
            kept += entry;
        }
        // A stack left with nothing would fall back to the engine's default font: keep it whole.
        if (!dropped || kept.empty()) continue;
        declarations += "  " + stack.property + ": " + kept + " !important;\n";
    }
    return declarations.empty() ? std::string() : ":root {\n" + declarations + "}\n";
}

}  // namespace scriptory
