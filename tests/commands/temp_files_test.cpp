// The temporary names of atomic writes: long targets still fit, and what killed writes left
// behind is removed by the first write of a run into the folder, nothing else.
#include "commands/temp_files.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "commands/atomic_write.hpp"
#include "commands/utf8.hpp"
#include "support/child_process.hpp"
#include "support/outcome.hpp"
#include "support/temp_dir.hpp"

namespace scriptory {
namespace {

using testing::file_exists;
using testing::outcome;
using testing::read_file_bytes;
using testing::TempDir;
using testing::write_file_bytes;

// Checks the names write_atomic gives its temporary files and its clearing of those left by
// processes that have ended. A name is a dot, the target's name, .scpt-, the process id, a
// sequence number and .tmp; temp_file_name builds it and temp_file_owner reads the process id
// back, which tells a leftover from a write under way. The clearing happens at the first write of
// a run into a folder. That memory outlives a single test, so the writing tests take a fresh
// TempDir and plant leftovers before their first write.
std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// The tail is spelled out here and not taken from the code under test, so a change of the pattern
// fails these tests.
std::string own_tail(std::uint64_t sequence) {
    return ".scpt-" + std::to_string(::getpid()) + "-" + std::to_string(sequence) + ".tmp";
}

TEST(TempFileName, ALongTargetIsCutToFitAtACharacterAndKeepsItsTail) {
    struct Case { std::string target; std::size_t limit; };
    // Limits count bytes, and я takes two. With process id 1234 the tail .scpt-1234-41.tmp is 17
    // bytes, so 237 of 255 remain after the leading dot; that would split a letter, so at most 236
    // bytes, 118 letters, can be kept.
    const Case cases[] = {
        {repeated("я", 125) + ".md", 255},  // 253 bytes: the name itself fits, the temporary one would not
        {repeated("a", 255), 255},
        {repeated("ж", 60), 143},           // a file system with shorter names
        {"ё" + repeated("a", 240), 255},
    };
    for (const Case& c : cases) {
        std::string name = temp_file_name(c.target, 41, c.limit);
        EXPECT_LE(name.size(), c.limit) << c.target;
        EXPECT_TRUE(name.ends_with(own_tail(41))) << name;
        EXPECT_TRUE(is_valid_utf8(name)) << name;
        std::string kept = name.substr(1, name.size() - 1 - own_tail(41).size());
        EXPECT_TRUE(c.target.starts_with(kept)) << name;
        EXPECT_GT(kept.size(), c.limit / 3) << name;
        EXPECT_EQ(temp_file_owner(name), ::getpid()) << name;
        // The sequence number must survive the cut, or two writes of one long target would share a
        // temporary name.
        EXPECT_NE(temp_file_name(c.target, 42, c.limit), name);
    }
    EXPECT_EQ(temp_file_name("notes.md", 7, 255), ".notes.md" + own_tail(7));
}

TEST(TempFileName, OnlyOurPatternHasAnOwner) {
    EXPECT_EQ(temp_file_owner(".a.md.scpt-123-4.tmp"), 123);
    // Here the target part is empty: one dot leads and the next begins the tail. The .scpt-1-2.tmp
    // below lacks the second dot and has no owner.
    EXPECT_EQ(temp_file_owner("..scpt-9-0.tmp"), 9);
    // The last marker counts, as a target's own name may contain one.
    EXPECT_EQ(temp_file_owner(".a.scpt-1.scpt-77-0.tmp"), 77);
    // Near misses, such as a missing leading dot, text after .tmp or a letter among the digits.
    // Process id 0 stands for no single process, and 99999999999 does not fit a 32-bit id.
    for (const char* name : {"a.md.scpt-123-4.tmp", ".a.md.scpt-123-4.tmp.bak", ".a.md.scpt-123-x.tmp",
                             ".a.md.scpt--4.tmp", ".a.md.scpt-123-.tmp", ".a.md.scpt-0-4.tmp",
                             ".a.md.scpt-99999999999-4.tmp", ".a.md.scpt-12a-4.tmp", ".scpt-1-2.tmp",
                             ".a.md.tmp", ".a.md.scpt-123.tmp"})
        EXPECT_EQ(temp_file_owner(name), std::nullopt) << name;
}

TEST(WriteAtomicTest, ATargetWithAVeryLongNameIsWrittenInPlace) {
    TempDir dir;
    std::string target = dir / (repeated("я", 125) + ".md");
    write_file_bytes(target, "old");
    ASSERT_EQ(outcome(write_atomic(target, "новый")), "ok");
    EXPECT_EQ(read_file_bytes(target), "новый");
    // One entry in the folder means no temporary file stayed behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(WriteAtomicTest, RemovesWhatKilledWritesLeftInTheFolderAndNothingElse) {
    TempDir dir;
    std::string gone = std::to_string(testing::ended_process_id());
    std::string alive = std::to_string(::getpid());
    const std::vector<std::string> stale = {".a.md.scpt-" + gone + "-3.tmp", "." + repeated("я", 100) + ".scpt-" + gone + "-0.tmp",
                                            ".other.md.scpt-" + gone + "-12.tmp"};
    const std::vector<std::string> kept = {".a.md.scpt-" + alive + "-3.tmp",  // a write of ours under way
                                           "a.md.scpt-" + gone + "-3.tmp", ".a.md.scpt-" + gone + "-3.tmp.bak",
                                           ".a.md.scpt-" + gone + ".tmp", ".a.md.scpt-0-1.tmp", "a.md", "notes.txt"};
    for (const auto& name : stale) write_file_bytes(dir / name, "left by a killed write");
    for (const auto& name : kept) write_file_bytes(dir / name, "keep");
    // These two names fit the pattern and their process has ended, yet neither a folder nor a link
    // may be removed.
    std::string folder_like = ".b.md.scpt-" + gone + "-1.tmp";
    std::string link_like = ".c.md.scpt-" + gone + "-1.tmp";
    std::filesystem::create_directory(dir / folder_like);
    std::filesystem::create_symlink(dir / "notes.txt", dir / link_like);

    ASSERT_EQ(outcome(write_atomic(dir / "a.md", "new")), "ok");
    for (const auto& name : stale) EXPECT_FALSE(file_exists(dir / name)) << name;
    for (const auto& name : kept) EXPECT_TRUE(file_exists(dir / name)) << name;
    EXPECT_TRUE(std::filesystem::is_directory(dir / folder_like));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / link_like));
    EXPECT_EQ(read_file_bytes(dir / "notes.txt"), "keep");
    EXPECT_EQ(read_file_bytes(dir / "a.md"), "new");
}

