/*
 * Checks the window's decisions: where a navigation may go, whether a close request passes, and
 * how a drag event is written as JSON. The navigation cases compare on_navigation's result for one
 * address each with one of three fixed decisions. The close test walks a single App through clean,
 * dirty and quitting, with FakeShell recording the events sent to the page.
 */
#include "main/window_policy.hpp"

#include <gtest/gtest.h>
#include <ostream>

#include "support/case_text.hpp"
#include "support/fake_shell.hpp"

namespace scriptory {
namespace {

struct NavigationCase {
    const char* address;
    NavigationDecision expected;
};

void PrintTo(const NavigationCase& c, std::ostream* os) {
    *os << testing::quoted(c.address);
}

// The first flag lets the window itself navigate, the second hands the address to the system. With
// both false the navigation is dropped.
constexpr NavigationDecision kAllow{true, false};
constexpr NavigationDecision kOpenOutside{false, true};
constexpr NavigationDecision kRefuse{false, false};

class NavigationTest : public ::testing::TestWithParam<NavigationCase> {};

TEST_P(NavigationTest, DecidesByItsSchemeAndHost) {
    EXPECT_EQ(on_navigation(GetParam().address), GetParam().expected) << GetParam().address;
}

// Scheme and host are compared without regard to case, and a port or user part does not matter,
// but the host must match whole: localhost.evil is refused. Here http, https and mailto leave the
// program, while other schemes and the empty address are refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, NavigationTest,
    ::testing::Values(
        NavigationCase{"app://localhost/", kAllow},
        NavigationCase{"app://localhost/index.html?x=1#top", kAllow},
        NavigationCase{"app://localhost:8080/a/b", kAllow},
        NavigationCase{"APP://LOCALHOST/", kAllow},
        NavigationCase{"app://evil.example/", kRefuse},
        NavigationCase{"app://localhost.evil/", kRefuse},
        NavigationCase{"app://user@localhost/", kAllow},
        // The http form of our own origin is not served here: it leaves the program.
        NavigationCase{"http://app.localhost/", kOpenOutside},
        NavigationCase{"https://example.org/page", kOpenOutside},
        NavigationCase{"http://localhost:3000/", kOpenOutside},
        NavigationCase{"mailto:someone@example.org", kOpenOutside},
        NavigationCase{"http://mdfile.localhost/C%3A/a.png", kOpenOutside},
        NavigationCase{"file:///etc/passwd", kRefuse},
        NavigationCase{"data:text/html,<script>1</script>", kRefuse},
        NavigationCase{"about:blank", kRefuse},
        NavigationCase{"javascript:alert(1)", kRefuse},
        NavigationCase{"mdfile://localhost/home/u/a.png", kRefuse},
        NavigationCase{"ipc://localhost/quit", kRefuse},
        NavigationCase{"", kRefuse}));

TEST(CloseRequest, AsksThePageOnlyWhileDirtyAndNotQuitting) {
    App app;
    testing::FakeShell shell;
    EXPECT_TRUE(allow_close_request(app, shell));
    EXPECT_TRUE(shell.events.empty());

    app.dirty = true;
    // Two refused closes send two events: the page is asked again on each attempt.
    EXPECT_FALSE(allow_close_request(app, shell));
    EXPECT_FALSE(allow_close_request(app, shell));
    ASSERT_EQ(shell.events.size(), 2u);
    EXPECT_EQ(shell.events[1].first, "confirm-quit");
    EXPECT_TRUE(shell.events[1].second.is_null());

    app.quitting = true;  // after quit every close goes through, dirty or not
    EXPECT_TRUE(allow_close_request(app, shell));
    // Still the two events from before: a close that goes through asks nothing.
    EXPECT_EQ(shell.events.size(), 2u);
}

TEST(DragPayload, WritesEachKindWithItsKeysInOrder) {
    using S = DragPayload::State;
    // The coordinates and the path passed in here are left out: an enter or leave event carries
    // its state alone.
    EXPECT_EQ(drag_payload_json({S::Enter, 1, 2, {"x"}}).dump(), R"({"state":"enter"})");
    EXPECT_EQ(drag_payload_json({S::Leave, 1, 2, {}}).dump(), R"({"state":"leave"})");
    EXPECT_EQ(drag_payload_json({S::Over, 200.0, 100.5, {}}).dump(), R"({"state":"over","x":200.0,"y":100.5})");
    // Text is compared, so key order and number form count: 3 and 4 come out as 3.0 and 4.0.
    EXPECT_EQ(drag_payload_json({S::Drop, 3, 4, {"/a.md", "/b c.png", "/д.md"}}).dump(),
              R"({"state":"drop","paths":["/a.md","/b c.png","/д.md"],"x":3.0,"y":4.0})");
}

}  // namespace
}  // namespace scriptory
