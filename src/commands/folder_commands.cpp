#include "commands/folder_commands.hpp"

namespace scriptory {

Answer list_folder(CommandContext&, const Args&) { return not_available("list_folder"); }

}  // namespace scriptory
