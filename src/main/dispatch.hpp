#pragma once
// The back end's side of the page contract: every command call from the bridge comes here.
#include <functional>
#include <string>

#include "commands/answer.hpp"
#include "commands/app.hpp"
#include "commands/shell.hpp"

namespace scriptory {

struct CommandCall {
    std::string name;
    Json args;                              // one JSON object as the page sent it
    CallOrigin origin;                      // the calling web view
    std::function<void(Answer)> respond;    // called exactly once, from any thread
};

// Runs the eight main-thread commands inline and the other thirteen on the worker pool.
// Answers false, responding nothing, for a name outside the 21: the shell answers that itself.
bool dispatch_command(App& app, Shell& shell, CommandCall call);

// The shell's failure for a name outside the table.
std::string unknown_command_text(const std::string& name);

}  // namespace scriptory
