/*
 * Runs write_atomic on real files in throwaway folders and judges it by what is left on disk. The
 * usual path is to prepare a file and its mode, call write_atomic, compare the text that outcome()
 * makes of the result, then check the bytes, the mode and the names in the folder. Cases that
 * depend on who is writing run in a child process under another user and hand their result back as
 * a string. The umask and the temp file sequence belong to the whole process, so tests restore the
 * first and read the second just before they rely on it.
 */
#include <gtest/gtest.h>

#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <thread>

#include "commands/atomic_write.hpp"
#include "commands/temp_files.hpp"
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

// The iterator also lists names that start with a dot, so a temporary file left behind shows up in
// the comparison. Directory order is unspecified, hence the sort.
std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// The mask 07777 drops the file type and keeps the permission, set-id and sticky bits. If stat
// fails, the check is recorded as failed and the zeroed struct gives mode 0.
mode_t mode_of(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
}

TEST(WriteAtomicTest, CreatesANewFileWithTheDefaultMode) {
    TempDir dir;
    // The mode of a new file depends on the umask, so it is pinned here: 0666 less 022 is 0644. It
    // is process-wide and has to be put back for the tests that follow.
    mode_t old_mask = ::umask(022);
    EXPECT_EQ(outcome(write_atomic(dir / "new.md", "hello")), "ok");
    ::umask(old_mask);
    EXPECT_EQ(read_file_bytes(dir / "new.md"), "hello");
    EXPECT_EQ(mode_of(dir / "new.md"), 0644u);
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"new.md"});
}

TEST(WriteAtomicTest, ReplacesTheContentAndKeepsTheMode) {
    TempDir dir;
    // The old text is longer than the new one, so an overwrite in place without truncation would
    // leave a visible tail. Mode 0640 differs from the 0644 of a new file, so a mode that was not
    // carried over shows too.
    write_file_bytes(dir / "a.md", "old content that is longer");
    ASSERT_EQ(::chmod((dir / "a.md").c_str(), 0640), 0);
    EXPECT_EQ(outcome(write_atomic(dir / "a.md", "new")), "ok");
    EXPECT_EQ(read_file_bytes(dir / "a.md"), "new");
    EXPECT_EQ(mode_of(dir / "a.md"), 0640u);
    EXPECT_EQ(outcome(write_atomic(dir / "a.md", "")), "ok");
    EXPECT_EQ(std::filesystem::file_size(dir / "a.md"), 0u);
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"a.md"});
}

// The temporary file holds the new content before the rename: it must never be open to more
// people than the file it replaces, or a private note is readable by others while it is saved.
TEST(WriteAtomicTest, TheNewContentIsNeverReadableByMoreThanTheOldFileAllows) {
    TempDir dir;
    write_file_bytes(dir / "a.md", "private");
    ASSERT_EQ(::chmod((dir / "a.md").c_str(), 0600), 0);
    // A mask of 022 lets group and others read new files, so a temporary file created with the
    // default mode would be caught. A stricter mask would hide the mistake.
    mode_t old_mask = ::umask(022);
    std::atomic<bool> done{false};
    std::atomic<int> seen_with_content{0};
    std::atomic<int> seen_open_to_others{0};
    // Polls the folder while the main thread saves. The counters are atomic because both threads
    // use them, and the loop ends only when `done` is set, which must therefore happen before the
    // join.
    std::thread watcher([&] {
        while (!done.load()) {
            for (const auto& name : names_in(dir.path())) {
                if (!name.starts_with(".a.md.scpt-")) continue;
                struct stat info {};
                // The temporary file may be renamed away between the listing and stat, so a failed
                // stat is normal. An empty file reveals nothing yet and is passed over.
                if (::stat((dir / name).c_str(), &info) != 0 || info.st_size == 0) continue;
                ++seen_with_content;
                // 077 covers the bits of group and others: 0600 gives 0, while 0644 gives 044 and
                // is counted.
                if (info.st_mode & 077) ++seen_open_to_others;
            }
        }
    });
    // Four saves of 32 MiB each keep the temporary file around long enough for the watcher to look
    // at it.
    for (int round = 0; round < 4; ++round) EXPECT_EQ(outcome(write_atomic(dir / "a.md", std::string(32 << 20, 'p'))), "ok");
    done = true;
    watcher.join();
    ::umask(old_mask);
    EXPECT_EQ(seen_open_to_others.load(), 0) << "of " << seen_with_content.load() << " looks at the written temporary file";
    EXPECT_EQ(mode_of(dir / "a.md"), 0600u);
}

