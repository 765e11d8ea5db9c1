#pragma once
#include "commands/app.hpp"

namespace scriptory {

// At the end of the window loop: keeps the last draft in recovery.json when the page still had
// unsaved changes the user did not dismiss. Failures are ignored; the process ends regardless.
void on_exit(App& app);

}  // namespace scriptory
