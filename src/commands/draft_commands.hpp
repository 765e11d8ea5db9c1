#pragma once
// Recovery drafts and the start-up data.
#include "commands/answer.hpp"
#include "commands/session_commands.hpp"

namespace scriptory {

Answer update_draft(CommandContext& ctx, const Args& args);
Answer startup(CommandContext& ctx, const Args& args);
Answer discard_draft(CommandContext& ctx, const Args& args);

}  // namespace scriptory
