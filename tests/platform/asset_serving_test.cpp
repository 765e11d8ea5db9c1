/*
 * Checks how a requested path becomes an answer from a packed asset table, and which headers go
 * with it. Two parameterized suites run against the fixture table: one follows the fallback from a
 * path to an HTML page, the other covers assets that are not HTML. The plain tests then use a
 * hand-made table whose single asset cannot be unpacked, and the program's own table reached
 * through its context. The last two cover path decoding and the choice of type by extension on
 * their own.
 */
#include "platform/asset_serving.hpp"

#include <gtest/gtest.h>
#include <ostream>

#include "page_fixture.hpp"
#include "platform/app_context.hpp"
#include "support/case_text.hpp"

namespace scriptory {
namespace {

// The tests compare this text only with the header that comes back, so it needs no digest of a
// real script.
constexpr std::string_view kPolicy = "default-src 'self'; script-src 'self' 'sha256-x'";

// Names are compared exactly, case included, and the first match wins. An absent header gives
// nullopt, which keeps it apart from a header with an empty value.
std::optional<std::string> header(const SchemeAnswer& answer, std::string_view name) {
    for (const auto& [key, value] : answer.headers)
        if (key == name) return value;
    return std::nullopt;
}

struct ServeCase {
    const char* url_path;
    const char* served_title;  // the <title> of the HTML page served
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ServeCase. It makes a failing case show its path.
void PrintTo(const ServeCase& c, std::ostream* os) {
    *os << testing::quoted(c.url_path);
}

class FallbackTest : public ::testing::TestWithParam<ServeCase> {};

// The title tells which page was served, since a fallback also answers 200 and the status alone
// would not show it. The policy has to come with a page reached by fallback too.
TEST_P(FallbackTest, ServesTheFirstOfPathHtmlIndexAndTheMainPage) {
    SchemeAnswer answer = serve_asset(page_fixture_asset_table(), kPolicy, GetParam().url_path);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.content_type, "text/html");
    EXPECT_NE(answer.body.find(std::string("<title>") + GetParam().served_title + "</title>"),
              std::string::npos)
        << GetParam().url_path << " gave " << answer.body;
    EXPECT_EQ(header(answer, "Content-Security-Policy"), std::string(kPolicy));
    EXPECT_EQ(header(answer, "Access-Control-Allow-Origin"), "app://localhost");
}

// "%67" is an escaped "g", so "/%67uide" reaches the guide only if the path is decoded before the
// lookup. Unknown names that look like files, such as "/picture.png" and "/app.jsx", still get the
// main page as HTML with status 200, not a 404.
INSTANTIATE_TEST_SUITE_P(
    Cases, FallbackTest,
    ::testing::Values(ServeCase{"/", "index"}, ServeCase{"", "index"},
                      ServeCase{"/index.html", "index"}, ServeCase{"/about", "about"},
                      ServeCase{"/about/", "about"}, ServeCase{"/about.html", "about"},
                      ServeCase{"/guide", "guide"}, ServeCase{"/guide/", "guide"},
                      ServeCase{"/%67uide", "guide"}, ServeCase{"/picture.png", "index"},
                      ServeCase{"/no/such/page", "index"}, ServeCase{"/app.jsx", "index"},
                      ServeCase{"/../index.html", "index"}));

struct TypeCase {
    const char* url_path;
    const char* content_type;
};

void PrintTo(const TypeCase& c, std::ostream* os) {
    *os << testing::quoted(c.url_path);
}

class ContentTypeTest : public ::testing::TestWithParam<TypeCase> {};

// The policy header must be absent here, not merely empty, while the origin header is sent just as
// it is for pages.
TEST_P(ContentTypeTest, NonHtmlAssetsComeWithTheirTypeAndWithoutThePolicy) {
    SchemeAnswer answer = serve_asset(page_fixture_asset_table(), kPolicy, GetParam().url_path);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.content_type, GetParam().content_type);
    EXPECT_EQ(header(answer, "Content-Security-Policy"), std::nullopt);
    EXPECT_EQ(header(answer, "Access-Control-Allow-Origin"), "app://localhost");
    EXPECT_FALSE(answer.body.empty());
}

// "/with%20space.js" has to be decoded to reach the key "/with space.js", and "/app.js/" shows
// that a trailing slash does not hide a file.
INSTANTIATE_TEST_SUITE_P(Cases, ContentTypeTest,
                         ::testing::Values(TypeCase{"/app.js", "text/javascript"},
                                           TypeCase{"/vendor/chunk-AB12CD34.mjs", "text/javascript"},
                                           TypeCase{"/with%20space.js", "text/javascript"},
                                           TypeCase{"/app.js/", "text/javascript"},
                                           TypeCase{"/app.css", "text/css"},
                                           TypeCase{"/icon.png", "image/png"}));

TEST(ServeAsset, AnswersFiveHundredNamingTheMainPageWhenEvenItFails) {
    // One asset, the main page, whose data does not decompress.
    static const PackedAsset assets[] = {{"/index.html", "broken", 10}};
    static const std::int32_t slots[] = {0};
    PackedAssetTable table{assets, slots, 0, {}};
    // The three paths reach the same broken asset in different ways: as the root, by its exact
    // key, and as the last fallback for a name the table lacks.
    for (const char* path : {"/", "/index.html", "/missing.js"}) {
        SchemeAnswer answer = serve_asset(table, kPolicy, path);
        EXPECT_EQ(answer.status, 500) << path;
        EXPECT_EQ(answer.content_type, "text/plain");
        EXPECT_NE(answer.body.find("index.html"), std::string::npos) << answer.body;
    }
}

TEST(ServeAsset, TheProgramsPageIsServedWithTheContextPolicy) {
    AppContext context = build_app_context(packed_asset_table());
    // The second path is expected to fall back to the main page, so both answers must be HTML
    // under the context's policy.
    for (const char* path : {"/", "/no-such-image.png"}) {
        SchemeAnswer answer = serve_asset(*context.assets, context.policy_header, path);
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.content_type, "text/html");
        EXPECT_EQ(header(answer, "Content-Security-Policy"), context.policy_header);
    }
    // This looks for each hash anywhere in the header and does not check which directive holds it.
    for (std::string_view hash : packed_asset_table().script_hashes)
        EXPECT_NE(context.policy_header.find(hash), std::string::npos) << hash;
}

// "%D1%84" becomes the two bytes of one UTF-8 letter. An escape without two hex digits after the
// percent sign stays as written: "%zz" has wrong digits, "%4" is cut short and "100%" ends at the
// sign.
TEST(PercentDecode, DecodesEscapesAndKeepsMalformedOnes) {
    EXPECT_EQ(percent_decode("/a%20b/%D1%84.js"), "/a b/\xD1\x84.js");
    EXPECT_EQ(percent_decode("%zz%4"), "%zz%4");
    EXPECT_EQ(percent_decode("100%"), "100%");
    EXPECT_EQ(percent_decode("%2F%2f"), "//");
}

// An extension without a known type, here ".bin", falls back to application/octet-stream.
TEST(ContentType, FollowsTheExtension) {
    EXPECT_EQ(content_type_for("/index.html"), "text/html");
    EXPECT_EQ(content_type_for("/vendor/cm/index.js"), "text/javascript");
    EXPECT_EQ(content_type_for("/markdown.css"), "text/css");
    EXPECT_EQ(content_type_for("/icon.png"), "image/png");
    EXPECT_EQ(content_type_for("/data.bin"), "application/octet-stream");
}

}  // namespace
}  // namespace scriptory
