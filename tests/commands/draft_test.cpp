// The draft record: its one written form and the strict object and array forms it is read from.
#include "commands/draft.hpp"

#include <gtest/gtest.h>

namespace scriptory {
namespace {

// Each field holds something that is hard to write or read back: quotes and Cyrillic in the path,
// control characters and a backslash in the text, and the largest unsigned 64-bit number in
// saved_at. The write test and the array case below spell these values out again, so a change here
// has to be made there too.
Draft sample() {
    Draft d;
    d.path = "/home/u/Заметки \"1\".md";
    d.text = "# Заголовок\n\ttab\\\x01\x7f\r\n";
    d.eol = Eol::Crlf;
    d.bom = true;
    d.disk_hash = "cbf29ce484222325";
    d.saved_at = 18446744073709551615ull;
    return d;
}

TEST(DraftText, IsOneCompactObjectInFieldOrder) {
    // Quotes, the backslash, newline, tab, carriage return and 0x01 are escaped, while Cyrillic
    // and 0x7f go out as raw bytes. The savedAt digits must come out exactly; a detour through a
    // double would round them, since 2^64-1 does not fit one.
    EXPECT_EQ(draft_text(sample()),
              "{\"path\":\"/home/u/Заметки \\\"1\\\".md\",\"text\":\"# Заголовок\\n\\ttab\\\\\\u0001\x7f\\r\\n\","
              "\"eol\":\"crlf\",\"bom\":true,\"diskHash\":\"cbf29ce484222325\","
              "\"savedAt\":18446744073709551615}");
    // An absent path or hash is written as null, not left out, so even an empty draft has all six
    // keys.
    EXPECT_EQ(draft_text(Draft{}),
              "{\"path\":null,\"text\":\"\",\"eol\":\"lf\",\"bom\":false,\"diskHash\":null,\"savedAt\":0}");
}

TEST(DraftText, ReadsBackAsTheSameDraft) {
    auto back = draft_from_text(draft_text(sample()));
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back.value(), sample());
}

TEST(DraftFromJson, AcceptsBothFormsWithOptionalPathAndHash) {
    // Path and hash stay unset, and eol and bom keep their defaults of lf and false, so the cases
    // may give null or omit the key.
    Draft untitled;
    untitled.text = "x";
    untitled.saved_at = 7;
    struct Case { const char* text; Draft expected; };
    // The second case shuffles the keys and repeats the unknown key x with two types: unknown keys
    // are skipped even when repeated. The array form goes by position: path, text, eol, bom,
    // diskHash, savedAt. In the last case 0x7f sits in an ordinary literal because a raw one would
    // not turn the escape into a byte.
    const Case cases[] = {
        {R"({"text":"x","eol":"lf","bom":false,"savedAt":7})", untitled},
        {R"({"savedAt":7,"x":{"text":1},"bom":false,"eol":"lf","text":"x","path":null,"x":2})", untitled},
        {R"([null,"x","lf",false,null,7])", untitled},
        // The line-ending style in its object form, as the one reader of styles takes it.
        {R"({"text":"x","eol":{"lf":null},"bom":false,"savedAt":7})", untitled},
        {R"([null,"x",{"lf":null},false,null,7])", untitled},
        {R"(["/home/u/Заметки \"1\".md","# Заголовок\n\ttab\\\u0001)" "\x7f" R"(\r\n","crlf",true,"cbf29ce484222325",18446744073709551615])",
         sample()},
    };
    for (const Case& c : cases) {
        auto read = draft_from_text(c.text);
        ASSERT_TRUE(read.ok()) << c.text << ": " << read.error();
        EXPECT_EQ(read.value(), c.expected) << c.text;
    }
}