TEST(WriteAtomicTest, OnlyTheFirstWriteOfTheRunIntoAFolderLooksForLeftOvers) {
    TempDir dir, other;
    std::string gone = std::to_string(testing::ended_process_id());
    std::string left = ".a.md.scpt-" + gone + "-1.tmp";
    write_file_bytes(dir / left, "left by a killed write");
    ASSERT_EQ(outcome(write_atomic(dir / "a.md", "one")), "ok");
    EXPECT_FALSE(file_exists(dir / left));

    // One that turns up later is not looked for again in this run, whichever file is written.
    std::string later = ".b.md.scpt-" + gone + "-2.tmp";
    write_file_bytes(dir / later, "left by a killed write");
    ASSERT_EQ(outcome(write_atomic(dir / "a.md", "two")), "ok");
    // Even a write to b.md, the very target of this leftover, does not start a new search: the
    // folder is what is remembered.
    ASSERT_EQ(outcome(write_atomic(dir / "b.md", "three")), "ok");
    EXPECT_TRUE(file_exists(dir / later));

    // Every other folder has a first write of its own.
    write_file_bytes(other / left, "left by a killed write");
    ASSERT_EQ(outcome(write_atomic(other / "a.md", "four")), "ok");
    EXPECT_FALSE(file_exists(other / left));
}

TEST(WriteAtomicTest, AnotherUsersLeftOverIsNotOurs) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to own a file as another user";
    TempDir dir;
    std::string name = ".a.md.scpt-" + std::to_string(testing::ended_process_id()) + "-3.tmp";
    write_file_bytes(dir / name, "theirs");
    // Root could delete this file, so it stays because its owner is checked and not because
    // removal fails.
    ASSERT_EQ(::chown((dir / name).c_str(), testing::kNobody, testing::kNobody), 0);
    ASSERT_EQ(outcome(write_atomic(dir / "a.md", "new")), "ok");
    EXPECT_TRUE(file_exists(dir / name));
}

}  // namespace
}  // namespace scriptory
