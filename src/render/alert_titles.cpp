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

void translate_alert_titles(std::string& html) {
    constexpr std::string_view kOpen = "<p class=\"markdown-alert-title\">";
    if (html.find(kOpen) == std::string::npos) return;
    for (const auto& [english, russian] : kAlertTitles) {
        std::string from = std::string(kOpen) + std::string(english) + "</p>";
        std::string to = std::string(kOpen) + std::string(russian) + "</p>";
        replace_all(html, from, to);
    }
}

}  // namespace scriptory
