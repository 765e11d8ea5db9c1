// A long document's draft sent as its change from the text a render request left held.
#include "main/held_draft.hpp"

#include <gtest/gtest.h>

#include <string>

#include "commands/app_dirs.hpp"
#include "commands/command_args.hpp"
#include "support/app_home.hpp"
#include "support/temp_dir.hpp"

namespace scriptory {
namespace {

using testing::file_exists;

// A face (two UTF-16 units, four bytes) and Cyrillic letters (one unit, two bytes) on either
// side of the change, so that counting units as bytes would cut the wrong place.
const std::string kRendered = "😀ё начало\nсередина\nконец ж😀";

class HeldDraftTest : public ::testing::Test, protected testing::AppInTempHome {
protected:
    CommandContext ctx{app, shell, {}};
    HeldTexts held;

    void SetUp() override {
        app.dirty = true;
        ASSERT_TRUE(held.take(KeptText{"r1", std::nullopt}, kRendered));
    }
    std::string recovery() const { return home / (std::string("data/") + kAppId + "/recovery.json"); }
    Answer update(const std::string& text, const Json& kept) {
        Json args{{"draft", {{"path", "/home/u/a.md"}, {"text", text}, {"eol", "lf"}, {"bom", false},
                             {"diskHash", nullptr}, {"savedAt", 0u}}}};
        if (!kept.is_null()) args["kept"] = kept;
        return update_draft_taking_held(ctx, Args("update_draft", args), held);
    }
};

TEST_F(HeldDraftTest, AChangeFromAHeldTextIsWrittenWholeAndTheTextStaysHeld) {
    // Head: the face and "ё " (4 units); tail: " ж" and the face (4 units).
    Answer answer = update("НОВОЕ", {{"from", "r1"}, {"head", 4}, {"tail", 4}});
    ASSERT_TRUE(answer.ok()) << answer.error();
    ASSERT_TRUE(app.draft.has_value());
    EXPECT_EQ(app.draft->text, "😀ё НОВОЕ ж😀");
    EXPECT_EQ(app.draft->path, std::optional<std::string>("/home/u/a.md"));

    // A draft names no text to hold, so the render's text is still there for the next one.
    ASSERT_TRUE(update("", {{"from", "r1"}, {"head", 0}, {"tail", 0}}).ok());
    EXPECT_EQ(app.draft->text, "");
    ASSERT_TRUE(update("x", {{"from", "r1"}, {"head", 2}, {"tail", 0}}).ok());
    EXPECT_EQ(app.draft->text, "😀x");
}

TEST_F(HeldDraftTest, AChangeFromATextNotHeldOrNotFittingIsRefusedAndWritesNothing) {
    for (const Json& kept : {Json{{"from", "r0"}, {"head", 0}, {"tail", 0}},
                             Json{{"from", "r1"}, {"head", 1}, {"tail", 0}},   // within the face
                             Json{{"from", "r1"}, {"head", 20}, {"tail", 20}}}) {
        Answer answer = update("x", kept);
        ASSERT_FALSE(answer.ok()) << kept.dump();
        EXPECT_EQ(answer.error(), kTextNotHeld) << kept.dump();
    }
    EXPECT_FALSE(app.draft.has_value());
    EXPECT_FALSE(file_exists(recovery()));
}

TEST_F(HeldDraftTest, WithoutKeptTheDraftIsTheTextSent) {
    ASSERT_TRUE(update("весь текст", nullptr).ok());
    EXPECT_EQ(app.draft->text, "весь текст");
    EXPECT_TRUE(file_exists(recovery()));
}

}  // namespace
}  // namespace scriptory
