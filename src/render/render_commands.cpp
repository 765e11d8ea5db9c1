/*
 * Turns the page's two requests, a preview render and an export to a file, into jobs on the
 * blocking pool and wraps what they return in an Answer. Arguments are read before a job is handed
 * over, so the jobs themselves work on plain values and never see Args.
 */
#include "render/render_commands.hpp"

#include <optional>
#include <string>

#include "commands/atomic_write.hpp"
#include "commands/command_args.hpp"
#include "commands/paths.hpp"
#include "commands/thread_pools.hpp"
#include "render/export_page.hpp"
#include "render/export_stylesheet.hpp"
#include "render/previous_render.hpp"
#include "render/render_markdown.hpp"
#include "render/render_request.hpp"

namespace scriptory {

// One memo serves every call, so a render is compared with whichever one came before it, even of
// another document. A text above kPreviousRenderLimit renders without the memo and leaves nothing
// in it for the next.
std::string render_job(const RenderRequest& request) {
    // The preview's renders follow one another as the user types: each takes over the unchanged
    // blocks of the one before. Never destroyed: renders may outlive the exit handlers.
    static RenderMemo& preview = *new RenderMemo;
    return render_markdown(request.text, ImageMode::link(request.dir, request.remote_images), preview);
}

Result<void, FileError> export_job(const std::string& path, const std::string& text,
                                    const std::string& title, const std::optional<std::string>& dir) {
    // The whole page is built in memory before the path is touched, so an exception while building
    // it leaves an existing file as it was.
    std::string page = build_export_html(text, title, document_folder(dir), export_stylesheet());
    return write_atomic(absolute_path(path), page);
}

Answer render_answer(const RenderRequest& request) {
    // The request is captured by reference, so it must outlive the job; run_blocking hands back
    // the job's own result, which is needed here to build the answer.
    return Answer::success(run_blocking([&request] { return render_job(request); }));
}

Answer render(CommandContext&, const Args& args) { return render_answer(read_render_request(args)); }

Answer export_html(CommandContext&, const Args& args) {
    std::string path = args.string("path");
    std::string text = args.string("text");
    std::string title = args.string("title");
    std::optional<std::string> dir = args.optional_string("dir");
    auto written = run_blocking([&] { return export_job(path, text, title, dir); });
    // Only a FileError from the write becomes a failure answer, carrying its text; success carries
    // no value.
    if (!written) return Answer::failure(written.error().text());
    return Answer::success();
}

}  // namespace scriptory
