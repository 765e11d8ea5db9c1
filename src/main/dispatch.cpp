/*
 * Finds a call's command by name in a sorted table, runs it and hands its answer to the call's
 * respond. Main commands run inline, on the caller's thread; Task commands are posted to
 * async_workers and answer from there. Both go through run_body, which turns exceptions into
 * failure answers.
 */
#include "main/dispatch.hpp"

#include <algorithm>
#include <array>
#include <exception>
#include <memory>
#include <string_view>

#include "commands/command_args.hpp"
#include "commands/dialog_commands.hpp"
#include "commands/document_commands.hpp"
#include "commands/draft_commands.hpp"
#include "commands/folder_commands.hpp"
#include "commands/session_commands.hpp"
#include "commands/settings_commands.hpp"
#include "commands/thread_pools.hpp"
#include "main/held_draft.hpp"
#include "main/opened_render.hpp"
#include "render/render_commands.hpp"

namespace scriptory {

namespace {

using Body = Answer (*)(CommandContext&, const Args&);
enum class Runs { Main, Task };

struct Command {
    std::string_view name;
    Runs runs;
    Body body;
};

// Sorted by length, then bytes, so a lookup compares lengths before any text.
constexpr auto kCommands = [] {
    // The size must match the rows: with fewer rows the rest would be commands with an empty name
    // and a null body.
    std::array<Command, 21> table{{
        {"quit", Runs::Main, quit},
        {"print", Runs::Main, print_page},
        {"render", Runs::Task, render_taking_opened},
        {"startup", Runs::Task, startup},
        {"unwatch", Runs::Main, unwatch},
        {"open_file", Runs::Task, open_file_and_render},
        {"read_file", Runs::Task, read_file},
        {"save_file", Runs::Task, save_file},
        {"set_dirty", Runs::Main, set_dirty},
        {"pick_image", Runs::Task, pick_image},
        {"export_html", Runs::Task, export_html},
        {"list_folder", Runs::Task, list_folder},
        {"open_dialog", Runs::Task, open_dialog},
        {"save_dialog", Runs::Task, save_dialog},
        {"close_window", Runs::Main, close_window},
        {"take_pending", Runs::Main, take_pending},
        {"update_draft", Runs::Task, update_draft_taking_held},
        {"discard_draft", Runs::Main, discard_draft},
        {"forget_recent", Runs::Task, forget_recent},
        {"open_external", Runs::Task, open_external},
        {"save_settings", Runs::Task, save_settings},
    }};
    // Sorted at compile time, so rows may be added in any place. find_command relies on length
    // being compared first.
    std::sort(table.begin(), table.end(), [](const Command& a, const Command& b) {
        return a.name.size() != b.name.size() ? a.name.size() < b.name.size() : a.name < b.name;
    });
    return table;
}();

const Command* find_command(std::string_view name) {
    // For "save_file" the search lands on "open_file", the first name of nine bytes; the loop then
    // compares only the names of that length and matches at the third.
    auto first = std::lower_bound(kCommands.begin(), kCommands.end(), name.size(),
                                  [](const Command& c, std::size_t n) { return c.name.size() < n; });
    for (auto it = first; it != kCommands.end() && it->name.size() == name.size(); ++it)
        if (it->name == name) return &*it;
    return nullptr;
}

// No exception may leave a body run on a worker: worker_loop catches none, so it would end the
// process. An ArgumentError's text goes out as it stands, the others get the command's name in
// front.
Answer run_body(const Command& command, CommandContext& ctx, const Json& args) {
    try {
        return command.body(ctx, Args(command.name, args));
    } catch (const ArgumentError& error) {
        return Answer::failure(error.what());
    } catch (const std::exception& error) {
        return Answer::failure("команда " + std::string(command.name) +
                               " не выполнена: " + error.what());
    } catch (...) {
        return Answer::failure("команда " + std::string(command.name) + " не выполнена");
    }
}

}  // namespace

bool dispatch_command(App& app, Shell& shell, CommandCall call) {
    const Command* command = find_command(call.name);
    if (!command) return false;
    if (command->runs == Runs::Main) {
        CommandContext ctx{app, shell, call.origin};
        call.respond(run_body(*command, ctx, call.args));
        return true;
    }
    // Shared, because std::function needs a copyable job and the handler below still needs the
    // call when post throws. The job holds app and shell by reference, so both must outlive it.
    auto shared = std::make_shared<CommandCall>(std::move(call));
    try {
        async_workers().post([&app, &shell, command, shared] {
            CommandContext ctx{app, shell, shared->origin};
            shared->respond(run_body(*command, ctx, shared->args));
        });
    } catch (const std::exception& error) {
        // A job whose post threw was never queued, so this is the call's only answer.
        shared->respond(Answer::failure("команда " + std::string(command->name) +
                                        " не запущена: " + error.what()));
    }
    return true;
}

void answer_command(App& app, Shell& shell, CommandCall call) {
    // Copied first, since the call is moved away before it is known whether the name exists. An
    // unknown name is answered only here.
    std::string name = call.name;
    auto respond = call.respond;
    if (!dispatch_command(app, shell, std::move(call))) respond(Answer::failure(unknown_command_text(name)));
}

}  // namespace scriptory
