/*
 * Drives the document commands by name with JSON arguments, as a caller would, against real files.
 * A command's effects are looked for in several places: its answer, the bytes on disk, the watched
 * path held in App and the recent list in the settings file. The settings live in a temporary
 * folder through XDG_CONFIG_HOME, so the user's own are not touched. Some tests change the working
 * directory, which is shared by the whole process, so tests that use relative paths set it first.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "commands/app_dirs.hpp"
#include "commands/settings_store.hpp"
#include "support/call_command.hpp"
#include "support/fake_shell.hpp"
#include "support/temp_dir.hpp"

namespace scriptory {
namespace {

using testing::read_file_bytes;
using testing::write_file_bytes;

constexpr std::size_t kLimit = 20 * 1048576;

// Declaration order matters: config must exist before config_home takes its path, and the variable
// is set before App is built. Destruction runs the other way, so the variable outlives App.
class DocumentCommandsTest : public ::testing::Test {
protected:
    // An unknown command name throws, so a misspelt name in a test cannot pass for an error
    // answered by the command.
    Answer call(const std::string& name, Json args) {
        auto answer = testing::call_command(app, shell, name, std::move(args));
        if (!answer) throw std::runtime_error("not dispatched: " + name);
        return *answer;
    }
    Answer save(const std::string& path, const std::string& text, Json eol = "lf", bool bom = false) {
        return call("save_file", Json{{"path", path}, {"text", text}, {"eol", eol}, {"bom", bom}});
    }
    // Loads the settings from disk on every call, so it sees what was really stored and not a copy
    // in memory.
    std::vector<std::string> recent() { return load_settings(settings_path().value()).recent; }
    // Copies the path out while holding the mutex that guards the watcher; nullopt means that
    // nothing is watched.
    std::optional<std::string> watched() {
        std::lock_guard lock(app.watcher_mutex);
        if (!app.watcher) return std::nullopt;
        return app.watcher->path;
    }

    testing::TempDir dir;
    testing::TempDir config;
    testing::ScopedEnv config_home{"XDG_CONFIG_HOME", config.path()};
    App app;
    testing::FakeShell shell;
};

// Returns the keys in the order the record holds them. The tests compare that order as well, so
// reordering the fields of an answer fails them.
std::vector<std::string> keys_of(const Json& record) {
    std::vector<std::string> keys;
    for (auto it = record.begin(); it != record.end(); ++it) keys.push_back(it.key());
    return keys;
}

TEST_F(DocumentCommandsTest, OpenAnswersTheRecordAndWatchesTheFile) {
    // The file has a byte order mark and CRLF breaks; the answered text has neither, and both are
    // reported as `bom` and `eol` so that a save can restore them.
    write_file_bytes(dir / "a.md", "\xEF\xBB\xBF# Заголовок\r\nтекст\r\n");
    Answer answer = call("open_file", {{"path", dir / "a.md"}});
    ASSERT_TRUE(answer.ok()) << answer.error();
    const Json& data = answer.value();
    EXPECT_EQ(keys_of(data), (std::vector<std::string>{"path", "name", "dir", "text", "eol", "mixed", "bom", "hash"}));
    EXPECT_EQ(data["path"], dir / "a.md");
    EXPECT_EQ(data["name"], "a.md");
    EXPECT_EQ(data["dir"], dir.path());
    EXPECT_EQ(data["text"], "# Заголовок\nтекст\n");
    EXPECT_EQ(data["eol"], "crlf");
    EXPECT_EQ(data["mixed"], false);
    EXPECT_EQ(data["bom"], true);
    EXPECT_EQ(data["hash"].get<std::string>().size(), 16u);
    EXPECT_EQ(watched(), dir / "a.md");
    EXPECT_EQ(recent(), std::vector<std::string>{dir / "a.md"});
}

TEST_F(DocumentCommandsTest, AnEmptyFileOpensAsAnEmptyText) {
    write_file_bytes(dir / "empty.md", "");
    Answer answer = call("read_file", {{"path", dir / "empty.md"}});
    ASSERT_TRUE(answer.ok());
    EXPECT_EQ(answer.value()["text"], "");
    EXPECT_EQ(answer.value()["eol"], "lf");
    EXPECT_EQ(answer.value()["mixed"], false);
    EXPECT_EQ(answer.value()["bom"], false);
    // This is the FNV-1a hash of no bytes at all, the same value that fnv1a_hex("") gives.
    EXPECT_EQ(answer.value()["hash"], "cbf29ce484222325");
    EXPECT_EQ(watched(), std::nullopt) << "read_file never watches";
    EXPECT_TRUE(recent().empty()) << "nor touches the recent list";
}

// 20971520 bytes open and one more is refused. The message still says 20.0 because the extra byte
// vanishes in rounding, and the refused file does not take over the watch.
TEST_F(DocumentCommandsTest, TheLimitIsExactlyTwentyMebibytes) {
    write_file_bytes(dir / "limit.md", std::string(kLimit, 'a'));
    write_file_bytes(dir / "over.md", std::string(kLimit + 1, 'a'));
    EXPECT_TRUE(call("open_file", {{"path", dir / "limit.md"}}).ok());
    EXPECT_EQ(call("open_file", {{"path", dir / "over.md"}}).error(), "файл слишком большой (20.0 МБ, можно до 20 МБ)");
    EXPECT_EQ(watched(), dir / "limit.md");
}

TEST_F(DocumentCommandsTest, FoldersEmptyPathsAndSpecialFilesAreNotFiles) {
    // The bare name "folder" in the list below is resolved against the working directory.
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    std::filesystem::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo.md").c_str(), 0600), 0);
    for (std::string path : {std::string(""), dir / "folder", std::string("folder"), dir / "fifo.md"}) {
        EXPECT_EQ(call("open_file", {{"path", path}}).error(), "это не файл") << path;
        EXPECT_EQ(call("read_file", {{"path", path}}).error(), "это не файл") << path;
        EXPECT_EQ(save(path, "x").error(), "это не файл") << path;
    }
    EXPECT_EQ(watched(), std::nullopt);
}

// The watch and the recent list may change only after success. The three failures cover a missing
// file, a read-only file and a missing folder, and a.md stays current through all of them.
TEST_F(DocumentCommandsTest, AFailedOpenOrSaveKeepsTheWatch) {
    write_file_bytes(dir / "a.md", "a");
    write_file_bytes(dir / "ro.md", "keep");
    ASSERT_EQ(::chmod((dir / "ro.md").c_str(), 0444), 0);
    ASSERT_TRUE(call("open_file", {{"path", dir / "a.md"}}).ok());
    EXPECT_EQ(call("open_file", {{"path", dir / "missing.md"}}).error(), "файл не найден");
    EXPECT_EQ(save(dir / "ro.md", "lost").error(), "нет прав на запись (файл или папка только для чтения)");
    EXPECT_EQ(save(dir / "missing/x.md", "lost").error(), "файл не найден");
    EXPECT_EQ(read_file_bytes(dir / "ro.md"), "keep");
    EXPECT_EQ(watched(), dir / "a.md");
    EXPECT_EQ(recent(), std::vector<std::string>{dir / "a.md"});
}

// A relative path is put after the working directory as plain text without tidying: "./notes.md"
// keeps its "./", and its folder is answered with the "/." at the end.
TEST_F(DocumentCommandsTest, RelativePathsAreAnsweredJoined) {
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    Answer saved = save("./notes.md", "x\n");
    ASSERT_TRUE(saved.ok()) << saved.error();
    EXPECT_EQ(saved.value()["path"], dir / "./notes.md");
    EXPECT_EQ(saved.value()["dir"], dir / ".");
    EXPECT_EQ(saved.value()["name"], "notes.md");
    EXPECT_EQ(watched(), dir / "./notes.md");
    EXPECT_EQ(recent(), std::vector<std::string>{dir / "./notes.md"});
    Answer read = call("read_file", {{"path", "notes.md"}});
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value()["path"], dir / "notes.md");
}

TEST_F(DocumentCommandsTest, CrlfAndMarkRoundTripKeepsTheHash) {
    Answer saved = save(dir / "r.md", "один\nдва\n", "crlf", true);
    ASSERT_TRUE(saved.ok()) << saved.error();
    EXPECT_EQ(keys_of(saved.value()), (std::vector<std::string>{"path", "name", "dir", "hash"}));
    EXPECT_EQ(read_file_bytes(dir / "r.md"), "\xEF\xBB\xBFодин\r\nдва\r\n");
    Answer read = call("read_file", {{"path", dir / "r.md"}});
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value()["text"], "один\nдва\n");
    EXPECT_EQ(read.value()["eol"], "crlf");
    EXPECT_EQ(read.value()["bom"], true);
    EXPECT_EQ(read.value()["mixed"], false);
    // The hashes agree although the file has a mark and CRLF, because they cover the text with LF
    // breaks and no mark. A caller can thus compare the hash from a save with that of a later
    // read.
    EXPECT_EQ(read.value()["hash"], saved.value()["hash"]);
}

// The text itself starts with U+FEFF and is saved without a mark, yet the bytes on disk are the
// same as with one. Reading takes them for the mark, so the text comes back shorter and its hash
// differs from the saved one.
TEST_F(DocumentCommandsTest, ALeadingByteOrderMarkCharacterReadsBackAsAMark) {
    Answer saved = save(dir / "f.md", "\xEF\xBB\xBFtext", "lf", false);
    ASSERT_TRUE(saved.ok());
    Answer read = call("read_file", {{"path", dir / "f.md"}});
    EXPECT_EQ(read.value()["bom"], true);
    EXPECT_EQ(read.value()["text"], "text");
    EXPECT_NE(read.value()["hash"], saved.value()["hash"]);
}

TEST_F(DocumentCommandsTest, EolAcceptsItsTwoNamesOnly) {
    // A name may also be given as an object with that single key and null. The same form with a
    // value, as in {"lf": 1}, is refused, and so is another letter case.
    EXPECT_TRUE(save(dir / "o.md", "a\n", Json{{"crlf", nullptr}}).ok());
    EXPECT_EQ(read_file_bytes(dir / "o.md"), "a\r\n");
    for (Json eol : {Json("CRLF"), Json(1), Json{{"lf", 1}}}) {
        Answer answer = save(dir / "bad.md", "a", eol);
        EXPECT_FALSE(answer.ok());
        EXPECT_NE(answer.error().find("eol"), std::string::npos) << answer.error();
    }
    EXPECT_NE(save(dir / "bad.md", "a", "CRLF").error().find("«CRLF»"), std::string::npos);
    // The bad argument is refused before anything is written.
    EXPECT_FALSE(testing::file_exists(dir / "bad.md"));
}

TEST_F(DocumentCommandsTest, PathsThatAreNotUtf8AreRefused) {
    // The bytes FF and FE never occur in UTF-8. The names passed below are plain ASCII, so the
    // refusal can only come from the full path after joining it to the working directory.
    std::string odd = dir / "\xFF\xFE";
    std::filesystem::create_directory(odd);
    write_file_bytes(odd + "/a.md", "x");
    ASSERT_EQ(::chdir(odd.c_str()), 0);
    const std::string refused = "путь к файлу не в кодировке UTF-8 — работать с таким файлом нельзя";
    EXPECT_EQ(call("open_file", {{"path", "a.md"}}).error(), refused);
    EXPECT_EQ(save("b.md", "x").error(), refused);
    EXPECT_FALSE(testing::file_exists(odd + "/b.md"));
    EXPECT_EQ(watched(), std::nullopt);
}

}  // namespace
}  // namespace scriptory
