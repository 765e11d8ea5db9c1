// The "mdfile" scheme's answers on the real file system: which request gets which status, the
// served bytes and types, and the four headers on every answer.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "render/mdfile_lookup.hpp"
#include "render/mdfile_request.hpp"
#include "render/support/unprivileged.hpp"
#include "support/temp_dir.hpp"

namespace scriptory {
namespace {

using testing::TempDir;
using testing::write_file_bytes;

// The request path the web view sends for an absolute file path: each byte that a URL path
// cannot hold is percent-encoded.
std::string request_path_of(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if (c <= 0x20 || c >= 0x7F || c == '%' || c == '?' || c == '#') {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

void make_sized_file(const std::string& path, std::uint64_t size) {
    write_file_bytes(path, "");
    std::filesystem::resize_file(path, size);
}

void expect_refusal(const LocalFileReply& reply, std::uint16_t status, const std::string& what) {
    EXPECT_EQ(reply.status, status) << what;
    EXPECT_EQ(reply.mime, "text/plain") << what;
    EXPECT_TRUE(reply.body.empty()) << what;
}

TEST(MdfileLookup, ServesEveryImageTypeWithItsMime) {
    TempDir dir;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a.png", "image/png"},     {"a.jpg", "image/jpeg"},   {"A.JPG", "image/jpeg"},
        {"a.jpeg", "image/jpeg"},   {"a.gif", "image/gif"},    {"a.svg", "image/svg+xml"},
        {"a.webp", "image/webp"},   {"a.avif", "image/avif"},  {"a.bmp", "image/bmp"},
        {"a.ico", "image/x-icon"},  {"my pic ё.Png", "image/png"},
    };
    for (const auto& [name, mime] : cases) {
        std::string bytes = "bytes of " + name + std::string("\0\xff", 2);
        write_file_bytes(dir / name, bytes);
        LocalFileReply reply = lookup_mdfile(request_path_of(dir / name));
        EXPECT_EQ(reply.status, 200) << name;
        EXPECT_EQ(reply.mime, mime) << name;
        EXPECT_EQ(reply.body, bytes) << name;
    }
}

TEST(MdfileLookup, RefusesWhatIsNoReadableImage) {
    TempDir dir;
    std::filesystem::create_directory(dir / "x.png");
    write_file_bytes(dir / "notes.txt", "text");
    write_file_bytes(dir / "b.txt", "text");
    std::filesystem::create_symlink(dir / "b.txt", dir / "a.png");
    write_file_bytes(dir / "real.png", "png");
    std::filesystem::create_symlink(dir / "real.png", dir / "link.png");
    ASSERT_EQ(mkfifo((dir / "pipe.png").c_str(), 0644), 0);

    struct Case {
        std::string request;
        std::uint16_t status;
    };
    const std::vector<Case> cases = {
        {request_path_of(dir / "x.png"), 403},       // a folder with an image's name
        {request_path_of(dir / "notes.txt"), 403},   // not an image
        {request_path_of(dir / "a.png"), 403},       // the link's target decides: a .txt file
        {request_path_of(dir / "pipe.png"), 403},    // a FIFO is never opened for reading
        {request_path_of(dir / "missing.png"), 404},
        {request_path_of(dir / "no-folder/a.png"), 404},
        {request_path_of(dir / "real.png/a.png"), 404},  // a file on the way
        {"/%FF.png", 400},                               // not UTF-8
        {request_path_of(dir.path()) + "/a%00.png", 400},       // a NUL character
        {request_path_of(dir / "real.png").substr(1), 400},  // no leading "/"
        {"", 400},
        {"/C:/p/a.png", 400},  // a drive form names no file here
    };
    for (const auto& c : cases) expect_refusal(lookup_mdfile(c.request), c.status, c.request);

    LocalFileReply through_link = lookup_mdfile(request_path_of(dir / "link.png"));
    EXPECT_EQ(through_link.status, 200);
    EXPECT_EQ(through_link.body, "png");
}

TEST(MdfileLookup, ServesExactlyTheSizeLimitAndNotOneByteMore) {
    TempDir dir;
    make_sized_file(dir / "limit.png", kMdfileSizeLimit);
    make_sized_file(dir / "over.png", kMdfileSizeLimit + 1);
    ASSERT_EQ(kMdfileSizeLimit, 52428800u);

    LocalFileReply limit = lookup_mdfile(request_path_of(dir / "limit.png"));
    EXPECT_EQ(limit.status, 200);
    EXPECT_EQ(limit.body.size(), kMdfileSizeLimit);
    expect_refusal(lookup_mdfile(request_path_of(dir / "over.png")), 413, "one byte over");
}

// The status the lookup gives a user without special rights, by its index in a list of the
// known statuses (an exit code carries one byte only).
std::uint16_t status_as_unprivileged_user(const std::string& path) {
    static constexpr std::uint16_t kKnown[] = {200, 400, 403, 404, 413};
    int index = testing::run_as_unprivileged_user([&] {
        std::uint16_t status = load_local_file(path).status;
        for (int i = 0; i < 5; ++i)
            if (kKnown[i] == status) return i;
        return 254;
    });
    return index >= 0 && index < 5 ? kKnown[index] : 0;
}

TEST(MdfileLookup, RefusesFilesTheUserMayNotRead) {
    TempDir dir;
    // The folder itself must be open to the other user, so only the file's own mode decides.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    write_file_bytes(dir / "open.png", "png");
    write_file_bytes(dir / "closed.png", "png");
    chmod((dir / "open.png").c_str(), 0644);
    chmod((dir / "closed.png").c_str(), 0000);
    std::filesystem::create_directory(dir / "shut");
    write_file_bytes(dir / "shut/in.png", "png");
    chmod((dir / "shut").c_str(), 0000);

    EXPECT_EQ(status_as_unprivileged_user(dir / "open.png"), 200);
    EXPECT_EQ(status_as_unprivileged_user(dir / "closed.png"), 403);
    EXPECT_EQ(status_as_unprivileged_user(dir / "shut/in.png"), 403);
}

TEST(MdfileLookup, EveryAnswerCarriesTheFourHeadersInOrder) {
    TempDir dir;
    write_file_bytes(dir / "a.gif", "gif");
    for (const LocalFileReply& reply :
         {lookup_mdfile(request_path_of(dir / "a.gif")), lookup_mdfile("/%FF"),
          lookup_mdfile(request_path_of(dir / "none.png"))}) {
        auto headers = mdfile_headers(reply);
        ASSERT_EQ(headers.size(), 4u);
        EXPECT_EQ(headers[0].first, "Content-Type");
        EXPECT_EQ(headers[0].second, reply.mime);
        EXPECT_EQ(headers[1].first, "Content-Security-Policy");
        EXPECT_EQ(headers[1].second, "default-src 'none'; style-src 'unsafe-inline'");
        EXPECT_EQ(headers[2].first, "X-Content-Type-Options");
        EXPECT_EQ(headers[2].second, "nosniff");
        EXPECT_EQ(headers[3].first, "Cache-Control");
        EXPECT_EQ(headers[3].second, "no-cache");
    }
}

TEST(MdfileRequest, AnswersOnAThreadOfItsOwn) {
    TempDir dir;
    write_file_bytes(dir / "a.webp", "webp");
    std::promise<std::pair<std::thread::id, LocalFileReply>> answered;
    auto future = answered.get_future();
    spawn_mdfile_request(request_path_of(dir / "a.webp"), [&answered](LocalFileReply reply) {
        answered.set_value({std::this_thread::get_id(), std::move(reply)});
    });
    ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    auto [thread, reply] = future.get();
    EXPECT_NE(thread, std::this_thread::get_id());
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.mime, "image/webp");
    EXPECT_EQ(reply.body, "webp");
}

}  // namespace
}  // namespace scriptory
