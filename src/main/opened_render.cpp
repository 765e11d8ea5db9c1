#include "main/opened_render.hpp"

#include <utility>

#include "commands/app_dirs.hpp"
#include "commands/command_args.hpp"
#include "commands/document_commands.hpp"
#include "commands/settings_store.hpp"
#include "commands/thread_pools.hpp"
#include "render/render_commands.hpp"

namespace scriptory {

namespace {

bool remote_images_setting() {
    auto path = settings_path();
    return path ? load_settings(path.value()).remote_images : Settings{}.remote_images;
}

OpenedRender& program_opened_render() {
    static OpenedRender opened{render_job};
    return opened;
}

}  // namespace

OpenedRender::OpenedRender(Renderer renderer, HeldTexts& held) : renderer_(std::move(renderer)), held_(held) {}

Answer OpenedRender::open(CommandContext& ctx, const Args& args) {
    Answer answer = open_file(ctx, args);
    if (!answer.ok()) return answer;
    // The file is open, watched and in the recent list by now: a render that cannot start early
    // (no thread, no memory for the copy) leaves the page's own request to do it, not the open
    // to fail.
    try {
        const Json& data = answer.value();
        auto request = std::make_shared<const RenderRequest>(RenderRequest{
            data.at("text").get<std::string>(), document_folder(data.at("dir").get<std::string>()),
            remote_images_setting()});
        auto html = start_blocking([request, renderer = renderer_] { return renderer(*request); });
        std::lock_guard lock(mutex_);
        started_ = Started{std::move(request), std::move(html)};
    } catch (...) {
        std::lock_guard lock(mutex_);
        started_.reset();
    }
    return answer;
}

Answer OpenedRender::render(const Args& args) {
    std::optional<Started> taken;
    {
        std::lock_guard lock(mutex_);
        taken = std::exchange(started_, std::nullopt);
    }
    // A render given up runs to its end on its own; its result is dropped.
    RenderRequest request = read_render_request(args);
    if (auto kept = read_kept_text(args)) {
        auto whole = held_.take(*kept, std::move(request.text));
        if (!whole) return Answer::failure(std::string(kTextNotHeld));
        request.text = std::move(*whole);
    }
    if (taken && *taken->request == request) return Answer::success(taken->html.get());
    return Answer::success(run_blocking([&] { return renderer_(request); }));
}

Answer open_file_and_render(CommandContext& ctx, const Args& args) {
    return program_opened_render().open(ctx, args);
}

Answer render_taking_opened(CommandContext&, const Args& args) {
    return program_opened_render().render(args);
}

}  // namespace scriptory
