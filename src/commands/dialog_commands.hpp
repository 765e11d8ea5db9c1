#pragma once
// The system's open and save dialogs.
#include "commands/answer.hpp"
#include "commands/session_commands.hpp"

namespace scriptory {

Answer save_dialog(CommandContext& ctx, const Args& args);
Answer open_dialog(CommandContext& ctx, const Args& args);
Answer pick_image(CommandContext& ctx, const Args& args);

}  // namespace scriptory
