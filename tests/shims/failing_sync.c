/* Preloaded into the game by tests: while the file named by BEDROCKLY_FAIL_SYNC exists, every
   fsync and fdatasync fails as on a full disk, so a save cannot be made durable. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <unistd.h>

static int forward(const char* name, int fd) {
    const char* trigger = getenv("BEDROCKLY_FAIL_SYNC");
    if (trigger != NULL && access(trigger, F_OK) == 0) {
        errno = ENOSPC;
        return -1;
    }
    int (*real)(int) = (int (*)(int))dlsym(RTLD_NEXT, name);
    return real(fd);
}

int fsync(int fd) { return forward("fsync", fd); }
int fdatasync(int fd) { return forward("fdatasync", fd); }
