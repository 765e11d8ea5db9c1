/*
 * Command bodies that act on the shared App state and the shell, then answer null, a list or a
 * failure text. Here draft_mutex covers the unsaved flag together with the draft and its file, and
 * pending_mutex the waiting paths; no function holds both. Calls to the shell are made with
 * neither held.
 */
#include "commands/session_commands.hpp"

#include <sys/stat.h>

#include "commands/app.hpp"
#include "commands/command_args.hpp"
#include "commands/paths.hpp"
#include "commands/shell.hpp"
#include "commands/thread_pools.hpp"
#include "commands/utf8.hpp"

namespace scriptory {

namespace {

std::string ascii_lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

Answer quit(CommandContext& ctx, const Args&) {
    {
        // The flags and the draft's removal change under one lock, so other holders of draft_mutex
        // see all of it or none.
        std::lock_guard lock(ctx.app.draft_mutex);
        ctx.app.quitting.exchange(true);
        ctx.app.dirty.exchange(false);
        remove_own_draft(ctx.app.draft_files);
    }
    ctx.shell.exit_loop(0);
    return Answer::success();
}

Answer print_page(CommandContext& ctx, const Args&) { return answer_of(ctx.shell.print(ctx.origin)); }

Answer close_window(CommandContext& ctx, const Args&) {
    ctx.shell.close_main_window();
    return Answer::success();
}

Answer unwatch(CommandContext& ctx, const Args&) {
    watch_file(ctx.app, ctx.shell, std::nullopt);
    return Answer::success();
}

Answer take_pending(CommandContext& ctx, const Args&) {
    std::vector<std::string> taken;
    {
        // Swapping empties the shared list in one step, so a path is handed out once; the JSON is
        // built after the lock is released.
        std::lock_guard lock(ctx.app.pending_mutex);
        taken.swap(ctx.app.pending);
    }
    Json list = Json::array();
    for (auto& path : taken) list.push_back(std::move(path));
    return Answer::success(std::move(list));
}

Answer set_dirty(CommandContext& ctx, const Args& args) {
    bool dirty = args.boolean("dirty");
    std::lock_guard lock(ctx.app.draft_mutex);
    ctx.app.dirty.exchange(dirty);
    if (!dirty) {
        ctx.app.draft.reset();
        remove_own_draft(ctx.app.draft_files);
    }
    return Answer::success();
}

Answer open_external(CommandContext& ctx, const Args& args) {
    std::string target = args.string("target");
    std::string lowered = ascii_lower(target);
    // Only the comparison uses the lowered text: "MAILTO:" matches too, and the shell gets the
    // target as it was given.
    for (const char* scheme : {"http://", "https://", "mailto:"}) {
        if (lowered.starts_with(scheme)) return answer_of(ctx.shell.open_address(target));
    }
    std::string path = absolute_path(target);
    // A look-up on a mount that stopped answering never ends: it must not hold the window.
    bool found = run_blocking([&path] {
        // stat follows links, so a link whose target is gone counts as not found; a folder counts
        // as found.
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0;
    });
    if (!found) return Answer::failure("файл не найден: " + lossy_utf8(path));
    return answer_of(ctx.shell.reveal_path(path));
}

}  // namespace scriptory