TEST(WriteAtomicTest, SetIdBitsStayForAnOwnerWhoIsNotRoot) {
    TempDir dir;
    // The file is made and replaced by the unprivileged user, who needs write permission on the
    // folder for both.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    std::string mode = testing::run_as_nobody([&] {
        write_file_bytes(dir / "tool.md", "old");
        // Linux clears set-id bits on an unprivileged write or change of owner, so they survive
        // only if the mode is applied after those steps. The mode comes back in decimal: 06754
        // reads as 3564.
        if (::chmod((dir / "tool.md").c_str(), 06754) != 0) return std::string("no chmod");
        std::string written = outcome(write_atomic(dir / "tool.md", "new"));
        return written + " " + std::to_string(mode_of(dir / "tool.md"));
    });
    EXPECT_EQ(mode, "ok " + std::to_string(06754));
}

// A colleague's file in a folder the group shares: saving it must leave it the group's.
TEST(WriteAtomicTest, AGroupMemberWhoIsNotTheOwnerKeepsTheFilesGroup) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make the owner and the member";
    constexpr gid_t kShared = 4321;
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    write_file_bytes(dir / "team.md", "old");
    ASSERT_EQ(::chown((dir / "team.md").c_str(), 0, kShared), 0);
    ASSERT_EQ(::chmod((dir / "team.md").c_str(), 0660), 0);
    std::string written = testing::run_in_child(
        [] {
            // Groups are set first and the user id last: once the process has given up root it may
            // no longer change its groups. An empty string reports that the switch worked.
            gid_t groups[] = {kShared};
            if (::setgroups(1, groups) != 0 || ::setresgid(testing::kNobody, testing::kNobody, testing::kNobody) != 0 ||
                ::setresuid(testing::kNobody, testing::kNobody, testing::kNobody) != 0)
                return std::string("could not become a member");
            return std::string();
        },
        [&] { return outcome(write_atomic(dir / "team.md", "new")); });
    EXPECT_EQ(written, "ok");
    EXPECT_EQ(read_file_bytes(dir / "team.md"), "new");
    struct stat info {};
    ASSERT_EQ(::stat((dir / "team.md").c_str(), &info), 0);
    // Replacing a file by rename gives it a new inode, which would normally carry the writer's own
    // group, so the shared group has to be set again. The owner is not compared here.
    EXPECT_EQ(info.st_gid, kShared);
    EXPECT_EQ(info.st_mode & 07777, 0660u);
}

// File managers keep tags and comments in extended attributes; a save must not drop them.
TEST(WriteAtomicTest, KeepsTheExtendedAttributesOfTheFileItReplaces) {
    TempDir dir;
    write_file_bytes(dir / "a.md", "old");
    // The explicit length of 6 keeps the leading NUL; without it the string would end there and be
    // empty.
    const std::string binary("\0\xff tag", 6);
    const std::vector<std::pair<std::string, std::string>> attributes = {
        {"user.xdg.tags", "работа,важное"}, {"user.binary", binary}, {"user.empty", ""}};
    for (const auto& [name, value] : attributes) {
        if (::setxattr((dir / "a.md").c_str(), name.c_str(), value.data(), value.size(), 0) != 0)
            GTEST_SKIP() << "no user attributes here: " << std::strerror(errno);
    }
    EXPECT_EQ(outcome(write_atomic(dir / "a.md", "new")), "ok");
    EXPECT_EQ(read_file_bytes(dir / "a.md"), "new");
    for (const auto& [name, value] : attributes) {
        char buffer[256];
        ssize_t size = ::getxattr((dir / "a.md").c_str(), name.c_str(), buffer, sizeof buffer);
        // A size of 0 is a valid answer for user.empty, while a missing attribute gives -1, so the
        // two are told apart.
        ASSERT_GE(size, 0) << name << ": " << std::strerror(errno);
        EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(size)), value) << name;
    }
}

TEST(WriteAtomicTest, ThroughALinkReplacesTheFileItNamesAndKeepsTheLink) {
    TempDir dir;
    std::filesystem::create_directory(dir / "real");
    write_file_bytes(dir / "real/target.md", "old");
    // The link text is relative to the folder of the link. A rename onto the link's own path would
    // replace the link and leave the target old.
    std::filesystem::create_symlink("real/target.md", dir / "link.md");
    EXPECT_EQ(outcome(write_atomic(dir / "link.md", "new")), "ok");
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.md"));
    EXPECT_EQ(read_file_bytes(dir / "real/target.md"), "new");
    EXPECT_EQ(names_in(dir / "real"), std::vector<std::string>{"target.md"});
}

TEST(WriteAtomicTest, ADanglingRelativeLinkCreatesItsDestinationBesideTheLink) {
    TempDir dir;
    std::filesystem::create_directory(dir / "links");
    // The destination does not exist yet and must resolve to links/made.md, not to made.md in the
    // working directory.
    std::filesystem::create_symlink("made.md", dir / "links/link.md");
    EXPECT_EQ(outcome(write_atomic(dir / "links/link.md", "made")), "ok");
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "links/link.md"));
    EXPECT_EQ(read_file_bytes(dir / "links/made.md"), "made");
}

