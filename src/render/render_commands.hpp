#pragma once
// Rendering a preview and exporting a standalone page.
#include "commands/answer.hpp"
#include "commands/session_commands.hpp"

namespace scriptory {

Answer render(CommandContext& ctx, const Args& args);
Answer export_html(CommandContext& ctx, const Args& args);

}  // namespace scriptory
