#pragma once
// Recovery drafts and the start-up data.
#include "commands/page_contract.hpp"

namespace scriptory {

Answer update_draft(CommandContext& ctx, const Args& args);
Answer startup(CommandContext& ctx, const Args& args);
Answer discard_draft(CommandContext& ctx, const Args& args);

}  // namespace scriptory
