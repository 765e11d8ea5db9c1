/*
 * Reads real files, devices and special files through read_regular_file and checks that it returns
 * either every byte or the right FileError. Results are judged by the error's kind and size where
 * a limit is involved, and by its user-visible text elsewhere. The tests share no state, and those
 * that need files make them in a TempDir of their own. The permission test needs root, and does
 * its reading as another user because root is not held back by mode bits.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>

#include "commands/file_read.hpp"
#include "support/child_process.hpp"
#include "support/temp_dir.hpp"

namespace scriptory {
namespace {

using testing::TempDir;

TEST(ReadRegularFileTest, ReadsTheWholeFile) {
    TempDir dir;
    // Large enough that one small buffer will not hold it, with a zero byte at 1234 that would cut
    // the result short if it were handled as a C string.
    std::string bytes(300000, 'x');
    bytes[1234] = '\0';
    testing::write_file_bytes(dir / "a.md", bytes);
    auto read = read_regular_file(dir / "a.md");
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value(), bytes);
}

TEST(ReadRegularFileTest, LimitIsInclusive) {
    TempDir dir;
    testing::write_file_bytes(dir / "ten", std::string(10, 'x'));
    EXPECT_TRUE(read_regular_file(dir / "ten", 10).ok());
    auto over = read_regular_file(dir / "ten", 9);
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.error().kind, FileError::Kind::TooLarge);
    // The error carries the file's real size, 10, not the limit of 9 that it broke.
    EXPECT_EQ(over.error().size, 10u);
}

TEST(ReadRegularFileTest, ProcFilesWithoutSizeAreReadToTheEnd) {
    // Files reporting size 0 but holding bytes still read completely, within the limit.
    auto read = read_regular_file("/proc/self/status");
    ASSERT_TRUE(read.ok());
    EXPECT_NE(read.value().find("Pid:"), std::string::npos);
    // With a reported size of 0 the limit cannot be checked up front; it has to be applied to the
    // bytes as they are read.
    auto capped = read_regular_file("/proc/self/status", 16);
    ASSERT_FALSE(capped.ok());
    EXPECT_EQ(capped.error().kind, FileError::Kind::TooLarge);
}

TEST(ReadRegularFileTest, RefusesWhatIsNotARegularFile) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string socket_path = dir / "sock";
    // Strictly less leaves room for the ending zero, which the zeroed address already supplies
    // after the copied path.
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    std::copy(socket_path.begin(), socket_path.end(), address.sun_path);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    std::filesystem::create_directory(dir / "folder");
    // A FIFO without a writer would block a plain open for ever; it must be refused at once.
    for (std::string path : {dir / "fifo", dir / "sock", dir / "folder", std::string("/dev/zero"),
                             std::string("/dev/null"), std::string("")}) {
        // The type has to be checked, not just the open: a folder can be opened for reading, and
        // /dev/zero never ends. An empty path counts as "not a file" here, not as "not found".
        auto read = read_regular_file(path);
        ASSERT_FALSE(read.ok()) << path;
        EXPECT_EQ(read.error().text(), "это не файл") << path;
    }
    ::close(sock);
}

TEST(ReadRegularFileTest, MissingFileOrFolderIsNotFound) {
    TempDir dir;
    testing::write_file_bytes(dir / "file", "x");
    // The last path goes through a regular file as if it were a folder. The system reports that
    // with a different error code than a missing name, yet the user must see the same text.
    for (std::string path : {dir / "missing", dir / "missing/a.md", dir / "file/a.md"}) {
        auto read = read_regular_file(path);
        ASSERT_FALSE(read.ok()) << path;
        EXPECT_EQ(read.error().text(), "файл не найден") << path;
    }
}

TEST(ReadRegularFileTest, RefusedReadGivesTheSystemTextNotAWriteProblem) {
    TempDir dir;
    // Other users must be able to pass through the temporary folder, so that the refusals come
    // from secret.md and closed themselves.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    testing::write_file_bytes(dir / "secret.md", "x");
    ASSERT_EQ(::chmod((dir / "secret.md").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "closed");
    testing::write_file_bytes(dir / "closed/a.md", "x");
    ASSERT_EQ(::chmod((dir / "closed").c_str(), 0700), 0);
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to own the files nobody may not read";
    std::string texts = testing::run_as_nobody([&] {
        auto file = read_regular_file(dir / "secret.md");
        auto inside = read_regular_file(dir / "closed/a.md");
        return (file.ok() ? "read" : file.error().text()) + "|" + (inside.ok() ? "read" : inside.error().text());
    });
    // An unreadable file and a folder that may not be entered both fail with EACCES, which is 13
    // on Linux.
    EXPECT_EQ(texts, "Permission denied (os error 13)|Permission denied (os error 13)");
}

}  // namespace
}  // namespace scriptory
