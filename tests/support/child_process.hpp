#pragma once
// Runs a piece of a test in a forked child and brings its text back: under the unprivileged user
// "nobody" (uid 65534), so permission refusals show even when the suite runs as root, or under
// a small file-size limit, so a write really fails part-way.
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace scriptory::testing {

inline constexpr uid_t kNobody = 65534;

// `prepare` runs first in the child; a text it returns is the answer and `body` is skipped.
inline std::string run_in_child(const std::function<std::string()>& prepare,
                                const std::function<std::string()>& body) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
    pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        ::close(pipe_fds[0]);
        std::string text = prepare();
        if (text.empty()) text = body();
        for (std::size_t done = 0; done < text.size();) {
            ssize_t n = ::write(pipe_fds[1], text.data() + done, text.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(pipe_fds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status)) throw std::runtime_error("test child crashed");
    return text;
}

inline std::string run_as_nobody(const std::function<std::string()>& body) {
    return run_in_child(
        [] {
            if (::geteuid() != 0) return std::string();
            if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
                ::setresuid(kNobody, kNobody, kNobody) != 0)
                return std::string("could not become nobody");
            return std::string();
        },
        body);
}

inline std::string run_with_file_size_limit(rlim_t bytes, const std::function<std::string()>& body) {
    return run_in_child(
        [bytes] {
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{bytes, bytes};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("could not limit the file size");
            return std::string();
        },
        body);
}

// The id of a process that has ended and been reaped, as a killed writer's is.
inline pid_t ended_process_id() {
    pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

}  // namespace scriptory::testing
