#pragma once
// Opening, reading and saving documents.
#include "commands/page_contract.hpp"

namespace scriptory {

Answer open_file(CommandContext& ctx, const Args& args);
Answer read_file(CommandContext& ctx, const Args& args);
Answer save_file(CommandContext& ctx, const Args& args);

}  // namespace scriptory
