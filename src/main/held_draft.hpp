#pragma once
// update_draft for a page that sends a long document's draft as its change from the text its
// last render request left held, as it sends the render request itself.
#include "commands/page_contract.hpp"
#include "main/held_texts.hpp"

namespace scriptory {

class Args;

// The draft's text rebuilt whole from `held` when the call names a held text ("kept"), then
// update_draft as usual; without "kept", update_draft itself.
Answer update_draft_taking_held(CommandContext& ctx, const Args& args, HeldTexts& held);
// The command, reading the texts the program's renders hold.
Answer update_draft_taking_held(CommandContext& ctx, const Args& args);

}  // namespace scriptory
