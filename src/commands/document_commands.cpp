/*
 * Runs the open, read and save commands: each takes its arguments, has the disk work done through
 * the document jobs, and answers with a JSON record or the failure's text. Opening and saving also
 * make the file the current document, but only once the disk work has succeeded, so a failed
 * command leaves the watch and the recent list alone.
 */
#include "commands/document_commands.hpp"

#include "commands/app.hpp"
#include "commands/command_args.hpp"
#include "commands/documents.hpp"
#include "commands/eol_json.hpp"
#include "commands/file_watch.hpp"
#include "commands/paths.hpp"
#include "commands/settings_store.hpp"
#include "commands/thread_pools.hpp"

namespace scriptory {

namespace {

Result<FileData> read_file_job(const std::string& path_text) {
    // The job captures its own copy of the path and so does not lean on the caller's string.
    return run_blocking([path_text] { return read_job(path_text); });
}

// Makes the document the open one after a successful open or save: it is watched for outside
// changes and goes to the front of the recent list.
void make_current(CommandContext& ctx, const std::string& path) {
    watch_file(ctx.app, ctx.shell, path);
    remember_recent(path);
}

}  // namespace

Answer open_file(CommandContext& ctx, const Args& args) {
    auto read = read_file_job(args.string("path"));
    if (!read) return Answer::failure(read.error());
    // Has to come before the record is moved into the answer, which would leave the path empty or
    // unspecified.
    make_current(ctx, read.value().path);
    return Answer::success(file_data_to_json(std::move(read.value())));
}

Answer read_file(CommandContext&, const Args& args) {
    // Same job as open_file, but the watched file and the recent list stay as they are.
    auto read = read_file_job(args.string("path"));
    if (!read) return Answer::failure(read.error());
    return Answer::success(file_data_to_json(std::move(read.value())));
}

Answer save_file(CommandContext& ctx, const Args& args) {
    const std::string path_text = args.string("path");
    std::string text = args.string("text");
    auto eol = eol_from_json(args.value("eol"));
    // fail throws, so eol holds a value from here on, and nothing has been written yet.
    if (!eol) args.fail("eol", eol.error());
    bool bom = args.boolean("bom");
    std::string path = absolute_path(path_text);
    // The path is copied in, not moved, because make_current needs it afterwards.
    auto saved = save_document(path, std::move(text), eol.value(), bom);
    if (!saved) return Answer::failure(saved.error());
    make_current(ctx, path);
    return Answer::success(saved_file_to_json(saved.value()));
}

}  // namespace scriptory
