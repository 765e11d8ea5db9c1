/*
 * Builds a file dialog request for each of three commands and turns the shell's reply into an
 * answer. The commands differ in kind, title and filters; they share start_folder for the optional
 * starting folder and show for running the dialog. Arguments are read before the shell is called,
 * so a wrong one throws without a dialog appearing.
 */
#include "commands/dialog_commands.hpp"

#include "commands/command_args.hpp"
#include "commands/file_dialog.hpp"
#include "commands/shell.hpp"

namespace scriptory {

namespace {

std::optional<std::string> start_folder(const Args& args) {
    auto dir = args.optional_string("dir");
    // An empty string counts as no folder, the same as a missing or null key.
    if (dir && dir->empty()) return std::nullopt;
    return dir;
}

Answer show(CommandContext& ctx, const FileDialogRequest& request) {
    auto chosen = ctx.shell.choose_file(request);
    if (!chosen) return Answer::failure(chosen.error());
    // Ending without a path is a success that carries no value, so the page can tell it from a
    // dialog that failed.
    return chosen.value() ? Answer::success(*chosen.value()) : Answer::success();
}

}  // namespace

Answer open_dialog(CommandContext& ctx, const Args& args) {
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Open;
    request.title = "Открыть Markdown";
    request.filters = {{"Markdown", {"md", "markdown", "mdown", "mkd", "mkdn", "mdx", "txt"}},
                       {"Все файлы", {"*"}}};
    request.start_dir = start_folder(args);
    return show(ctx, request);
}

Answer save_dialog(CommandContext& ctx, const Args& args) {
    std::string name = args.string("name");
    auto dir = start_folder(args);
    bool for_export = args.boolean("export");
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.title = for_export ? "Экспорт в HTML" : "Сохранить";
    // An export is offered as html only. A normal save lists two Markdown endings, fewer than
    // open_dialog accepts, where txt and others can be picked too.
    request.filters = {for_export ? FileFilter{"HTML", {"html"}} : FileFilter{"Markdown", {"md", "markdown"}}};
    request.start_dir = dir;
    request.preset_name = name;
    return show(ctx, request);
}

Answer pick_image(CommandContext& ctx, const Args& args) {
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Open;
    request.title = "Вставить картинку";
    request.filters = {{"Картинки", {"png", "jpg", "jpeg", "gif", "webp", "svg", "bmp", "ico", "avif"}}};
    request.start_dir = start_folder(args);
    return show(ctx, request);
}

}  // namespace scriptory
