// The render command through the real dispatcher: both forms of its argument, the argument
// errors, and the image mode it renders with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/app.hpp"
#include "support/call_command.hpp"
#include "support/fake_shell.hpp"

namespace scriptory {
namespace {

using testing::call_command;

// GoogleTest builds a new fixture for each test, so no test sees the App or shell state of
// another.
class RenderCommand : public ::testing::Test {
protected:
    App app;
    testing::FakeShell shell;

    Answer render(Json req) {
        // The request goes under the key "req", as the dispatcher gets it. An empty result means
        // that no command took the name, and throwing ends the test before the optional is
        // dereferenced.
        auto answer = call_command(app, shell, "render", Json{{"req", std::move(req)}});
        if (!answer) throw std::runtime_error("render is not dispatched");
        return *answer;
    }
    std::string html(Json req) {
        Answer answer = render(std::move(req));
        // An ASSERT cannot be used in a function that returns a value, so a failure is recorded
        // here and the empty string lets the caller go on.
        EXPECT_TRUE(answer.ok()) << answer.error();
        return answer.ok() ? answer.value().get<std::string>() : std::string();
    }
};

TEST_F(RenderCommand, AnEmptyTextRendersTheEmptyString) {
    Answer answer = render({{"text", ""}, {"dir", nullptr}, {"remoteImages", true}});
    ASSERT_TRUE(answer.ok()) << answer.error();
    // The answer must be a JSON string of length zero, not null.
    EXPECT_EQ(answer.value(), Json(""));
}

TEST_F(RenderCommand, TheArrayFormWithAnEmptyFolderRemovesARelativeSource) {
    // The array form goes by position: text, folder, remoteImages. An empty folder gives the
    // relative path nothing to resolve against, so the image keeps its tag and alt text but has no
    // src.
    std::string out = html(Json::array({"![x](a.png)", "", false}));
    EXPECT_NE(out.find("<p data-sourcepos=\"1:1-1:11\"><img "), std::string::npos) << out;
    EXPECT_NE(out.find("alt=\"x\""), std::string::npos) << out;
    EXPECT_EQ(out.find("src="), std::string::npos) << out;
}

TEST_F(RenderCommand, ResolvesLocalImagesAgainstTheFolderAsMdfileUrls) {
    // The same request in both forms must give the same URL. The angle brackets let the Markdown
    // destination contain a space, which comes out as %20.
    for (const Json& req : {Json{{"text", "![x](<my pic.png>)"}, {"dir", "/home/u/docs"}, {"remoteImages", false}},
                            Json::array({"![x](<my pic.png>)", "/home/u/docs", false})}) {
        std::string out = html(req);
        EXPECT_NE(out.find("src=\"mdfile://localhost/home/u/docs/my%20pic.png\""), std::string::npos) << out;
    }
}

TEST_F(RenderCommand, AMissingFolderWorksAsNullAndOtherKeysAreIgnored) {
    Json without_dir = {{"text", "![x](a.png) ![y](/p/b.png)"}, {"remoteImages", true}, {"extra", 1}};
    Json null_dir = {{"text", "![x](a.png) ![y](/p/b.png)"}, {"dir", nullptr}, {"remoteImages", true}};
    std::string out = html(without_dir);
    EXPECT_EQ(out, html(null_dir));
    // An absolute path needs no folder, so it resolves even when dir is missing.
    EXPECT_NE(out.find("src=\"mdfile://localhost/p/b.png\""), std::string::npos) << out;
}

TEST_F(RenderCommand, RemoteImagesFollowTheRequest) {
    const std::string text = "![r](https://example.org/r.png)";
    EXPECT_NE(html({{"text", text}, {"remoteImages", true}}).find("src=\"https://example.org/r.png\""),
              std::string::npos);
    EXPECT_EQ(html({{"text", text}, {"remoteImages", false}}).find("src="), std::string::npos);
}

TEST_F(RenderCommand, AnythingElseFailsWithTheArgumentErrorNamingTheProblem) {
    struct Case {
        Json args;
        // A fragment to be found in the error, not the whole message.
        std::string names;
    };
    // These are the complete arguments, not just the request, so that the first case can leave out
    // "req" itself. A missing dir is accepted, which is why the request with just a text is
    // reported for remoteImages.
    const std::vector<Case> cases = {
        {Json::object(), "не задан"},
        {{{"req", "text"}}, "ожидалась запись или список, получено: строка"},
        {{{"req", {{"text", "a"}}}}, "нет поля remoteImages"},
        {{{"req", {{"remoteImages", true}}}}, "нет поля text"},
        {{{"req", {{"text", 1}, {"remoteImages", true}}}}, "поле text: ожидалась строка, получено: число"},
        {{{"req", {{"text", "a"}, {"dir", false}, {"remoteImages", true}}}}, "поле dir: ожидалась строка или null"},
        {{{"req", {{"text", "a"}, {"remoteImages", "yes"}}}}, "поле remoteImages: ожидалось логическое значение"},
        {{{"req", Json::array({"a", nullptr})}}, "ожидался список из 3 элементов, получено элементов: 2"},
        {{{"req", Json::array({"a", nullptr, true, 1})}}, "получено элементов: 4"},
        {{{"req", Json::array({nullptr, nullptr, true})}}, "поле text: ожидалась строка, получено: null"},
        {{{"req", Json::array({"a", nullptr, nullptr})}}, "поле remoteImages"},
    };
    for (const auto& c : cases) {
        auto answer = call_command(app, shell, "render", c.args);
        // The command must be found and then fail: bad arguments give an answer holding an error,
        // not an empty optional. Each error names the argument and the command as well as the
        // particular problem.
        ASSERT_TRUE(answer);
        EXPECT_FALSE(answer->ok()) << c.args.dump();
        EXPECT_NE(answer->error().find("«req» команды render"), std::string::npos) << answer->error();
        EXPECT_NE(answer->error().find(c.names), std::string::npos) << answer->error();
    }
}

}  // namespace
}  // namespace scriptory
