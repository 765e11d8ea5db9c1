/*
 * Checks what on_exit leaves on disk: a held draft is written to recovery.json if the app is dirty
 * and not quitting, and otherwise no file appears. XDG_DATA_HOME points into a temporary
 * directory, under which recovery() builds the expected path.
 */
#include "main/exit.hpp"

#include <gtest/gtest.h>

#include "commands/app_dirs.hpp"
#include "support/temp_dir.hpp"

namespace scriptory {
namespace {

class OnExitTest : public ::testing::Test {
protected:
    testing::TempDir data;
    testing::ScopedEnv xdg{"XDG_DATA_HOME", data.path()};
    App app;
    std::string recovery() const { return data / (std::string(kAppId) + "/recovery.json"); }

    static Draft sample() {
        // The values exercise the JSON writer: quotes, a line break, a tab and the byte 0x01 need
        // escapes, Cyrillic stays as it is, and the empty hash becomes null.
        Draft d;
        d.path = "/home/u/notes \"q\".md";
        d.text = "# Заметки\n\ttab\x01\n";
        d.eol = Eol::Crlf;
        d.bom = true;
        d.disk_hash = std::nullopt;
        d.saved_at = 1700000000;
        return d;
    }
};

TEST_F(OnExitTest, WritesExactlyTheHeldDraftWhenDirty) {
    app.dirty = true;
    app.draft = sample();
    on_exit(app);
    EXPECT_EQ(testing::read_file_bytes(recovery()),
              "{\"path\":\"/home/u/notes \\\"q\\\".md\",\"text\":\"# Заметки\\n\\ttab\\u0001\\n\","
              "\"eol\":\"crlf\",\"bom\":true,\"diskHash\":null,\"savedAt\":1700000000}");
}

TEST_F(OnExitTest, WritesNothingWhenCleanQuittingOrWithoutDraft) {
    struct Case { bool dirty, quitting, has_draft; };
    // Each case breaks one condition: not dirty, quitting, no draft.
    for (Case c : {Case{false, false, true}, Case{true, true, true}, Case{true, false, false}}) {
        App local;
        local.dirty = c.dirty;
        local.quitting = c.quitting;
        if (c.has_draft) local.draft = sample();
        on_exit(local);
        EXPECT_FALSE(testing::file_exists(recovery()))
            << c.dirty << c.quitting << c.has_draft;
    }
}

}  // namespace
}  // namespace scriptory
