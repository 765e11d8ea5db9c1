/*
 * Covers the steps of a call from the page to the program: checking its origin, reading the target
 * from the path, parsing the arguments and shaping the answer. Each step is a free function tested
 * on its own, with no web view involved. Arguments may arrive as JSON followed by long texts in
 * raw form, and a good part of the tests deals with putting those texts back in their places.
 * Malformed input is expected to give an empty or failed result.
 */
#include "platform/bridge_request.hpp"
#include "support/case_text.hpp"

#include <gtest/gtest.h>
#include <ostream>

namespace scriptory {
namespace {

// The origin has to match to the letter: a trailing slash, a port or another case makes it
// foreign. "null" is the text browsers send for an opaque origin, and it is refused just like a
// request with no origin at all.
TEST(BridgeOrigin, OnlyThePagesOwnOriginMayCall) {
    EXPECT_TRUE(is_page_origin("app://localhost"));
    for (const char* foreign : {"null", "app://localhost/", "APP://localhost", "app://localhost:80",
                                "app://evil", "http://app.localhost", "https://localhost", ""})
        EXPECT_FALSE(is_page_origin(std::string_view(foreign))) << foreign;
    EXPECT_FALSE(is_page_origin(std::nullopt));
}

TEST(BridgeAnswer, IsJsonOnSuccessAndThePlainTextWithStatus400OnFailure) {
    SchemeAnswer ok = bridge_answer(Answer::success(Json{{"a", "д"}, {"b", nullptr}}));
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.content_type, "application/json");
    EXPECT_EQ(ok.body, R"({"a":"д","b":null})");
    SchemeAnswer failed = bridge_answer(Answer::failure(unknown_command_text("x")));
    EXPECT_EQ(failed.status, 400);
    EXPECT_EQ(failed.content_type, "text/plain; charset=utf-8");
    EXPECT_EQ(failed.body, "неизвестная команда: x");
    for (const SchemeAnswer* answer : {&ok, &failed})
        EXPECT_EQ(answer->headers, (Headers{
                                       {"Access-Control-Allow-Origin", "app://localhost"}}));
}

TEST(BridgeAnswer, ATextTravelsAsItselfWithStatus200) {
    // Quotes, reverse solidi, control characters and non-ASCII stay as they are; an empty text
    // is still a text.
    for (std::string text : {std::string("<p class=\"a\">\\ д\n\t\x01</p>\n"), std::string(),
                             std::string("null"), std::string("\"quoted\"")}) {
        // Two of these texts, null and "quoted", are also valid JSON, so the content type is what
        // tells the page not to parse them.
        SchemeAnswer answer = bridge_answer(Answer::success(Json(text)));
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.content_type, "text/plain; charset=utf-8");
        EXPECT_EQ(answer.body, text);
        EXPECT_EQ(answer.headers, (Headers{{"Access-Control-Allow-Origin", "app://localhost"}}));
    }
    // Every other answer stays JSON, a list of texts included.
    SchemeAnswer list = bridge_answer(Answer::success(Json::array({"a", "b"})));
    EXPECT_EQ(list.content_type, "application/json");
    EXPECT_EQ(list.body, R"(["a","b"])");
}

TEST(BridgeOrigin, TheRefusalNamesTheOrigin) {
    EXPECT_EQ(foreign_origin_text("null"), "вызов отклонён: чужой источник null");
    EXPECT_EQ(foreign_origin_text(std::nullopt), "вызов отклонён: запрос без источника");
}

struct TargetCase {
    const char* path;
    // nullopt stands for a path that names neither a command nor a window operation.
    std::optional<BridgeTarget> expected;
};

void PrintTo(const TargetCase& c, std::ostream* os) {
    *os << testing::quoted(c.path);
}

class BridgeTargetTest : public ::testing::TestWithParam<TargetCase> {};

TEST_P(BridgeTargetTest, NamesACommandOrAWindowOperation) {
    EXPECT_EQ(bridge_target(GetParam().path), GetParam().expected) << GetParam().path;
}

using Kind = BridgeTarget::Kind;
// "/window/" acts as a prefix only when a single name follows it; "/window" alone is an ordinary
// command. Command names are not checked here, so "no_such" passes. Escapes are decoded into raw
// bytes, and a path without its leading slash, with an empty name or with a further slash gives
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, BridgeTargetTest,
    ::testing::Values(TargetCase{"/take_pending", BridgeTarget{Kind::Command, "take_pending"}},
                      TargetCase{"/no_such", BridgeTarget{Kind::Command, "no_such"}},
                      TargetCase{"/%D0%B8%D0%BC%D1%8F", BridgeTarget{Kind::Command, "\xD0\xB8\xD0\xBC\xD1\x8F"}},
                      TargetCase{"/window/set_title", BridgeTarget{Kind::Window, "set_title"}},
                      TargetCase{"/window", BridgeTarget{Kind::Command, "window"}},
                      TargetCase{"/window/", std::nullopt}, TargetCase{"/", std::nullopt},
                      TargetCase{"", std::nullopt}, TargetCase{"quit", std::nullopt},
                      TargetCase{"/a/b", std::nullopt},
                      TargetCase{"/window/a/b", std::nullopt}));

