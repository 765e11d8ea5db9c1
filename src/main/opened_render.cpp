#include "main/opened_render.hpp"

#include <utility>

#include "commands/app_dirs.hpp"
#include "commands/command_args.hpp"
#include "commands/document_commands.hpp"
#include "commands/documents.hpp"
#include "commands/draft_commands.hpp"
#include "commands/settings_store.hpp"
#include "commands/thread_pools.hpp"
#include "render/render_commands.hpp"

namespace scriptory {

namespace {

bool remote_images_setting() {
    auto path = settings_path();
    return path ? load_settings(path.value()).remote_images : Settings{}.remote_images;
}

// Never destroyed: a render or read on the blocking pool may still use it while the process ends.
OpenedRender& program_opened_render() {
    static OpenedRender& opened = *new OpenedRender{render_job};
    return opened;
}

}  // namespace

OpenedRender::OpenedRender(Renderer renderer, HeldTexts& held) : renderer_(std::move(renderer)), held_(held) {}

namespace {

// The render request the page makes for an opened file's data.
std::shared_ptr<const RenderRequest> request_for(const Json& data) {
    return std::make_shared<const RenderRequest>(RenderRequest{data.at("text").get<std::string>(),
                                                               document_folder(data.at("dir").get<std::string>()),
                                                               remote_images_setting()});
}

}  // namespace

Answer OpenedRender::open(CommandContext& ctx, const Args& args) {
    {
        std::lock_guard lock(mutex_);
        opens_ += 1;
    }
    Answer answer = open_file(ctx, args);
    if (!answer.ok()) return answer;
    // The file is open, watched and in the recent list by now: a render that cannot start early
    // (no thread, no memory for the copy) leaves the page's own request to do it, not the open
    // to fail.
    try {
        hold(request_for(answer.value()), std::nullopt);
    } catch (...) {
        std::lock_guard lock(mutex_);
        started_.reset();
    }
    return answer;
}

void OpenedRender::prepare(const std::string& path) {
    std::uint64_t opens;
    {
        std::lock_guard lock(mutex_);
        opens = opens_;
    }
    // Nothing is lost when it cannot start: the page's open renders then.
    try {
        blocking_pool().post([this, path, opens] {
            try {
                auto read = read_job(path);
                if (read) hold(request_for(file_data_to_json(std::move(read.value()))), opens);
            } catch (...) {
            }
        });
    } catch (...) {
    }
}

void OpenedRender::hold(std::shared_ptr<const RenderRequest> request, std::optional<std::uint64_t> opens) {
    std::lock_guard lock(mutex_);
    if (opens && *opens != opens_) return;
    // Reading the same file again keeps the render under way for it.
    if (started_ && *started_->request == *request) return;
    auto html = start_blocking([request, renderer = renderer_] { return renderer(*request); });
    started_ = Started{std::move(request), std::move(html)};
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

Answer update_draft_taking_held(CommandContext& ctx, const Args& args) {
    auto kept = read_kept_text(args);
    if (!kept) return update_draft(ctx, args);
    const Json& draft = args.value("draft");
    auto text = draft.is_object() ? draft.find("text") : draft.end();
    if (text == draft.end() || !text->is_string()) return update_draft(ctx, args);
    auto whole = program_held_texts().take(*kept, text->get<std::string>());
    if (!whole) return Answer::failure(std::string(kTextNotHeld));
    Json given = Json{{"draft", draft}};
    given["draft"]["text"] = std::move(*whole);
    return update_draft(ctx, Args(args.command(), given));
}

void render_ahead_of_open(const std::string& path) { program_opened_render().prepare(path); }

}  // namespace scriptory
