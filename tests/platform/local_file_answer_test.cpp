// What the local-image scheme hands the web view for a lookup's reply.
#include <gtest/gtest.h>

#include "platform/local_file_answer.hpp"

namespace scriptory {
namespace {

// The tests compare the whole list, so the order counts as well, and an extra header would fail
// them.
const Headers kSecurityHeaders = {
    {"Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'"},
    {"X-Content-Type-Options", "nosniff"},
    {"Cache-Control", "no-cache"},
};

TEST(LocalFileAnswer, AnImageIsSentWithItsTypeFirstThenTheSecurityHeaders) {
    // The hex escape ends at "P", which is not a hex digit, so the body is four bytes, the first
    // of them not valid UTF-8. It must pass through unchanged.
    SchemeAnswer answer = local_file_answer({200, "image/png", "\x89PNG"});
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.content_type, "image/png");
    EXPECT_EQ(answer.headers, kSecurityHeaders);
    EXPECT_EQ(answer.body, "\x89PNG");
}

TEST(LocalFileAnswer, ARefusalIsEmptyPlainTextWithTheSameHeaders) {
    // The type is spelled out because an int variable would be a narrowing conversion inside the
    // braces below.
    for (std::uint16_t status : {std::uint16_t{400}, std::uint16_t{403}, std::uint16_t{404}, std::uint16_t{413}}) {
        SchemeAnswer answer = local_file_answer({status, "text/plain", {}});
        EXPECT_EQ(answer.status, status);
        EXPECT_EQ(answer.content_type, "text/plain");
        EXPECT_EQ(answer.headers, kSecurityHeaders);
        EXPECT_TRUE(answer.body.empty());
    }
}

}  // namespace
}  // namespace scriptory
