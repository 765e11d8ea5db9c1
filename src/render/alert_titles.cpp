/*
 * Swaps English alert titles for Russian ones by plain text replacement on a copy of the HTML's
 * tail, so nothing before the offset can change.
 */
#include "render/alert_titles.hpp"

#include <array>
#include <string_view>
#include <utility>

#include "render/text_replace.hpp"

namespace scriptory {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kAlertTitles = {{
    {"Note", "Примечание"},
    {"Tip", "Совет"},
    {"Important", "Важно"},
    {"Warning", "Внимание"},
    {"Caution", "Осторожно"},
}};

}  // namespace

void translate_alert_titles(std::string& html, std::size_t from) {
    constexpr std::string_view kOpen = "<p class=\"markdown-alert-title\">";
    // This also catches a `from` beyond the end, for which substr below would throw.
    if (html.find(kOpen, from) == std::string::npos) return;
    std::string tail = html.substr(from);
    for (const auto& [english, russian] : kAlertTitles) {
        // The closing tag is part of the search, so a title such as "Note well" stays.
        std::string title = std::string(kOpen) + std::string(english) + "</p>";
        std::string translated = std::string(kOpen) + std::string(russian) + "</p>";
        replace_all(tail, title, translated);
    }
    html.replace(from, std::string::npos, tail);
}

}  // namespace scriptory
