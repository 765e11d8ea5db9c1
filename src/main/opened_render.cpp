#include "main/opened_render.hpp"

#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "commands/app_dirs.hpp"
#include "commands/document_commands.hpp"
#include "commands/settings_store.hpp"
#include "commands/thread_pools.hpp"
#include "render/render_commands.hpp"
#include "render/render_request.hpp"

namespace scriptory {

namespace {

struct OpenedRender {
    std::shared_ptr<const RenderRequest> request;
    std::future<std::string> html;
};

// At most one: the render of the document opened last, until a render request comes.
std::mutex opened_mutex;
std::optional<OpenedRender> opened;

bool remote_images_setting() {
    auto path = settings_path();
    return path ? load_settings(path.value()).remote_images : Settings{}.remote_images;
}

}  // namespace

Answer open_file_and_render(CommandContext& ctx, const Args& args) {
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
        auto html = start_blocking([request] { return render_job(*request); });
        std::lock_guard lock(opened_mutex);
        opened = OpenedRender{std::move(request), std::move(html)};
    } catch (...) {
        std::lock_guard lock(opened_mutex);
        opened.reset();
    }
    return answer;
}

Answer render_taking_opened(CommandContext&, const Args& args) {
    std::optional<OpenedRender> taken;
    {
        std::lock_guard lock(opened_mutex);
        taken = std::exchange(opened, std::nullopt);
    }
    // A render given up runs to its end on its own; its result is dropped.
    RenderRequest request = read_render_request(args);
    if (!taken || *taken->request != request) return render_answer(request);
    return Answer::success(taken->html.get());
}

}  // namespace scriptory
