/*
 * Pins the content policy the program is configured with and the way script hashes are added to
 * it. The configured text is checked directive by directive, then as a whole after the hashes are
 * put in. Parameterized cases feed unusual policies through the same function, and the last test
 * shows that without hashes the text comes back unchanged.
 */
#include "platform/content_policy.hpp"
#include "support/case_text.hpp"

#include <gtest/gtest.h>
#include <ostream>

#include <array>

namespace scriptory {
namespace {

// The hashes already carry their single quotes, so they can go into a directive as they are.
constexpr std::array<std::string_view, 2> kHashes{"'sha256-AAA='", "'sha256-BBB='"};

TEST(ContentPolicy, TheConfiguredPolicyAdmitsOnlyThePageTheBridgeAndItsImages) {
    std::string_view expected[] = {
        "default-src 'self'",
        "script-src 'self'",
        "style-src 'self' 'unsafe-inline'",
        "img-src 'self' data: https: mdfile: mdfile://localhost",
        "font-src 'self' data:",
        "connect-src ipc: ipc://localhost",
        "object-src 'none'",
        "base-uri 'none'",
        "form-action 'none'",
    };
    // Directives are joined by "; " with none at the end, so their order and the exact spacing are
    // part of the check.
    std::string joined;
    for (auto directive : expected) joined += (joined.empty() ? "" : "; ") + std::string(directive);
    EXPECT_EQ(kConfiguredPolicy, joined);
}

// The configured script-src already holds 'self', which must not be doubled; the hashes follow it
// in the order given.
TEST(ContentPolicy, HashesGoToScriptSrcAndNothingElseChanges) {
    EXPECT_EQ(policy_with_script_hashes(kConfiguredPolicy, kHashes),
              "default-src 'self'; script-src 'self' 'sha256-AAA=' 'sha256-BBB='; "
              "style-src 'self' 'unsafe-inline'; "
              "img-src 'self' data: https: mdfile: mdfile://localhost; font-src 'self' data:; "
              "connect-src ipc: ipc://localhost; object-src 'none'; base-uri 'none'; "
              "form-action 'none'");
}

struct PolicyCase {
    const char* policy;
    const char* expected;
};

void PrintTo(const PolicyCase& c, std::ostream* os) {
    *os << testing::quoted(c.policy);
}

class PolicyShapes : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(PolicyShapes, ScriptSrcGainsSelfAndTheHashes) {
    EXPECT_EQ(policy_with_script_hashes(GetParam().policy, kHashes), GetParam().expected);
}

// A policy without script-src gets one at its end, and 'self' is added where it is missing, even
// after 'none'. Empty directives and stray spaces disappear. "script-src-elem" must not be taken
// for "script-src" although it begins with the same letters.
INSTANTIATE_TEST_SUITE_P(
    Cases, PolicyShapes,
    ::testing::Values(
        PolicyCase{"script-src 'none'", "script-src 'none' 'self' 'sha256-AAA=' 'sha256-BBB='"},
        PolicyCase{"default-src 'self'", "default-src 'self'; script-src 'self' 'sha256-AAA=' 'sha256-BBB='"},
        PolicyCase{"", "script-src 'self' 'sha256-AAA=' 'sha256-BBB='"},
        PolicyCase{" img-src data: ;;script-src 'self'; ",
                   "img-src data:; script-src 'self' 'sha256-AAA=' 'sha256-BBB='"},
        PolicyCase{"script-src-elem 'self'; script-src 'self'",
                   "script-src-elem 'self'; script-src 'self' 'sha256-AAA=' 'sha256-BBB='"}));

TEST(ContentPolicy, NoHashesLeavesThePolicyAsConfigured) {
    EXPECT_EQ(policy_with_script_hashes(kConfiguredPolicy, {}), kConfiguredPolicy);
}

}  // namespace
}  // namespace scriptory
