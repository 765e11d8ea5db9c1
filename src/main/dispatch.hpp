#pragma once
// The back end's side of the page contract: every command call from the bridge comes here.
#include "commands/app.hpp"
#include "commands/page_contract.hpp"
#include "commands/shell.hpp"

namespace scriptory {

// Runs the seven main-thread commands inline and the other fourteen on the worker pool.
// Answers false, responding nothing, for a name outside the 21: the shell answers that itself.
bool dispatch_command(App& app, Shell& shell, CommandCall call);

// dispatch_command, and for a name outside the 21 the failure that names it.
void answer_command(App& app, Shell& shell, CommandCall call);

}  // namespace scriptory
