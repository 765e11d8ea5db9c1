/*
 * Checks folder listing on real temporary folders: a test writes files, lists the folder and
 * compares the names with a fixed expected order. The tests call list_folder_job directly, except
 * one that goes through the list_folder command with a fake shell to pin the JSON answer and the
 * error texts. The last two need no disk and test the name comparison and the Unicode lower-casing
 * by themselves.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "commands/folder_listing.hpp"
#include "commands/unicode_case.hpp"
#include "support/call_command.hpp"
#include "support/fake_shell.hpp"
#include "support/temp_dir.hpp"

namespace scriptory {
namespace {

using testing::TempDir;
using testing::write_file_bytes;

// A failed listing is recorded as a test failure and gives an empty vector, so value() is not read
// from an error and the caller's own comparison still runs.
std::vector<std::string> listed_names(const std::string& dir) {
    auto entries = list_folder_job(dir);
    EXPECT_TRUE(entries.ok()) << entries.error();
    std::vector<std::string> names;
    if (entries.ok())
        for (const auto& entry : entries.value()) names.push_back(entry.name);
    return names;
}

struct ListingCase {
    const char* label;
    std::vector<std::string> files;
    std::vector<std::string> listed;  // in the answered order
    // GoogleTest finds this by argument-dependent lookup and prints the label instead of the raw
    // bytes of the struct.
    friend void PrintTo(const ListingCase& c, std::ostream* os) { *os << c.label; }
};

class ListingTest : public ::testing::TestWithParam<ListingCase> {};

TEST_P(ListingTest, ListsTheVisibleMarkdownFilesInOrder) {
    const auto& c = GetParam();
    TempDir dir;
    for (const auto& name : c.files) write_file_bytes(dir / name, "x");
    EXPECT_EQ(listed_names(dir.path()), c.listed) << c.label;
}

// The order follows the bytes of the lower-cased name. A space (0x20) comes before a full stop
// (0x2E), so "a b.md" precedes "a.md"; "ä" starts with byte 0xC3 in UTF-8, above "z" (0x7A); and
// "10.md" precedes "9.md" because "1" is less than "9".
INSTANTIATE_TEST_SUITE_P(
    Cases, ListingTest,
    ::testing::Values(
        ListingCase{"extensions",
                    {"README.MD", "notes.Markdown", "a.mdown", "b.mkd", "c.mkdn", "d.mdx", "notes.txt",
                     "draft.md.bak", "Makefile", ".hidden.md", ".md", "a.", "md"},
                    {"a.mdown", "b.mkd", "c.mkdn", "d.mdx", "notes.Markdown", "README.MD"}},
        ListingCase{"space before full stop", {"a.md", "a b.md"}, {"a b.md", "a.md"}},
        ListingCase{"extension order", {"a.mdx", "a.md", "a.markdown"}, {"a.markdown", "a.md", "a.mdx"}},
        ListingCase{"case ignored", {"beta.md", "Alpha.md"}, {"Alpha.md", "beta.md"}},
        ListingCase{"unicode lower case above ascii", {"Ä.md", "z.md", "ä2.md"}, {"z.md", "Ä.md", "ä2.md"}},
        ListingCase{"no natural numbers", {"9.md", "10.md"}, {"10.md", "9.md"}},
        ListingCase{"empty", {}, {}}),
    [](const auto& instance) { return "case" + std::to_string(instance.index); });

// A real folder is skipped even with a Markdown ending, but a link is not followed to find out
// what it is: link.md leads to a folder and dangling.md to nothing, and both are listed. The
// absence of inner.md shows that subfolders are not searched.
TEST(FolderListingTest, FoldersAreSkippedAndLinksJudgedByName) {
    TempDir dir;
    std::filesystem::create_directory(dir / "docs.md");
    std::filesystem::create_directory(dir / "sub");
    write_file_bytes(dir / "sub/inner.md", "x");
    std::filesystem::create_directory_symlink("sub", dir / "link.md");
    std::filesystem::create_symlink("nowhere", dir / "dangling.md");
    EXPECT_EQ(listed_names(dir.path()), (std::vector<std::string>{"dangling.md", "link.md"}));
}

TEST(FolderListingTest, NamesThatAreNotUtf8AreSkipped) {
    TempDir dir;
    write_file_bytes(dir / "\xFF.md", "x");
    write_file_bytes(dir / "ok.md", "x");
    EXPECT_EQ(listed_names(dir.path()), std::vector<std::string>{"ok.md"});
}

TEST(FolderListingTest, AtMostAThousandOfTheSortOrder) {
    TempDir dir;
    // Starting at 10000 keeps each number five digits long, so text order equals number order. The
    // names run from n10000 to n11499, and the first thousand end at n10999; cutting the list
    // before sorting it could keep other names.
    for (int i = 0; i < 1500; ++i) write_file_bytes(dir / ("n" + std::to_string(10000 + i) + ".md"), "");
    auto names = listed_names(dir.path());
    ASSERT_EQ(names.size(), 1000u);
    EXPECT_EQ(names.front(), "n10000.md");
    EXPECT_EQ(names.back(), "n10999.md");
}

TEST(FolderListingTest, PathsJoinTheFolderTextWithOneSeparator) {
    TempDir dir;
    write_file_bytes(dir / "a.md", "x");
    // A folder given with a trailing slash must not lead to "//" in the answered path.
    for (std::string folder : {dir.path(), dir.path() + "/"}) {
        auto entries = list_folder_job(folder);
        ASSERT_TRUE(entries.ok());
        ASSERT_EQ(entries.value().size(), 1u);
        EXPECT_EQ(entries.value()[0].path, dir / "a.md") << folder;
    }
}

TEST(FolderListingTest, TheCommandAnswersTheArrayOrTheSystemText) {
    TempDir dir;
    write_file_bytes(dir / "a.md", "x");
    App app;
    testing::FakeShell shell;
    auto listed = testing::call_command(app, shell, "list_folder", {{"dir", dir.path()}});
    ASSERT_TRUE(listed && listed->ok());
    // The answer is compared as dumped text, so the key order and the absence of spaces count too.
    EXPECT_EQ(listed->value().dump(), R"([{"name":"a.md","path":")" + dir / "a.md" + R"("}])");
    auto missing = testing::call_command(app, shell, "list_folder", {{"dir", dir / "missing"}});
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->error(), "No such file or directory (os error 2)");
    auto file = testing::call_command(app, shell, "list_folder", {{"dir", dir / "a.md"}});
    EXPECT_EQ(file->error(), "Not a directory (os error 20)");
}

TEST(CompareEntryNamesTest, LowerCasesByUnicodeThenComparesBytes) {
    EXPECT_TRUE(compare_entry_names("z.md", "Ä.md"));
    EXPECT_TRUE(compare_entry_names("ПРИВЕТ.md", "привет1.md"));
    // Names that differ only in case are equal, so neither comes before the other. Sorting needs
    // this: a comparison that said true in both directions would break the strict weak ordering
    // std::sort relies on.
    EXPECT_FALSE(compare_entry_names("ПРИВЕТ.md", "привет.md"));
    EXPECT_FALSE(compare_entry_names("привет.md", "ПРИВЕТ.md"));
    EXPECT_TRUE(compare_entry_names("a", "ab"));
}

TEST(UnicodeLowerTest, UsesTheFullDefaultMapping) {
    EXPECT_EQ(unicode_lower("ÄÖÜ.MD"), "äöü.md");
    EXPECT_EQ(unicode_lower("ЁЛКА"), "ёлка");
    // U+0130 becomes "i" followed by the combining dot U+0307, so two bytes turn into three and
    // the result can be longer than the input.
    EXPECT_EQ(unicode_lower("İ"), "i\xCC\x87") << "one letter may become two characters";
    EXPECT_EQ(unicode_lower("ΣΑ"), "σα");
}

}  // namespace
}  // namespace scriptory
