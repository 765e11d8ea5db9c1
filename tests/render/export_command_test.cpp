// export_html through the real dispatcher, on the real file system: the written page byte for
// byte, embedded and untouched image sources, and the write errors.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "commands/app.hpp"
#include "render/render_commands.hpp"
#include "render/support/unprivileged.hpp"
#include "support/call_command.hpp"
#include "support/fake_shell.hpp"
#include "support/temp_dir.hpp"

namespace scriptory {
namespace {

using testing::call_command;
using testing::read_file_bytes;
using testing::write_file_bytes;

// Read from the source tree at run time, so the expected page follows edits to the stylesheet
// without touching the tests.
std::string markdown_css() {
    return read_file_bytes(std::string(SCRIPTORY_SOURCE_DIR) + "/ui/markdown.css");
}

// GoogleTest builds a new fixture object for each test, so no test sees the files or app state
// another one left behind.
class ExportCommand : public ::testing::Test {
protected:
    App app;
    testing::FakeShell shell;
    testing::TempDir dir;

    Answer export_page(Json args) {
        // An empty result means the dispatcher does not know the command. It throws, so that this
        // cannot be mistaken for an Answer holding an error, which several tests expect.
        auto answer = call_command(app, shell, "export_html", std::move(args));
        if (!answer) throw std::runtime_error("export_html is not dispatched");
        return *answer;
    }
    // Exports `text` with the document folder `dir` and answers the written page.
    std::string exported(const std::string& text) {
        Answer answer = export_page({{"path", dir / "out.html"}, {"text", text}, {"title", "t"}, {"dir", dir.path()}});
        // EXPECT rather than ASSERT, because ASSERT macros return without a value and do not
        // compile in a function that returns a string.
        EXPECT_TRUE(answer.ok()) << answer.error();
        EXPECT_TRUE(answer.value().is_null());
        return read_file_bytes(dir / "out.html");
    }
};

TEST_F(ExportCommand, WritesTheWholePageByteForByte) {
    // "dir" is left out entirely here. The title is made up only of characters that need escaping,
    // and the source range 1:1-1:5 covers the five letters without the line feed.
    Answer answer = export_page({{"path", dir / "page.html"}, {"text", "Hello\n"}, {"title", "<&\">"}});
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_TRUE(answer.value().is_null());
    EXPECT_EQ(read_file_bytes(dir / "page.html"),
              "<!doctype html>\n"
              "<html>\n"
              "<head>\n"
              "<meta charset=\"utf-8\">\n"
              "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
              "<title>&lt;&amp;&quot;&gt;</title>\n"
              "<style>\n" +
                  markdown_css() +
                  "\n"
                  "</style>\n"
                  "</head>\n"
                  "<body class=\"export\">\n"
                  "<article class=\"markdown-body\">\n"
                  "<p data-sourcepos=\"1:1-1:5\">Hello</p>\n"
                  "</article>\n"
                  "</body>\n"
                  "</html>\n");
}

TEST_F(ExportCommand, AnEmptyTextLeavesAnEmptyArticle) {
    std::string page = exported("");
    EXPECT_TRUE(page.ends_with("<article class=\"markdown-body\">\n</article>\n</body>\n</html>\n")) << page;
}

TEST_F(ExportCommand, EmbedsLocalImagesUpToTenMebibytesAndLeavesTheRestAsWritten) {
    const std::uint64_t limit = 10 * 1024 * 1024;
    std::string png = "\x89PNG\r\n\x1a\n";
    write_file_bytes(dir / "limit.png", png);
    // resize_file fills the added length with zero bytes. One file is exactly 10,485,760 bytes and
    // the other one byte longer, so together they pin the limit as inclusive.
    std::filesystem::resize_file(dir / "limit.png", limit);
    write_file_bytes(dir / "over.png", png);
    std::filesystem::resize_file(dir / "over.png", limit + 1);
    write_file_bytes(dir / "notes.txt", "text");

    std::string page = exported(
        "![a](limit.png)\n![b](over.png)\n![c](missing.png)\n![d](notes.txt)\n"
        "![e](https://example.org/e.png)\n![f](//example.org/f.png)\n");

    auto start = page.find("src=\"data:image/png;base64,");
    ASSERT_NE(start, std::string::npos);
    start += std::string("src=\"data:image/png;base64,").size();
    std::string base64 = page.substr(start, page.find('"', start) - start);
    // 10 MiB is 3,495,253 groups of three bytes and one byte more: one padded group at the end.
    EXPECT_EQ(base64.size(), 4 * ((limit + 2) / 3));
    // Eleven base64 characters carry 66 bits: the 64 of the eight-byte PNG signature and two from
    // the zero byte after it. At the other end a single zero byte is left over, which encodes as
    // "AA==".
    EXPECT_TRUE(base64.starts_with("iVBORw0KGgo")) << base64.substr(0, 16);
    EXPECT_TRUE(base64.ends_with("AA==")) << base64.substr(base64.size() - 8);

    // One byte too long, absent, not an image, remote, and remote without a scheme. The closing
    // quote in the search makes it match the whole source, not just its beginning.
    for (std::string kept : {"over.png", "missing.png", "notes.txt", "https://example.org/e.png",
                             "//example.org/f.png"})
        EXPECT_NE(page.find("src=\"" + kept + "\""), std::string::npos) << kept;
}

TEST_F(ExportCommand, AnEmptyFolderCountsAsNone) {
    // The image lies beside the written page, and its source is still expected unchanged: the
    // output folder does not step in for an empty "dir".
    write_file_bytes(dir / "a.png", "png");
    ASSERT_TRUE(export_page({{"path", dir / "e.html"}, {"text", "![a](a.png)"}, {"title", ""}, {"dir", ""}}).ok());
    EXPECT_NE(read_file_bytes(dir / "e.html").find("src=\"a.png\""), std::string::npos);
}

TEST_F(ExportCommand, ArgumentsAreRequiredWithTheirTypes) {
    // Never exported as it stands: each case below copies it and spoils one argument, so the error
    // can only come from that one.
    const Json base = {{"path", dir / "x.html"}, {"text", ""}, {"title", ""}, {"dir", nullptr}};
    for (const char* key : {"path", "text", "title"}) {
        Json missing = base;
        missing.erase(key);
        Answer answer = export_page(missing);
        EXPECT_FALSE(answer.ok());
        // Only the quoted key and the command name are matched, for example «path» команды
        // export_html, which leaves the rest of the message free to change.
        EXPECT_NE(answer.error().find(std::string("«") + key + "» команды export_html"), std::string::npos)
            << answer.error();
    }
    Json wrong_dir = base;
    wrong_dir["dir"] = 3;
    EXPECT_FALSE(export_page(wrong_dir).ok());
    // The path was valid in the last call and in two of the three before it, so this shows that
    // arguments are checked before anything is written.
    EXPECT_FALSE(testing::file_exists(dir / "x.html"));
}

TEST_F(ExportCommand, AReadOnlyFolderAnswersTheNoWritePermissionText) {
    std::filesystem::create_directory(dir / "locked");
    // The other user has to pass through the outer folder to reach the locked one. Otherwise the
    // refusal could come from the wrong folder.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    chmod((dir / "locked").c_str(), 0555);
    const std::string target = dir / "locked/page.html";
    // The export runs as an unprivileged user; the child answers 0 when the text is the one
    // the page shows for every write into a read-only place.
    int answer = testing::run_as_unprivileged_user([&] {
        // Calls the job directly instead of going through the dispatcher. The result comes back as
        // a number, because an expectation that failed in a child process would not be recorded in
        // this one.
        auto written = export_job(target, "# a\n", "t", std::nullopt);
        return !written && written.error().text() == "нет прав на запись (файл или папка только для чтения)" ? 0 : 1;
    });
    EXPECT_EQ(answer, 0);
    EXPECT_FALSE(testing::file_exists(target));
}

TEST_F(ExportCommand, AMissingFolderAnswersItsFileErrorText) {
    // Neither "no" nor "such" exists, so the export must report the failure rather than create the
    // parent folders.
    Answer answer = export_page({{"path", dir / "no/such/page.html"}, {"text", "a"}, {"title", "t"}});
    EXPECT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), "файл не найден");
}

}  // namespace
}  // namespace scriptory