// Root passes the kernel's permission checks, and a rename needs write permission only on the
// folder, so the refusal has to come from looking at the file's mode.
TEST(WriteAtomicTest, RefusesAReadOnlyTargetEvenAsRootAndLeavesNothing) {
    TempDir dir;
    write_file_bytes(dir / "ro.md", "keep");
    ASSERT_EQ(::chmod((dir / "ro.md").c_str(), 0444), 0);
    std::uint64_t before = next_temp_sequence();
    EXPECT_EQ(outcome(write_atomic(dir / "ro.md", "lost")), "нет прав на запись (файл или папка только для чтения)");
    EXPECT_EQ(read_file_bytes(dir / "ro.md"), "keep");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"ro.md"});
    EXPECT_EQ(next_temp_sequence(), before) << "a refused call takes no sequence number";
}

TEST(WriteAtomicTest, RefusesFoldersSpecialFilesAndPathsWithoutAName) {
    TempDir dir;
    std::filesystem::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // The list mixes folders, paths with no final file name, a FIFO, whose opening for writing
    // would block without a reader, and a device that must not be replaced by a plain file.
    for (std::string path : {dir / "folder", dir / "folder/", dir / "fifo", std::string("/"),
                             dir / "folder/..", std::string("/dev/null")}) {
        EXPECT_EQ(outcome(write_atomic(path, "x")), "это не файл") << path;
    }
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"fifo", "folder"}));
    EXPECT_TRUE(names_in(dir / "folder").empty());
}

TEST(WriteAtomicTest, AMissingFolderIsNotFoundAndNothingIsCreated) {
    TempDir dir;
    EXPECT_EQ(outcome(write_atomic(dir / "missing/a.md", "x")), "файл не найден");
    EXPECT_FALSE(file_exists(dir / "missing"));
}

TEST(WriteAtomicTest, ConsecutiveCallsTakeConsecutiveNumbersAndAnExistingTempNameIsRefused) {
    TempDir dir;
    write_file_bytes(dir / "b.md", "keep b");
    // Reading the sequence does not advance it. With n free, the save of a.md takes n and the save
    // of b.md takes n + 1, which is already occupied; the failed save still uses up its number, so
    // the next one is n + 2.
    std::uint64_t n = next_temp_sequence();
    // The name the second call will want is taken: the first call must have used n.
    std::string blocker = dir / temp_file_name("b.md", n + 1);
    write_file_bytes(blocker, "someone else's");
    EXPECT_EQ(outcome(write_atomic(dir / "a.md", "a")), "ok");
    EXPECT_EQ(outcome(write_atomic(dir / "b.md", "b")), "File exists (os error 17)");
    EXPECT_EQ(read_file_bytes(blocker), "someone else's");
    EXPECT_EQ(read_file_bytes(dir / "b.md"), "keep b");
    EXPECT_EQ(next_temp_sequence(), n + 2);
}

TEST(WriteAtomicTest, TempNameCarriesTheProcessAndSequence) {
    EXPECT_EQ(temp_file_name("notes.md", 7), ".notes.md.scpt-" + std::to_string(::getpid()) + "-7.tmp");
}

TEST(WriteAtomicTest, AFailedWriteRemovesTheTempFileAndKeepsTheOldContent) {
    TempDir dir;
    write_file_bytes(dir / "a.md", "old");
    // A real write failure: the file-size limit makes write() fail with EFBIG part-way.
    std::string text = testing::run_with_file_size_limit(4096, [&] {
        return outcome(write_atomic(dir / "a.md", std::string(1 << 20, 'x')));
    });
    // Only 4096 bytes of the 1 MiB fit under the limit, so the failure comes after the temporary
    // file already has content.
    EXPECT_EQ(text, "File too large (os error 27)");
    EXPECT_EQ(read_file_bytes(dir / "a.md"), "old");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"a.md"});
}

TEST(WriteAtomicTest, AFolderThatRefusesWritingLeavesNothing) {
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    write_file_bytes(dir / "a.md", "old");
    ASSERT_EQ(::chmod((dir / "a.md").c_str(), 0666), 0);
    // Root owns the folder in a root run, so 0755 is enough to keep nobody out. Otherwise the
    // folder belongs to the current user and must lose its own write bit.
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
    }
    std::string text = testing::run_as_nobody([&] {
        // One target exists and is writable by everyone, the other is new, so in both cases it is
        // the folder that refuses.
        return outcome(write_atomic(dir / "a.md", "new")) + "|" + outcome(write_atomic(dir / "b.md", "new"));
    });
    ::chmod(dir.path().c_str(), 0755);
    EXPECT_EQ(text, "нет прав на запись (файл или папка только для чтения)|"
                    "нет прав на запись (файл или папка только для чтения)");
    EXPECT_EQ(read_file_bytes(dir / "a.md"), "old");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"a.md"});
}

}  // namespace
}  // namespace scriptory
