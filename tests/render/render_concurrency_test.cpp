/*
 * Renders the same documents on one thread and then on eight at once, counting the results that
 * differ, and separately renders one long run of a repeated opening to bound the memory it takes.
 * The single-threaded results are computed before any thread starts, so they serve as the
 * reference.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <string>
#include <thread>
#include <vector>

#include "render/render_markdown.hpp"

namespace scriptory {
namespace {

// Small documents that lean on every extension, so that parses overlap often: the parser's
// shared character tables are what races.
std::vector<std::string> documents() {
    std::vector<std::string> docs;
    for (int i = 0; i < 8; ++i) {
        std::string doc;
        // Documents hold one to three copies of the block, so document 5 has 5 % 3 + 1 = 3, all
        // sharing the one footnote definition at the end.
        for (int k = 0; k <= i % 3; ++k) {
            doc += "a ~b~ www.x" + std::to_string(i) + ".com *c*\n\n| d |\n|-|\n| e ~f~ |\n\n- [x] t[^n]\n\n";
        }
        doc += "[^n]: note\n";
        docs.push_back(std::move(doc));
    }
    return docs;
}

TEST(RenderConcurrency, EightThreadsGiveTheSameHtmlAsOne) {
    const std::vector<std::string> docs = documents();
    std::vector<std::string> expected;
    for (const auto& doc : docs) expected.push_back(render_markdown(doc, ImageMode::link("/d", true)));
    std::vector<int> mismatches(8, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // t is copied because the loop changes it; each thread then counts in its own element.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 50; ++round) {
                for (std::size_t i = 0; i < docs.size(); ++i) {
                    if (render_markdown(docs[i], ImageMode::link("/d", true)) != expected[i]) ++mismatches[t];
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(8, 0));
    // Equal output alone would also pass if the extensions were off.
    EXPECT_NE(expected[0].find("<del"), std::string::npos);
    EXPECT_NE(expected[0].find("<table"), std::string::npos);
}

long peak_kilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux this is in kilobytes and is the highest value since the process began, so tests run
    // earlier in the same process count too.
    return usage.ru_maxrss;
}

class DeepNestingTest : public ::testing::TestWithParam<const char*> {};

TEST_P(DeepNestingTest, EndsWithBoundedNestingAndMemory) {
    std::string unit = GetParam(), text;
    for (int i = 0; i < 65536; ++i) text += unit;
    text += "x\n";
    std::string html = render_markdown(text, ImageMode::link(std::nullopt, true));
    EXPECT_NE(html.find('x'), std::string::npos);
    EXPECT_LT(peak_kilobytes(), 1024L * 1024L) << "peak resident size in KiB";
}

INSTANTIATE_TEST_SUITE_P(Units, DeepNestingTest, ::testing::Values(">", "* ", "<div>", "<b><i>", "[", "*a "));

}  // namespace
}  // namespace scriptory
