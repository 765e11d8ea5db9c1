// The settings record: reading its JSON forms strictly, normalising and the exact file form.
#include "commands/settings.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace scriptory {
namespace {

// Checks the settings record in memory, with no disk involved. Text goes through
// settings_from_text, which is strict about syntax and types but leaves out-of-range values alone;
// normalize_settings brings each value into its allowed set, and settings_file_text or
// settings_to_json writes the record out. Because reading and normalising are separate steps, DARK
// or 4294967295 is accepted in one test and replaced in another. Expected records are mostly built
// from default_settings() by changing the fields that matter.
Settings with(void (*change)(Settings&)) {
    Settings s = default_settings();
    change(s);
    return s;
}

// The exact bytes of a default file, with two spaces of indentation and the empty list kept on one
// line. Key names, their order and the layout are all held fixed by the comparison.
const std::string kDefaultsFile =
    "{\n"
    "  \"theme\": \"auto\",\n"
    "  \"mode\": \"split\",\n"
    "  \"sidebar\": true,\n"
    "  \"sidebarTab\": \"outline\",\n"
    "  \"split\": 0.5,\n"
    "  \"fontSize\": 15,\n"
    "  \"remoteImages\": true,\n"
    "  \"syncScroll\": true,\n"
    "  \"recent\": []\n"
    "}";

// Nine keys and two braces make the eleven lines, and nothing follows the last brace.
TEST(SettingsFileText, DefaultsAreElevenLinesWithoutFinalLineBreak) {
    EXPECT_EQ(settings_file_text(default_settings()), kDefaultsFile);
}

TEST(SettingsFileText, RecentPathsAreEscapedAndKeepTheirUtf8) {
    Settings s = default_settings();
    s.theme = "dark";
    s.sidebar = false;
    s.font_size = 26;
    // Control characters below 0x20 must be escaped in JSON, by a short form where one exists,
    // while 0x7f is written as it is. The slash after \x7f also ends the C++ escape, which would
    // swallow a following hex digit.
    s.recent = {"/home/u/Заметки/план.md", "/tmp/a \"b\"\\c.md", "/x/\t\b\f\n\r\x01\x1f\x7f/é.md"};
    EXPECT_EQ(settings_file_text(s),
              "{\n"
              "  \"theme\": \"dark\",\n"
              "  \"mode\": \"split\",\n"
              "  \"sidebar\": false,\n"
              "  \"sidebarTab\": \"outline\",\n"
              "  \"split\": 0.5,\n"
              "  \"fontSize\": 26,\n"
              "  \"remoteImages\": true,\n"
              "  \"syncScroll\": true,\n"
              "  \"recent\": [\n"
              "    \"/home/u/Заметки/план.md\",\n"
              "    \"/tmp/a \\\"b\\\"\\\\c.md\",\n"
              "    \"/x/\\t\\b\\f\\n\\r\\u0001\\u001f\x7f/é.md\"\n"
              "  ]\n"
              "}");
}

TEST(SettingsFileText, SplitIsTheShortestRoundTripNumberWithAPoint) {
    struct Case { double split; const char* written; };
    // 0.1 + 0.2 needs seventeen digits to come back as the same double, and 1.0 keeps its .0. The
    // writer does not clamp, so values outside the allowed 0.2 to 0.8 are written as given.
    for (Case c : {Case{0.5, "0.5"}, Case{0.35, "0.35"}, Case{0.2, "0.2"}, Case{0.8, "0.8"},
                   Case{0.1 + 0.2, "0.30000000000000004"}, Case{1.0 / 3.0, "0.3333333333333333"},
                   Case{1.0, "1.0"}}) {
        Settings s = default_settings();
        s.split = c.split;
        std::string text = settings_file_text(s);
        // The line break in front and the comma behind make the match cover the whole number: a
        // longer one such as 0.350 would not pass for 0.35.
        EXPECT_NE(text.find(std::string("\n  \"split\": ") + c.written + ",\n"), std::string::npos)
            << c.written << "\n" << text;
        // What is written reads back as the very same number.
        auto back = settings_from_text(text);
        ASSERT_TRUE(back.ok()) << text;
        EXPECT_EQ(back.value().split, c.split);
    }
}

TEST(SettingsFromText, InvalidTextsGiveNoRecord) {
    // The font size must be written as a plain non-negative integer: 15.0, 1e1 and -0 are whole
    // numbers and still refused, and 4294967296 is 2^32, one past 32 unsigned bits. 1e400 is
    // beyond the largest double, about 1.8e308.
    for (const char* text : {
             "\xEF\xBB\xBF{}",                        // byte-order mark
             "{\"theme\": \"dark\" /* c */}",         // comment
             "{\"theme\": \"dark\",}",                // trailing comma
             "[\"dark\",]",                           // trailing comma in the array form
             "null", "12", "\"dark\"", "true",        // bare values
             "", "   \n",                             // empty
             "{\"mode\": \"edit\", \"mode\": \"preview\"}",  // known key twice
             "{\"theme\": \"dark\"} x",               // text after the value
             "{\"fontSize\": -1}", "{\"fontSize\": 15.5}", "{\"fontSize\": 1e1}",
             "{\"fontSize\": 4294967296}", "{\"fontSize\": -0}", "{\"fontSize\": 15.0}",
             "{\"fontSize\": null}", "{\"theme\": 1}", "{\"sidebar\": 0}", "{\"split\": \"0.5\"}",
             "{\"split\": 1e400}", "{\"recent\": [\"a\", 1]}", "{\"recent\": \"a\"}",
             "[1,2,3,4,5,6,7,8,9,10]",                // longer than the record
             "[\"dark\", 1]",                         // array element of the wrong type
         }) {
        EXPECT_FALSE(settings_from_text(text).ok()) << text;
    }
}

TEST(SettingsFromText, ValidTextsAreTakenAsGiven) {
    struct Case { const char* text; Settings expected; };
    // DARK, a size of 4294967295 and a split of 1 come through untouched, since limits are not the
    // reader's task. The array form fills fields by position and leaves the rest at their
    // defaults. An unknown key may repeat, unlike a known one, and what it holds is ignored.
    const Case cases[] = {
        {"{}", default_settings()},
        {"  {\"theme\": \"DARK\"}\r\n\t ", with([](Settings& s) { s.theme = "DARK"; })},
        {"{\"theme\": \"dark\", \"extra\": {\"a\": [1, {\"b\": null}]}, \"extra\": 2}",
         with([](Settings& s) { s.theme = "dark"; })},
        {"{\"extra\": {\"mode\": 1, \"mode\": 2}}", default_settings()},  // nested keys may repeat
        {"[\"dark\", \"edit\"]", with([](Settings& s) { s.theme = "dark"; s.mode = "edit"; })},
        {"[]", default_settings()},
        {"{\"fontSize\": 4294967295, \"split\": 1}",
         with([](Settings& s) { s.font_size = 4294967295u; s.split = 1.0; })},
        {"[\"light\", \"preview\", false, \"files\", 0.25, 12, false, false, [\"/a\", \"\"]]",
         with([](Settings& s) {
             // All nine positions are filled, each with something other than its default, so a
             // skipped field would show.
             s.theme = "light"; s.mode = "preview"; s.sidebar = false; s.sidebar_tab = "files";
             s.split = 0.25; s.font_size = 12; s.remote_images = false; s.sync_scroll = false;
             s.recent = {"/a", ""};
         })},
    };
    for (const Case& c : cases) {
        auto read = settings_from_text(c.text);
        ASSERT_TRUE(read.ok()) << c.text << ": " << read.error();
        EXPECT_EQ(read.value(), c.expected) << c.text;
    }
}

TEST(SettingsFromJson, AnArgumentErrorNamesTheRecordAndTheKey) {
    auto read = settings_from_json(Json{{"fontSize", "big"}});
    ASSERT_FALSE(read.ok());
    EXPECT_NE(read.error().find("struct Settings"), std::string::npos) << read.error();
    // The key is named as it stands in the JSON, not as the field font_size.
    EXPECT_NE(read.error().find("fontSize"), std::string::npos) << read.error();
    EXPECT_FALSE(settings_from_json(Json("dark")).ok());
}

TEST(NormalizeSettings, BringsEveryValueIntoItsAllowedSet) {
    struct Case { Settings given; Settings expected; };
    // Finite numbers are clamped, so a split of 5 becomes 0.8 and 0 becomes 0.2, and a size of 0
    // becomes 11. NaN and minus infinity take the default 0.5 instead; minus infinity does not end
    // at 0.2. Words are matched by exact case and paths byte for byte, so three spellings of one
    // Windows path stay three entries.
    const Case cases[] = {
        {with([](Settings& s) { s.theme = "DARK"; s.mode = "Split"; s.sidebar_tab = "x"; }),
         default_settings()},
        {with([](Settings& s) { s.theme = "light"; s.mode = "preview"; s.sidebar_tab = "files"; }),
         with([](Settings& s) { s.theme = "light"; s.mode = "preview"; s.sidebar_tab = "files"; })},
        {with([](Settings& s) { s.split = 5; }), with([](Settings& s) { s.split = 0.8; })},
        {with([](Settings& s) { s.split = 1; }), with([](Settings& s) { s.split = 0.8; })},
        {with([](Settings& s) { s.split = 0; }), with([](Settings& s) { s.split = 0.2; })},
        {with([](Settings& s) { s.split = 0.35; }), with([](Settings& s) { s.split = 0.35; })},
        {with([](Settings& s) { s.split = std::numeric_limits<double>::quiet_NaN(); }), default_settings()},
        {with([](Settings& s) { s.split = -std::numeric_limits<double>::infinity(); }), default_settings()},
        {with([](Settings& s) { s.font_size = 100; }), with([](Settings& s) { s.font_size = 26; })},
        {with([](Settings& s) { s.font_size = 0; }), with([](Settings& s) { s.font_size = 11; })},
        {with([](Settings& s) { s.font_size = 11; }), with([](Settings& s) { s.font_size = 11; })},
        {with([](Settings& s) { s.font_size = 4294967295u; }), with([](Settings& s) { s.font_size = 26; })},
        {with([](Settings& s) { s.sidebar = false; s.remote_images = false; s.sync_scroll = false; }),
         with([](Settings& s) { s.sidebar = false; s.remote_images = false; s.sync_scroll = false; })},
        {with([](Settings& s) { s.recent = {"a", "", "a", "b"}; }),
         with([](Settings& s) { s.recent = {"a", "b"}; })},
        {with([](Settings& s) { s.recent = {"C:\\a.md", "c:\\a.md", "C:/a.md"}; }),
         with([](Settings& s) { s.recent = {"C:\\a.md", "c:\\a.md", "C:/a.md"}; })},
    };
    for (const Case& c : cases) EXPECT_EQ(normalize_settings(c.given), c.expected) << settings_file_text(c.given);
}

TEST(DedupeRecent, KeepsTheFirstTwelveDistinctNonEmptyPaths) {
    std::vector<std::string> fifteen;
    for (int i = 0; i < 15; ++i) fifteen.push_back("/p" + std::to_string(i));
    std::vector<std::string> twelve(fifteen.begin(), fifteen.begin() + 12);
    EXPECT_EQ(dedupe_recent(fifteen), twelve);

    // Repeats and empty entries do not use up places.
    std::vector<std::string> noisy = {"", "/p0", "/p0"};
    // That makes eighteen entries. Cutting to twelve before removing repeats would leave just /p0
    // to /p8, nine paths.
    noisy.insert(noisy.end(), fifteen.begin(), fifteen.end());
    EXPECT_EQ(dedupe_recent(noisy), twelve);
}

TEST(PushRecent, MovesThePathToTheFrontAndKeepsTwelve) {
    Settings s = default_settings();
    s.recent = {"a", "b", "c", "d"};
    push_recent(s, "c");
    EXPECT_EQ(s.recent, (std::vector<std::string>{"c", "a", "b", "d"}));

    s.recent.clear();
    // A full list of /p0 to /p11: the new path makes thirteen, so /p11 drops off the end.
    for (int i = 0; i < 12; ++i) s.recent.push_back("/p" + std::to_string(i));
    push_recent(s, "/new");
    // Checked with ASSERT because front() and back() on an empty vector are undefined.
    ASSERT_EQ(s.recent.size(), 12u);
    EXPECT_EQ(s.recent.front(), "/new");
    EXPECT_EQ(s.recent.back(), "/p10");
}

TEST(SettingsToJson, IsCompactWithKeysInRecordOrder) {
    Settings s = default_settings();
    s.recent = {"/a.md"};
    // Keys follow the record; a JSON type that sorts its keys would put fontSize first and fail
    // here.
    EXPECT_EQ(settings_to_json(s).dump(),
              "{\"theme\":\"auto\",\"mode\":\"split\",\"sidebar\":true,\"sidebarTab\":\"outline\","
              "\"split\":0.5,\"fontSize\":15,\"remoteImages\":true,\"syncScroll\":true,"
              "\"recent\":[\"/a.md\"]}");
}

}  // namespace
}  // namespace scriptory
