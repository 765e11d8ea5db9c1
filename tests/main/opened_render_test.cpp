// A render started when a document is opened serves only the render request it was started
// for: any other request, before or after, gets the render of its own arguments.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "commands/app.hpp"
#include "commands/app_dirs.hpp"
#include "render/render_commands.hpp"
#include "render/render_request.hpp"
#include "support/call_command.hpp"
#include "support/fake_shell.hpp"
#include "support/temp_dir.hpp"

namespace scriptory {
namespace {

using testing::call_command;

// Its HTML depends on the text, the folder (the relative image) and the remote-images setting.
const std::string kText = "# Заголовок\n\n![местная](pic.png) ![чужая](https://example.org/r.png)\n";

class OpenedRender : public ::testing::Test {
protected:
    testing::TempDir home;
    testing::ScopedEnv xdg_data{"XDG_DATA_HOME", home / "data"};
    testing::ScopedEnv xdg_config{"XDG_CONFIG_HOME", home / "config"};
    App app;
    testing::FakeShell shell;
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
        Json dir = request.dir ? Json(*request.dir) : Json(nullptr);
        auto answer = call_command(app, shell, "render",
                                   Json{{"req", {{"text", request.text}, {"dir", dir}, {"remoteImages", request.remote_images}}}});
        EXPECT_TRUE(answer && answer->ok()) << (answer ? answer->error() : "not dispatched");
        return answer && answer->ok() ? answer->value().get<std::string>() : std::string();
    }
};

TEST_F(OpenedRender, EachRequestAfterAnOpenGetsTheRenderOfItsOwnArguments) {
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

TEST_F(OpenedRender, TheOpenedRenderFollowsTheRemoteImagesSetting) {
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

TEST_F(OpenedRender, AFileThatCannotBeOpenedLeavesRenderAsItIs) {
    auto answer = call_command(app, shell, "open_file", Json{{"path", home / "missing.md"}});
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->ok());
    const RenderRequest request{kText, folder, true};
    EXPECT_EQ(rendered(request), render_job(request));
}

}  // namespace
}  // namespace scriptory
