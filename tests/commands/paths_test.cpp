/*
 * Pins the path helpers as pure text functions: splitting a path into folder and name, comparing
 * two paths by component, and making a path absolute. None of them resolves ".." or asks the disk
 * whether a path exists; only the current folder matters, so the last test changes it first.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "commands/paths.hpp"
#include "support/temp_dir.hpp"

namespace scriptory {
namespace {

struct SplitCase {
    std::string path;
    std::optional<std::string> folder;
    std::optional<std::string> name;
    friend void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.path; }
};

class SplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, GivesTheFolderAndTheName) {
    const auto& c = GetParam();
    auto folder = parent_folder(c.path);
    auto name = file_name(c.path);
    // Both sides become optional strings, which keeps "no value" apart from an empty text.
    EXPECT_EQ(folder ? std::optional<std::string>(*folder) : std::nullopt, c.folder) << c.path;
    EXPECT_EQ(name ? std::optional<std::string>(*name) : std::nullopt, c.name) << c.path;
}

// Trailing and doubled slashes are ignored, so "a/b/" gives "a" and "b". A path ending in ".." has
// a folder but no name, and a backslash is an ordinary character of the name.
INSTANTIATE_TEST_SUITE_P(Cases, SplitTest,
                         ::testing::Values(SplitCase{"/a/b.md", "/a", "b.md"},
                                           SplitCase{"/b.md", "/", "b.md"},
                                           SplitCase{"a/b/", "a", "b"},
                                           SplitCase{"/a//b.md", "/a", "b.md"},
                                           SplitCase{"b.md", std::nullopt, "b.md"},
                                           SplitCase{"/", std::nullopt, std::nullopt},
                                           SplitCase{"", std::nullopt, std::nullopt},
                                           SplitCase{"/a/..", "/a", std::nullopt},
                                           SplitCase{"/a\\b.md", "/", "a\\b.md"}),
                         [](const auto& instance) { return "case" + std::to_string(instance.index); });

TEST(PathsTest, SamePathComparesComponents) {
    EXPECT_TRUE(same_path("/a/b.md", "/a//b.md"));
    EXPECT_TRUE(same_path("/a/./b.md", "/a/b.md"));
    EXPECT_TRUE(same_path("/a/b/", "/a/b"));
    EXPECT_TRUE(same_path("./a", "./a"));
    EXPECT_FALSE(same_path("./a", "a")) << "a leading dot counts";
    EXPECT_FALSE(same_path("/a/b.md", "/a/B.md"));
    EXPECT_FALSE(same_path("/a/../b.md", "/b.md")) << ".. is an ordinary component";
    EXPECT_FALSE(same_path("/a", "a"));
}

TEST(PathsTest, AbsolutePathJoinsTheCurrentFolderWithoutTouchingTheDisk) {
    testing::TempDir dir;
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    EXPECT_EQ(absolute_path("/x/../y"), "/x/../y");
    // The folder "missing" was not created, and ".." stays in the result as written.
    EXPECT_EQ(absolute_path("missing/../a.md"), dir.path() + "/missing/../a.md");
    EXPECT_EQ(absolute_path("./a.md"), dir.path() + "/./a.md");
    EXPECT_EQ(absolute_path(""), dir.path() + "/");
    EXPECT_EQ(absolute_path("a\\b.md"), dir.path() + "/a\\b.md");
    // The root already ends in a slash, so joining must not give "//a.md".
    ASSERT_EQ(::chdir("/"), 0);
    EXPECT_EQ(absolute_path("a.md"), "/a.md");
    EXPECT_EQ(join_path("/a/", "b"), "/a/b");
    EXPECT_EQ(join_path("/a", "b"), "/a/b");
}

}  // namespace
}  // namespace scriptory