TEST(DraftFromJson, RefusesMissingOrMistypedFields) {
    // Every text must be well-formed JSON, because Json::parse also runs on it below. The savedAt
    // cases allow only a plain unsigned integer: 1e3 is refused although it equals 1000, and
    // 18446744073709551616 is one past the largest value.
    for (const char* text : {
             R"({"eol":"lf","bom":false,"savedAt":7})",            // no text
             R"({"text":"x","bom":false,"savedAt":7})",            // no eol
             R"({"text":"x","eol":"lf","savedAt":7})",             // no bom
             R"({"text":"x","eol":"lf","bom":false})",             // no savedAt
             R"({"text":"x","eol":"CRLF","bom":false,"savedAt":7})",
             R"({"text":"x","eol":{"lf":1},"bom":false,"savedAt":7})",
             R"({"text":"x","eol":{"lf":null,"crlf":null},"bom":false,"savedAt":7})",
             R"({"text":"x","eol":{"LF":null},"bom":false,"savedAt":7})",
             R"({"text":"x","eol":["lf"],"bom":false,"savedAt":7})",
             R"({"text":"x","eol":"lf","bom":"true","savedAt":7})",
             R"({"text":1,"eol":"lf","bom":false,"savedAt":7})",
             R"({"path":1,"text":"x","eol":"lf","bom":false,"savedAt":7})",
             R"({"diskHash":false,"text":"x","eol":"lf","bom":false,"savedAt":7})",
             R"({"text":"x","eol":"lf","bom":false,"savedAt":-1})",
             R"({"text":"x","eol":"lf","bom":false,"savedAt":1.5})",
             R"({"text":"x","eol":"lf","bom":false,"savedAt":1e3})",
             R"({"text":"x","eol":"lf","bom":false,"savedAt":18446744073709551616})",
             R"({"text":"x","eol":"lf","bom":false,"savedAt":null})",
             R"([null,"x","lf",false,7])",                          // five elements
             R"([null,"x","lf",false,null,7,1])",                   // seven elements
             R"("x")", "[]", "{}",
         }) {
        EXPECT_FALSE(draft_from_text(text).ok()) << text;
        EXPECT_FALSE(draft_from_json(Json::parse(text)).ok()) << text;
    }
}

TEST(DraftFromText, RefusesWhatOnlyAFileCanHold) {
    // A command argument keeps the last of a repeated key; a draft file with one is invalid.
    const char* repeated = R"({"text":"a","text":"b","eol":"lf","bom":false,"savedAt":7})";
    EXPECT_FALSE(draft_from_text(repeated).ok());
    // Parsing has already dropped the first "text" by the time draft_from_json sees the value, so
    // only the reader of raw text can notice the repeat.
    auto argument = draft_from_json(Json::parse(repeated));
    ASSERT_TRUE(argument.ok());
    EXPECT_EQ(argument.value().text, "b");

    // A byte order mark before the object or a second JSON value after it makes the text invalid;
    // plain whitespace on either side does not.
    EXPECT_FALSE(draft_from_text("\xEF\xBB\xBF" R"({"text":"a","eol":"lf","bom":false,"savedAt":7})").ok());
    EXPECT_FALSE(draft_from_text(R"({"text":"a","eol":"lf","bom":false,"savedAt":7} [])").ok());
    EXPECT_TRUE(draft_from_text(" \r\n\t" R"({"text":"a","eol":"lf","bom":false,"savedAt":7})" "\n ").ok());
}

TEST(DraftFromJson, ACrlfObjectFormReadsAsCrlf) {
    auto read = draft_from_text(R"({"text":"x","eol":{"crlf":null},"bom":false,"savedAt":7})");
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read.value().eol, Eol::Crlf);
    auto wrong = draft_from_json(Json::parse(R"({"text":"x","eol":"cr","bom":false,"savedAt":7})"));
    ASSERT_FALSE(wrong.ok());
    // The message must name both the key and the refused value, so that a bad style can be traced
    // from the error alone.
    EXPECT_NE(wrong.error().find("eol"), std::string::npos) << wrong.error();
    EXPECT_NE(wrong.error().find("«cr»"), std::string::npos) << wrong.error();
}

TEST(DraftFromJson, AnErrorNamesTheRecordAndTheKey) {
    // The number 1 is not taken as true. The update_draft tests look for the same "struct Draft"
    // in their ArgumentError, so rewording it breaks both.
    auto read = draft_from_json(Json::parse(R"({"text":"x","eol":"lf","bom":1,"savedAt":7})"));
    ASSERT_FALSE(read.ok());
    EXPECT_NE(read.error().find("struct Draft"), std::string::npos) << read.error();
    EXPECT_NE(read.error().find("bom"), std::string::npos) << read.error();
}

}  // namespace
}  // namespace scriptory
