#pragma once
// Listing the Markdown files of a folder.
#include "commands/answer.hpp"
#include "commands/session_commands.hpp"

namespace scriptory {

Answer list_folder(CommandContext& ctx, const Args& args);

}  // namespace scriptory
