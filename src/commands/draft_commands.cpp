#include "commands/draft_commands.hpp"

namespace scriptory {

Answer update_draft(CommandContext&, const Args&) { return not_available("update_draft"); }

Answer startup(CommandContext&, const Args&) { return not_available("startup"); }

Answer discard_draft(CommandContext&, const Args&) { return not_available("discard_draft"); }

}  // namespace scriptory
