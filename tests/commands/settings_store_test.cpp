// settings.json on a real disk: reading with defaults for anything broken, the commands that
// write it and the recent list kept by opens and saves.
#include "commands/settings_store.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "commands/app.hpp"
#include "commands/app_dirs.hpp"
#include "commands/command_args.hpp"
#include "commands/settings_commands.hpp"
#include "support/fake_shell.hpp"
#include "support/temp_dir.hpp"

namespace scriptory {
namespace {

using testing::file_exists;
using testing::read_file_bytes;
using testing::write_file_bytes;

// Runs the settings commands and remember_recent against a settings.json in a temporary folder,
// then checks the file's bytes or what load_settings makes of them. XDG_CONFIG_HOME points into
// that folder, which is how code that gets no path, such as remember_recent, arrives at the file
// that file() names. Tests seed raw bytes with store(), call a command through run() and read back
// with stored(). Since stored() hides a missing or broken file behind the defaults, tests about
// the writing itself compare bytes.
class SettingsStoreTest : public ::testing::Test {
protected:
    // Declared first because the next member's initialiser reads it; being destroyed last, the
    // folder also outlives the other members.
    testing::TempDir home;
    testing::ScopedEnv xdg{"XDG_CONFIG_HOME", home / "config"};
    App app;
    testing::FakeShell shell;
    CommandContext ctx{app, shell, {}};

    std::string file() const { return home / (std::string("config/") + kAppId + "/settings.json"); }
    // Writes the bytes as they are, so malformed text reaches the reader unchanged. The folder is
    // made here because no command may have run yet to create it.
    void store(const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(file()).parent_path());
        write_file_bytes(file(), bytes);
    }
    // Calls the command function directly. A failed write comes back as an Answer, while arguments
    // that cannot be read leave as an ArgumentError, so tests check the two differently.
    Answer run(Answer (*body)(CommandContext&, const Args&), const char* name, const Json& args) {
        return body(ctx, Args(name, args));
    }
    Settings stored() { return load_settings(file()); }
};

TEST_F(SettingsStoreTest, MissingOrBrokenFilesGiveTheDefaultsAndStayUntouched) {
    EXPECT_EQ(stored(), default_settings());
    // Where a text holds a good dark theme beside one fault, the defaults must still come back:
    // one bad value discards the whole record. 1e1 is ten but not written as a plain integer,
    // 4294967296 is 2^32, one more than 32 unsigned bits hold, and ten array elements are one more
    // than the record's nine fields.
    for (const char* bytes : {"", "null", "7", "\"x\"", "\xEF\xBB\xBF{\"theme\": \"dark\"}",
                              "{\"theme\": \"dark\", // c\n}", "{\"theme\": \"dark\",}",
                              "{\"theme\": \"dark\", \"mode\": \"edit\", \"mode\": \"edit\"}",
                              "{\"theme\": \"dark\", \"fontSize\": -1}", "{\"theme\": \"dark\", \"fontSize\": 15.5}",
                              "{\"theme\": \"dark\", \"fontSize\": 1e1}",
                              "{\"theme\": \"dark\", \"fontSize\": 4294967296}", "{} {}",
                              "[1,2,3,4,5,6,7,8,9,10]", "{\"recent\": [\"a\" \"b\"]}"}) {
        store(bytes);
        EXPECT_EQ(stored(), default_settings()) << bytes;
        EXPECT_EQ(read_file_bytes(file()), bytes);
    }
    std::filesystem::remove(file());
    std::filesystem::create_directory(file());  // a folder where the file should be
    EXPECT_EQ(stored(), default_settings());
}

TEST_F(SettingsStoreTest, ValuesReadFromTheFileAreNormalised) {
    struct Case { const char* bytes; void (*expected)(Settings&); };
    // Values of the right type but outside their range are mended one by one instead of costing
    // the record: size 100 becomes 26 and split 1 becomes 0.8, while DARK matches no theme and
    // falls back to the default. An unknown key may even appear twice.
    const Case cases[] = {
        {"{\"fontSize\": 100}", [](Settings& s) { s.font_size = 26; }},
        {"{\"split\": 1}", [](Settings& s) { s.split = 0.8; }},
        {"{\"theme\": \"DARK\"}", [](Settings&) {}},
        {"[\"dark\", \"edit\"]", [](Settings& s) { s.theme = "dark"; s.mode = "edit"; }},
        {"{\"recent\": [\"a\", \"\", \"a\", \"b\"]}", [](Settings& s) { s.recent = {"a", "b"}; }},
        {"{\"theme\": \"dark\", \"x\": {\"y\": [1, {}]}, \"x\": 1}   \n",
         [](Settings& s) { s.theme = "dark"; }},
    };
    for (const Case& c : cases) {
        store(c.bytes);
        Settings expected = default_settings();
        c.expected(expected);
        EXPECT_EQ(stored(), expected) << c.bytes;
    }
}

TEST_F(SettingsStoreTest, ForgetRecentOnAMissingFileWritesTheDefaults) {
    EXPECT_TRUE(run(forget_recent, "forget_recent", {{"path", "/a.md"}}).ok());
    EXPECT_EQ(read_file_bytes(file()), settings_file_text(default_settings()));
    // The folders made for it are private to the user.
    EXPECT_EQ(std::filesystem::status(home / (std::string("config/") + kAppId)).permissions(),
              std::filesystem::perms::owner_all);
}

TEST_F(SettingsStoreTest, ForgetRecentRemovesOnlyByteEqualPathsAndAlwaysRewrites) {
    // The first two paths differ in case alone, and the third holds a single backslash once C++
    // and JSON have each undone their escaping.
    store("{\"recent\": [\"/d/A.md\", \"/d/a.md\", \"/d\\\\b.md\"], \"unknown\": 1}");
    EXPECT_TRUE(run(forget_recent, "forget_recent", {{"path", "/d/a.md"}}).ok());
    EXPECT_EQ(stored().recent, (std::vector<std::string>{"/d/A.md", "/d\\b.md"}));

    // A slash does not match the stored backslash, so nothing is removed and the command still
    // succeeds.
    EXPECT_TRUE(run(forget_recent, "forget_recent", {{"path", "/d/b.md"}}).ok());
    EXPECT_EQ(stored().recent, (std::vector<std::string>{"/d/A.md", "/d\\b.md"}));
    Settings expected = default_settings();
    expected.recent = {"/d/A.md", "/d\\b.md"};
    EXPECT_EQ(read_file_bytes(file()), settings_file_text(expected));  // the unknown key is gone

    EXPECT_THROW(run(forget_recent, "forget_recent", {{"path", 1}}), ArgumentError);
}

TEST_F(SettingsStoreTest, SaveSettingsWritesThePagesRecordNormalised) {
    // This path must be gone afterwards: the page's record replaces the stored one and is not
    // merged with it.
    store("{\"recent\": [\"/old.md\"]}");
    Json record = {{"theme", "x"}, {"mode", "Split"}, {"split", 2}, {"fontSize", 20u},
                   {"recent", {"/a.md", "", "/a.md", "/b.md"}}};
    EXPECT_TRUE(run(save_settings, "save_settings", {{"settings", record}}).ok());
    Settings expected = default_settings();
    expected.split = 0.8;
    expected.font_size = 20;
    expected.recent = {"/a.md", "/b.md"};
    EXPECT_EQ(read_file_bytes(file()), settings_file_text(expected));

    EXPECT_TRUE(run(save_settings, "save_settings", {{"settings", {"light", "preview", false}}}).ok());
    // Fields the short list leaves out come from the defaults, not from the save before it: split
    // is 0.5 again, not 0.8.
    expected = default_settings();
    expected.theme = "light";
    expected.mode = "preview";
    expected.sidebar = false;
    EXPECT_EQ(stored(), expected);
}

TEST_F(SettingsStoreTest, SaveSettingsRefusesARecordItCannotReadAndWritesNothing) {
    for (Json record : {Json{{"fontSize", 15.5}}, Json{{"sidebar", nullptr}}, Json("dark"),
                        Json{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}) {
        try {
            run(save_settings, "save_settings", {{"settings", record}});
            ADD_FAILURE() << "accepted " << record.dump();
        } catch (const ArgumentError& error) {
            EXPECT_NE(std::string(error.what()).find("struct Settings"), std::string::npos) << error.what();
        }
    }
    EXPECT_THROW(run(save_settings, "save_settings", Json::object()), ArgumentError);
    // No file was stored in this test, so one found here could only come from a refused save.
    EXPECT_FALSE(file_exists(file()));
}

TEST_F(SettingsStoreTest, AFailedWriteAnswersTheFileErrorAndRememberRecentStaysSilent) {
    // A plain file where the configuration folder should be: no folder can be made there.
    write_file_bytes(home / "config", "not a folder");
    Answer answer = run(forget_recent, "forget_recent", {{"path", "/a.md"}});
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), file_error_from_io(ENOTDIR, FileAccess::Write).text());
    // An empty object is a valid record, so this failure comes from the write.
    EXPECT_FALSE(run(save_settings, "save_settings", {{"settings", Json::object()}}).ok());
    remember_recent("/a.md");  // silent
    EXPECT_EQ(read_file_bytes(home / "config"), "not a folder");
}

