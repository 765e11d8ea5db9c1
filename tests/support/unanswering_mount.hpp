#pragma once
// A file system mounted through the kernel's FUSE device that holds one folder, "docs", and can
// stop answering, as a network mount whose server went away does: every look-up made after that
// waits until the mount is let go. Needs the right to mount (root); `mounted()` says whether the
// mount was had.
#include <linux/fuse.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace scriptory::testing {

class UnansweringMount {
public:
    static constexpr std::uint64_t kRoot = FUSE_ROOT_ID;
    static constexpr std::uint64_t kDocs = 2;

    explicit UnansweringMount(std::string at) : point_(std::move(at)) {
        ::mkdir(point_.c_str(), 0755);
        device_ = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (device_ < 0) return;
        std::string options = "fd=" + std::to_string(device_) + ",rootmode=40000,user_id=0,group_id=0";
        if (::mount("unanswering", point_.c_str(), "fuse.unanswering", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            ::close(device_);
            device_ = -1;
            return;
        }
        server_ = std::thread([this] { serve(); });
        struct stat info {};
        if (::stat(point_.c_str(), &info) == 0) connection_ = (major(info.st_dev) << 20) | minor(info.st_dev);
    }
    ~UnansweringMount() { let_go(); }
    UnansweringMount(const UnansweringMount&) = delete;
    UnansweringMount& operator=(const UnansweringMount&) = delete;

    bool mounted() const { return device_ >= 0; }
    std::string docs() const { return point_ + "/docs"; }

    // From now on requests are held unanswered.
    void stop_answering() { answering_ = false; }

    // Whether a request came that is held unanswered, waiting up to `longest` for one.
    bool holds_a_request(std::chrono::milliseconds longest) {
        std::unique_lock lock(mutex_);
        return came_.wait_for(lock, longest, [&] { return held_ > 0; });
    }

    // Ends the connection, as its control file system does it, and unmounts: every held request
    // then fails, so what waits on it goes on.
    void let_go() {
        if (device_ < 0) return;
        bool ended = abort_connection();
        ::umount2(point_.c_str(), MNT_DETACH);
        if (ended) {
            server_.join();
        } else {
            server_.detach();  // the reader stays blocked on a connection nothing can end
        }
        ::close(device_);
        device_ = -1;
    }

private:
    bool abort_connection() {
        if (connection_ == 0) return false;
        std::string control = point_ + ".control";
        ::mkdir(control.c_str(), 0755);
        if (::mount("fusectl", control.c_str(), "fusectl", 0, nullptr) != 0) return false;
        std::string abort = control + "/" + std::to_string(connection_) + "/abort";
        int fd = ::open(abort.c_str(), O_WRONLY | O_CLOEXEC);
        bool ended = fd >= 0 && ::write(fd, "1", 1) == 1;
        if (fd >= 0) ::close(fd);
        ::umount2(control.c_str(), MNT_DETACH);
        ::rmdir(control.c_str());
        return ended;
    }

    static fuse_attr folder_attr(std::uint64_t node) {
        fuse_attr attr{};
        attr.ino = node;
        attr.mode = S_IFDIR | 0755;
        attr.nlink = 2;
        attr.blksize = 4096;
        return attr;
    }

    template <typename Out>
    void reply(std::uint64_t unique, const Out& out) {
        struct {
            fuse_out_header header;
            Out out;
        } message{};
        message.header = {sizeof message, 0, unique};
        message.out = out;
        (void)!::write(device_, &message, sizeof message);
    }

    void fail(std::uint64_t unique, int error) {
        fuse_out_header header{sizeof header, -error, unique};
        (void)!::write(device_, &header, sizeof header);
    }

    void serve() {
        int device = device_;
        std::vector<char> buffer(FUSE_MIN_READ_BUFFER + 128 * 1024);
        for (;;) {
            ssize_t n = ::read(device, buffer.data(), buffer.size());
            if (n < 0 && (errno == EINTR || errno == ENOENT)) continue;  // ENOENT: an interrupted request
            if (n < static_cast<ssize_t>(sizeof(fuse_in_header))) return;  // unmounted or ended
            fuse_in_header in;
            std::memcpy(&in, buffer.data(), sizeof in);
            const char* body = buffer.data() + sizeof in;
            if (in.opcode == FUSE_FORGET || in.opcode == FUSE_BATCH_FORGET || in.opcode == FUSE_INTERRUPT) continue;
            if (in.opcode == FUSE_INIT) {
                fuse_init_in init;
                std::memcpy(&init, body, sizeof init);
                fuse_init_out out{};
                out.major = FUSE_KERNEL_VERSION;
                out.minor = std::min<std::uint32_t>(init.minor, FUSE_KERNEL_MINOR_VERSION);
                out.max_readahead = init.max_readahead;
                out.max_write = 4096;
                reply(in.unique, out);
                continue;
            }
            if (!answering_) {
                std::lock_guard lock(mutex_);
                ++held_;
                came_.notify_all();
                continue;
            }
            if (in.opcode == FUSE_LOOKUP && in.nodeid == kRoot && std::strcmp(body, "docs") == 0) {
                fuse_entry_out out{};
                out.nodeid = kDocs;
                out.attr = folder_attr(kDocs);  // valid for no time: each look-up comes here
                reply(in.unique, out);
            } else if (in.opcode == FUSE_GETATTR && (in.nodeid == kRoot || in.nodeid == kDocs)) {
                fuse_attr_out out{};
                out.attr = folder_attr(in.nodeid);
                reply(in.unique, out);
            } else if (in.opcode == FUSE_LOOKUP) {
                fail(in.unique, ENOENT);
            } else {
                fail(in.unique, ENOSYS);
            }
        }
    }

    std::string point_;
    int device_ = -1;
    std::thread server_;
    std::atomic<bool> answering_{true};
    std::mutex mutex_;
    std::condition_variable came_;
    int held_ = 0;
    unsigned connection_ = 0;
};

}  // namespace scriptory::testing
