#pragma once
// Alerts: block quotes whose first line is a marker such as "[!NOTE]", optionally followed
// by a title of their own. The parser knows none, so markers are found in a first tree,
// blanked in the text, and the text parsed again; the quotes keep their place.
#include <cmark-gfm.h>

#include <string>
#include <string_view>
#include <vector>

#include "render/source_lines.hpp"

namespace scriptory {

struct Alert {
    int line = 0;    // where the block quote starts
    int column = 0;
    std::string_view kind;  // "note", "tip", "important", "warning" or "caution"
    std::string title;      // the marker line's own title, or the kind's English title
};

// The alerts of a parsed text, in document order.
std::vector<Alert> find_alerts(cmark_node* root, const SourceLines& lines);

// Replaces the marker lines of the alerts by spaces.
void blank_alert_markers(std::string& text, cmark_node* root, const SourceLines& lines);

// The alert that starts at this block quote's place, or null.
const Alert* alert_at(const std::vector<Alert>& alerts, int line, int column);

}  // namespace scriptory
