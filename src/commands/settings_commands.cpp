#include "commands/settings_commands.hpp"

namespace scriptory {

Answer save_settings(CommandContext&, const Args&) { return not_available("save_settings"); }

Answer forget_recent(CommandContext&, const Args&) { return not_available("forget_recent"); }

}  // namespace scriptory
