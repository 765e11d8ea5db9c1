/*
 * Turns a draft sent as a change against a held text back into a whole one, then passes it to
 * update_draft.
 */
#include "main/held_draft.hpp"

#include <string>
#include <utility>

#include "commands/command_args.hpp"
#include "commands/draft_commands.hpp"

namespace scriptory {

Answer update_draft_taking_held(CommandContext& ctx, const Args& args, HeldTexts& held) {
    auto kept = read_kept_text(args);
    if (!kept) return update_draft(ctx, args);
    const Json& draft = args.value("draft");
    // end() stands both for a draft that is no object and for a missing text.
    auto text = draft.is_object() ? draft.find("text") : draft.end();
    // A draft of the wrong shape is refused by update_draft in its own words.
    if (text == draft.end() || !text->is_string()) return update_draft(ctx, args);
    auto whole = held.take(*kept, text->get<std::string>());
    if (!whole) return Answer::failure(std::string(kTextNotHeld));
    // The arguments are read-only, so the text is replaced in a copy, which lives until
    // update_draft returns.
    Json given = Json{{"draft", draft}};
    given["draft"]["text"] = std::move(*whole);
    return update_draft(ctx, Args(args.command(), given));
}

Answer update_draft_taking_held(CommandContext& ctx, const Args& args) {
    return update_draft_taking_held(ctx, args, program_held_texts());
}

}  // namespace scriptory
