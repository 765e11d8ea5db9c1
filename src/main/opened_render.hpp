#pragma once
// The render of a document just opened, started as soon as open_file has read its text: while
// the text travels to the page, into its editor and back as the page's first render request,
// the render is already under way, and that request takes its result.
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "commands/page_contract.hpp"
#include "main/held_texts.hpp"
#include "render/render_request.hpp"

namespace scriptory {

class Args;

// At most one render held: that of the document opened last, until a render request comes.
class OpenedRender {
public:
    using Renderer = std::function<std::string(const RenderRequest&)>;
    explicit OpenedRender(Renderer renderer, HeldTexts& held = program_held_texts());

    // open_file; once the file is read, its render as the page will ask for it (the document's
    // folder, the remote-images setting) starts on the blocking pool.
    Answer open(CommandContext& ctx, const Args& args);
    // render: the result of the opened document's render when the request is exactly the one it
    // was started for, else a render of its own. Either way the opened one is given up. A
    // request with "kept" is held, and may carry only its change from a text held before.
    Answer render(const Args& args);

private:
    struct Started {
        std::shared_ptr<const RenderRequest> request;
        std::future<std::string> html;
    };
    Renderer renderer_;
    HeldTexts& held_;
    std::mutex mutex_;
    std::optional<Started> started_;
};

// The program's commands, with the program's renderer.
Answer open_file_and_render(CommandContext& ctx, const Args& args);
Answer render_taking_opened(CommandContext& ctx, const Args& args);

}  // namespace scriptory