// The keys are deliberately not in alphabetical order: a JSON type that sorts them would put "a"
// first and fail here.
TEST(CallArguments, KeepThePagesKeyOrder) {
    auto args = parse_call_arguments("save_file", R"({"z":1,"a":{"y":2,"b":3},"m":[1]})");
    ASSERT_TRUE(args);
    EXPECT_EQ(args.value().dump(), R"({"z":1,"a":{"y":2,"b":3},"m":[1]})");
}

TEST(CallArguments, AnEmptyBodyIsNoArguments) {
    // The result is an empty object rather than null, so a command can look up keys in it as
    // usual.
    auto args = parse_call_arguments("quit", "");
    ASSERT_TRUE(args);
    EXPECT_EQ(args.value(), Json::object());
}

// The name must match as a whole, so neither "bas" nor "basement" passes for "base". The value
// must be digits to its end: an empty one, a sign or a trailing letter gives nothing.
TEST(QueryNumber, ReadsTheNamedNumberOnly) {
    EXPECT_EQ(query_number("base=12", "base"), 12u);
    EXPECT_EQ(query_number("json=7&base=3", "base"), 3u);
    EXPECT_EQ(query_number("json=7&base=3", "json"), 7u);
    for (const char* none : {"", "base=", "base=1x", "base=-1", "bas=1", "x=1", "base", "basement=1"})
        EXPECT_EQ(query_number(none, "base"), std::nullopt) << none;
}

TEST(CallArguments, LongTextsFollowTheJsonAsThemselves) {
    // Stand-ins in the JSON's order, lengths in UTF-16 code units: "д" is one, "😀" two.
    const std::string json = R"({"req":{"text":{"\u0000":5},"dir":null},"more":[{"\u0000":3}]})";
    const std::string body = json + "a\"д😀" + "x\\y";
    auto args = parse_call_arguments("render", body, json.size());
    ASSERT_TRUE(args) << args.error();
    EXPECT_EQ(args.value().dump(), R"({"req":{"text":"a\"д😀","dir":null},"more":["x\\y"]})");
    // A JSON length counted in code units, with non-ASCII in the JSON itself.
    const std::string named = R"({"name":"ё","text":{"\u0000":1}})";
    // "ё" takes two bytes but one code unit, so the JSON is one unit shorter than its byte size.
    auto counted = parse_call_arguments("x", named + "z", named.size() - 1);
    ASSERT_TRUE(counted) << counted.error();
    EXPECT_EQ(counted.value()["text"], "z");
    // Too little text, text left over, a length inside a letter, a stand-in of another shape.
    // Bytes that are not UTF-8 where a letter's length says so fit the count but not the text.
    for (const std::string& wrong : {json + "a\"д", json + "a\"д😀x\\yz", json + "a\"дд\xF0\x9F", json + "a\"\xD0\x01\xF0\x9F\x98\x80x\\y"})
        EXPECT_FALSE(parse_call_arguments("render", wrong, json.size())) << wrong;
    // The JSON part is exactly 20 characters long and five letters follow it, so the only fault is
    // that the length is a string, not a number.
    EXPECT_FALSE(parse_call_arguments("render", R"({"t":{"\u0000":"5"}})" "abcde", 20));
    // The stated JSON length of 5 reaches past the end of a two-byte body.
    EXPECT_FALSE(parse_call_arguments("render", "{}", 5));
    // Nesting far beyond any call's fails instead of overrunning the stack.
    const std::string deep = std::string(200000, '[') + R"({"\u0000":1})" + std::string(200000, ']');
    // The brackets balance and the one letter of text is there, so the depth of 200000 is what has
    // to make this fail.
    EXPECT_FALSE(parse_call_arguments("render", deep + "a", deep.size()));
}

// Without a length argument the whole body is taken as JSON. The error names the command, so a
// message seen in the page can be traced to its call.
TEST(CallArguments, TextThatIsNotJsonFailsNamingTheCommand) {
    auto args = parse_call_arguments("render", "{text:");
    ASSERT_FALSE(args);
    EXPECT_EQ(args.error(), "аргументы команды render не в формате JSON");
}

}  // namespace
}  // namespace scriptory
