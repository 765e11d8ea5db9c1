// A render started when a document is opened serves only the render request it was started
// for: any other request, before or after, gets the render of its own arguments.
#include "main/opened_render.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "commands/app.hpp"
#include "commands/app_dirs.hpp"
#include "commands/command_args.hpp"
#include "render/render_commands.hpp"
#include "render/render_request.hpp"
#include "support/app_home.hpp"
#include "support/call_command.hpp"
#include "support/temp_dir.hpp"

namespace scriptory {
namespace {

using testing::call_command;

// Its HTML depends on the text, the folder (the relative image) and the remote-images setting.
const std::string kText = "# Заголовок\n\n![местная](pic.png) ![чужая](https://example.org/r.png)\n";

Json request_json(const RenderRequest& request) {
    Json dir = request.dir ? Json(*request.dir) : Json(nullptr);
    return Json{{"req", {{"text", request.text}, {"dir", dir}, {"remoteImages", request.remote_images}}}};
}

// A renderer whose answer names the request it rendered, and which lists the renders it made
// by those names.
struct CountedRenders {
    std::mutex mutex;
    std::vector<std::string> made;
    OpenedRender opened{[this](const RenderRequest& request) {
        std::lock_guard lock(mutex);
        made.push_back(named(request));
        return named(request);
    }};

    static std::string named(const RenderRequest& request) {
        return std::to_string(request.text.size()) + " " + request.dir.value_or("-") + " " +
               (request.remote_images ? "remote" : "local");
    }
    std::vector<std::string> seen() {
        std::lock_guard lock(mutex);
        return made;
    }
    // A render given up still runs on its own; it must be done before this goes.
    void wait_for(std::size_t renders) {
        for (int i = 0; i < 6000 && seen().size() < renders; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
};

class RenderAtOpen : public ::testing::Test, protected testing::AppInTempHome {
protected:
    std::string folder = home / "docs";
    std::string path = folder + "/note.md";

    void SetUp() override {
        std::filesystem::create_directories(folder);
        testing::write_file_bytes(path, kText);
    }

    void open() {
        auto answer = call_command(app, shell, "open_file", Json{{"path", path}});
        ASSERT_TRUE(answer && answer->ok()) << (answer ? answer->error() : "not dispatched");
    }
    std::string rendered(const RenderRequest& request) {
        auto answer = call_command(app, shell, "render", request_json(request));
        EXPECT_TRUE(answer && answer->ok()) << (answer ? answer->error() : "not dispatched");
        return answer && answer->ok() ? answer->value().get<std::string>() : std::string();
    }
};

TEST_F(RenderAtOpen, EachRequestAfterAnOpenGetsTheRenderOfItsOwnArguments) {
    const RenderRequest requests[] = {
        {kText, folder, true},            // what the page asks for
        {kText, home / "other", true},    // another folder
        {kText, std::nullopt, true},      // no folder
        {kText, folder, false},           // remote images off
        {kText + "\nещё", folder, true},  // the text changed before the first render
    };
    for (const RenderRequest& request : requests) {
        const std::string expected = render_job(request);
        open();
        EXPECT_EQ(rendered(request), expected) << request.text << " " << request.dir.value_or("-");
        // The same request again, once the opened render is taken or given up.
        EXPECT_EQ(rendered(request), expected);
    }
    EXPECT_NE(render_job(requests[0]), render_job(requests[1]));
    EXPECT_NE(render_job(requests[0]), render_job(requests[3]));
}

TEST_F(RenderAtOpen, TheFirstRequestForTheOpenedTextTakesTheRenderStartedAtTheOpen) {
    const RenderRequest page{kText, folder, true};
    const RenderRequest others[] = {
        {kText, home / "other", true},
        {kText, std::nullopt, true},
        {kText, folder, false},
        {kText + "\nещё", folder, true},
    };
    CommandContext ctx{app, shell, {}};
    const Json open_args{{"path", path}};
    {
        CountedRenders renders;
        ASSERT_TRUE(renders.opened.open(ctx, Args("open_file", open_args)).ok());
        Answer first = renders.opened.render(Args("render", request_json(page)));
        ASSERT_TRUE(first.ok()) << first.error();
        EXPECT_EQ(first.value(), CountedRenders::named(page));
        // One render made in all: the one started at the open.
        EXPECT_EQ(renders.seen(), std::vector<std::string>{CountedRenders::named(page)});
        // Taken once: the same request again renders anew.
        EXPECT_EQ(renders.opened.render(Args("render", request_json(page))).value(), CountedRenders::named(page));
        EXPECT_EQ(renders.seen().size(), 2u);
    }
    for (const RenderRequest& other : others) {
        CountedRenders renders;
        ASSERT_TRUE(renders.opened.open(ctx, Args("open_file", open_args)).ok());
        Answer answer = renders.opened.render(Args("render", request_json(other)));
        ASSERT_TRUE(answer.ok()) << answer.error();
        EXPECT_EQ(answer.value(), CountedRenders::named(other)) << other.text << " " << other.dir.value_or("-");
        renders.wait_for(2);
        std::vector<std::string> made = renders.seen();
        std::sort(made.begin(), made.end());
        std::vector<std::string> both{CountedRenders::named(page), CountedRenders::named(other)};
        std::sort(both.begin(), both.end());
        EXPECT_EQ(made, both);
        // What was given up is not taken later either.
        EXPECT_EQ(renders.opened.render(Args("render", request_json(page))).value(), CountedRenders::named(page));
        EXPECT_EQ(renders.seen().size(), 3u);
    }
}

TEST_F(RenderAtOpen, TheOpenedRenderFollowsTheRemoteImagesSetting) {
    auto settings = settings_path();
    ASSERT_TRUE(settings) << settings.error();
    std::filesystem::create_directories(std::filesystem::path(settings.value()).parent_path());
    testing::write_file_bytes(settings.value(), R"({"remoteImages": false})");
    for (bool remote : {false, true}) {
        const RenderRequest request{kText, folder, remote};
        open();
        EXPECT_EQ(rendered(request), render_job(request)) << remote;
    }
}

TEST_F(RenderAtOpen, AFileThatCannotBeOpenedLeavesRenderAsItIs) {
    auto answer = call_command(app, shell, "open_file", Json{{"path", home / "missing.md"}});
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->ok());
    const RenderRequest request{kText, folder, true};
    EXPECT_EQ(rendered(request), render_job(request));
}

}  // namespace
}  // namespace scriptory
