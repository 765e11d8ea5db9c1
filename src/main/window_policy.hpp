#pragma once
// What the window decides about closes, navigations and drags. Pure functions of their inputs,
// so the GTK glue stays a thin caller.
#include <string>
#include <string_view>
#include <vector>

#include "commands/app.hpp"
#include "commands/page_contract.hpp"
#include "commands/shell.hpp"

namespace scriptory {

struct NavigationDecision {
    bool allow = false;
    bool open_outside = false;  // refused, and handed to the system's default handler
    bool operator==(const NavigationDecision&) const = default;
};

// Only the page's own origin (app://localhost, any path, query or port) is allowed. http, https
// and mailto addresses open outside; every other scheme is refused quietly. The http form of the
// page's origin is refused too: nothing serves it here, and following it could reach a real
// local port.
NavigationDecision on_navigation(std::string_view address);

// A close request: when the page has unsaved changes and no quit is under way, keeps the window
// open and asks the page (event "confirm-quit"). Answers whether the close may go on.
bool allow_close_request(App& app, Shell& shell);

}  // namespace scriptory
