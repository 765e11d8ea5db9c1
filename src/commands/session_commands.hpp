#pragma once
// The short commands: the unsaved flag, the pending paths, the watch and the window, which run on
// the main thread, and the system opener, which looks a local target up on a worker.
#include "commands/page_contract.hpp"

namespace scriptory {

Answer quit(CommandContext& ctx, const Args& args);
Answer print_page(CommandContext& ctx, const Args& args);
Answer close_window(CommandContext& ctx, const Args& args);
Answer unwatch(CommandContext& ctx, const Args& args);
Answer take_pending(CommandContext& ctx, const Args& args);
Answer set_dirty(CommandContext& ctx, const Args& args);
Answer open_external(CommandContext& ctx, const Args& args);

}  // namespace scriptory