TEST_F(SettingsStoreTest, RememberRecentCreatesTheFileAndMovesPathsToTheFront) {
    remember_recent("/home/u/Заметки.md");
    Settings expected = default_settings();
    expected.recent = {"/home/u/Заметки.md"};
    EXPECT_EQ(read_file_bytes(file()), settings_file_text(expected));

    remember_recent("/b.md");
    remember_recent("/home/u/Заметки.md");
    // The second call put /b.md in front; the third moves the known path back to the front instead
    // of listing it twice.
    EXPECT_EQ(stored().recent, (std::vector<std::string>{"/home/u/Заметки.md", "/b.md"}));
}

TEST_F(SettingsStoreTest, RememberRecentKeepsTheOtherSettings) {
    store("{\"theme\": \"dark\", \"fontSize\": 20, \"recent\": [\"/a.md\"]}");
    remember_recent("/b.md");
    Settings expected = default_settings();
    expected.theme = "dark";
    expected.font_size = 20;
    expected.recent = {"/b.md", "/a.md"};
    EXPECT_EQ(stored(), expected);
}

TEST_F(SettingsStoreTest, ConcurrentWritersLoseNoRecentEntry) {
    // Opens finishing together each add their path; none may overwrite another's change.
    for (int round = 0; round < 20; ++round) {
        // Without this, later rounds would find the eight paths already listed and pass whatever
        // the writers did.
        std::filesystem::remove(file());
        std::vector<std::thread> writers;
        // Eight stays below the list's limit of twelve, so a missing entry means a lost change and
        // not one pushed out. Each thread copies i, which may have moved on by the time it runs.
        for (int i = 0; i < 8; ++i)
            writers.emplace_back([i] { remember_recent("/doc" + std::to_string(i) + ".md"); });
        for (auto& writer : writers) writer.join();
        EXPECT_EQ(stored().recent.size(), 8u) << "round " << round;
    }
}

}  // namespace
}  // namespace scriptory
