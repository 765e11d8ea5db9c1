#pragma once
// The system's open and save dialogs.
#include "commands/page_contract.hpp"

namespace scriptory {

Answer save_dialog(CommandContext& ctx, const Args& args);
Answer open_dialog(CommandContext& ctx, const Args& args);
Answer pick_image(CommandContext& ctx, const Args& args);

}  // namespace scriptory
