#include "commands/document_commands.hpp"

namespace scriptory {

Answer open_file(CommandContext&, const Args&) { return not_available("open_file"); }

Answer read_file(CommandContext&, const Args&) { return not_available("read_file"); }

Answer save_file(CommandContext&, const Args&) { return not_available("save_file"); }

}  // namespace scriptory
