#include "commands/dialog_commands.hpp"

namespace scriptory {

Answer save_dialog(CommandContext&, const Args&) { return not_available("save_dialog"); }

Answer open_dialog(CommandContext&, const Args&) { return not_available("open_dialog"); }

Answer pick_image(CommandContext&, const Args&) { return not_available("pick_image"); }

}  // namespace scriptory
