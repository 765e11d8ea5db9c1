#pragma once
// The local-image scheme: each request is looked up on a thread of its own and its answer goes
// back to the web view through the shell's responder.
#include <string>

#include "platform/gtk/gtk_shell.hpp"

namespace scriptory {

// The shell's hook for the scheme: returns at once; the responder is called from the request's
// own thread and carries the answer to the main thread.
void serve_local_file(std::string path, SchemeResponder respond);

}  // namespace scriptory
