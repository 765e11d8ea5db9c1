#pragma once
// The settings file and the recent list.
#include "commands/page_contract.hpp"

namespace scriptory {

Answer save_settings(CommandContext& ctx, const Args& args);
Answer forget_recent(CommandContext& ctx, const Args& args);

}  // namespace scriptory
