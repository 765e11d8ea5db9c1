/* Preloaded into the program by end-to-end tests to stand in for a slow disk: in the process
 * named by SLOW_FSYNC_PROGRAM, every fsync and fdatasync first waits SLOW_FSYNC_MS milliseconds.
 * Other processes (the web view's helpers inherit the preload) are left at full speed. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static void wait_like_a_slow_disk(void) {
    const char *program = getenv("SLOW_FSYNC_PROGRAM");
    const char *ms = getenv("SLOW_FSYNC_MS");
    if (!program || !ms || strcmp(program, program_invocation_short_name) != 0) return;
    long n = atol(ms);
    struct timespec left = {n / 1000, (n % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

int fsync(int fd) {
    static int (*real)(int);
    if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    wait_like_a_slow_disk();
    return real(fd);
}

int fdatasync(int fd) {
    static int (*real)(int);
    if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fdatasync");
    wait_like_a_slow_disk();
    return real(fd);
}
