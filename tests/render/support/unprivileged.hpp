#pragma once
// Runs a piece of work in a child process as the unprivileged user "nobody" (65534): root
// reads and writes files whatever their mode, so permission cases need another user. Without
// root the test's own user is unprivileged already and the child keeps it.
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace scriptory::testing {

// The child's answer (0 to 254), or -1 when it could not drop its rights or did not exit.
inline int run_as_unprivileged_user(const std::function<int()>& work) {
    pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
             setresuid(65534, 65534, 65534) != 0))
            _exit(255);
        _exit(work() & 0xff);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 255) return -1;
    return WEXITSTATUS(status);
}

}  // namespace scriptory::testing
