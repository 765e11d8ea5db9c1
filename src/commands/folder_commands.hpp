#pragma once
// Listing the Markdown files of a folder.
#include "commands/page_contract.hpp"

namespace scriptory {

Answer list_folder(CommandContext& ctx, const Args& args);

}  // namespace scriptory
