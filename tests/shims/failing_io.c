/* Preloaded into the game by tests: counts every file call the game makes on its writable folder
   and fails the chosen one, as a failing disk would, so each call's failure can be tried in turn.

   BEDROCKLY_IO_DIR      the folder whose files are watched (the game's --data folder, absolute)
   BEDROCKLY_IO_FAIL_AT  the call to fail, counted from 1; unset or 0: none, only counted
   BEDROCKLY_IO_FAIL_ALL when "1", that call and every later one fails (a disk gone for good)
   BEDROCKLY_IO_FAIL_COUNT how many calls from BEDROCKLY_IO_FAIL_AT on fail (default 1)
   BEDROCKLY_IO_ONLY     a file name: only the calls on the file of exactly that name in the folder
                         are counted (and failed), so that one file's calls can be failed alone
   BEDROCKLY_IO_ERRNO    the error given, as a number (default EIO)
   BEDROCKLY_IO_LOG      a file that gets one line per watched call: "<n> <call> <path>[ FAILED]"
   BEDROCKLY_IO_FULL     when "1", every write, pwrite, ftruncate and sync from call
                         BEDROCKLY_IO_FAIL_AT on (from the first without it) fails with ENOSPC, as
                         on a full disk where a tmpfs cannot be mounted (reads and opens still work)
   BEDROCKLY_IO_PAUSE_ON  the start of a call's log text ("open history.dat.tmp"): before the first
                         watched call whose "<call> <file>" starts so, the game stops and creates
                         BEDROCKLY_IO_PAUSE_FILE, then goes on once the test has removed it (or after
                         two minutes), so that a test can act at a known point of play

   Watched: open, read, write, pread, pwrite, fsync, fdatasync, ftruncate, rename, unlink and the
   fcntl lock commands, on the folder itself and the files in it. Closes are followed (so a reused
   descriptor is not taken for a watched one) but never failed: a failed close leaves the
   descriptor closed anyway. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#define MAX_FDS 65536

static char watched_dir[4096];
static size_t watched_len;
static long fail_at;
static int fail_all;
static long fail_count = 1;
static const char* only_name;
static int fail_errno = EIO;
static int log_fd = -1;
static long calls;
static unsigned char watched_fd[MAX_FDS];
static char fd_name[MAX_FDS][64];
static int ready;
static int disk_full;
static const char* pause_on;
static const char* pause_file;
static int paused;

#define REAL(name)                                                    \
    static __typeof__(&name) real_##name;                             \
    if (!real_##name) real_##name = (__typeof__(&name))dlsym(RTLD_NEXT, #name)

static void setup(void) {
    if (ready) return;
    ready = 1;
    const char* dir = getenv("BEDROCKLY_IO_DIR");
    if (dir && dir[0] == '/') {
        snprintf(watched_dir, sizeof watched_dir, "%s", dir);
        watched_len = strlen(watched_dir);
        while (watched_len > 1 && watched_dir[watched_len - 1] == '/') watched_dir[--watched_len] = '\0';
    }
    const char* at = getenv("BEDROCKLY_IO_FAIL_AT");
    if (at) fail_at = atol(at);
    const char* all = getenv("BEDROCKLY_IO_FAIL_ALL");
    fail_all = all && strcmp(all, "1") == 0;
    const char* count = getenv("BEDROCKLY_IO_FAIL_COUNT");
    if (count && atol(count) > 0) fail_count = atol(count);
    only_name = getenv("BEDROCKLY_IO_ONLY");
    if (only_name && !only_name[0]) only_name = NULL;
    const char* err = getenv("BEDROCKLY_IO_ERRNO");
    if (err && atoi(err) > 0) fail_errno = atoi(err);
    const char* full = getenv("BEDROCKLY_IO_FULL");
    disk_full = full && strcmp(full, "1") == 0;
    pause_on = getenv("BEDROCKLY_IO_PAUSE_ON");
    pause_file = getenv("BEDROCKLY_IO_PAUSE_FILE");
    if (!pause_on || !pause_on[0] || !pause_file) pause_on = NULL;
    const char* log = getenv("BEDROCKLY_IO_LOG");
    if (log) {
        int (*real_open)(const char*, int, ...) = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, "open");
        log_fd = real_open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    }
}

/* The folder itself, or a file in it; relative names are taken against the working folder. */
static int is_watched_path(const char* path) {
    setup();
    if (watched_len == 0 || path == NULL) return 0;
    char full[8192];
    if (path[0] == '/') {
        snprintf(full, sizeof full, "%s", path);
    } else {
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd)) return 0;
        snprintf(full, sizeof full, "%s/%s", cwd, path);
    }
    if (strncmp(full, watched_dir, watched_len) != 0) return 0;
    return full[watched_len] == '\0' || full[watched_len] == '/';
}

static int is_watched_fd(int fd) { return fd >= 0 && fd < MAX_FDS && watched_fd[fd]; }

static const char* base_name(const char* path) {
    const char* slash = strrchr(path, '/');
    return slash && slash[1] ? slash + 1 : path;
}

/* Holds the game at the chosen call until the test has done what it needs there. */
static void pause_if_chosen(const char* call, const char* what) {
    if (!pause_on || paused) return;
    char text[256];
    snprintf(text, sizeof text, "%s %s", call, what);
    if (strncmp(text, pause_on, strlen(pause_on)) != 0) return;
    paused = 1;
    int (*real_open)(const char*, int, ...) = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, "open");
    int (*real_close)(int) = (int (*)(int))dlsym(RTLD_NEXT, "close");
    const int fd = real_open(pause_file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    real_close(fd);
    const struct timespec tick = {0, 2000000};
    for (int waited = 0; waited < 60000 && access(pause_file, F_OK) == 0; ++waited) nanosleep(&tick, NULL);
}

/* Counts one watched call; nonzero when it is to fail (errno is then set). */
static int count_any(const char* call, const char* what, int grows) {
    setup();
    pause_if_chosen(call, what);
    if (only_name && strcmp(what, only_name) != 0) return 0;
    const long n = ++calls;
    /* On a full disk, BEDROCKLY_IO_FAIL_AT is where the room runs out. */
    const int full = disk_full && grows && n >= fail_at;
    const int fail = disk_full ? full : fail_at > 0 && n >= fail_at && (fail_all || n < fail_at + fail_count);
    if (log_fd >= 0) {
        char line[256];
        const int len = snprintf(line, sizeof line, "%ld %s %s%s\n", n, call, what, fail ? " FAILED" : "");
        REAL(write);
        if (len > 0) real_write(log_fd, line, (size_t)len < sizeof line ? (size_t)len : sizeof line - 1);
    }
    if (fail) errno = full ? ENOSPC : fail_errno;
    return fail;
}

static int count_call(const char* call, const char* what) { return count_any(call, what, 0); }
/* A call that needs room on the disk. */
static int count_growing(const char* call, const char* what) { return count_any(call, what, 1); }

static void remember_fd(int fd, const char* path) {
    if (fd < 0 || fd >= MAX_FDS) return;
    watched_fd[fd] = 1;
    snprintf(fd_name[fd], sizeof fd_name[fd], "%s", base_name(path));
}

static const char* name_of(int fd) { return fd >= 0 && fd < MAX_FDS ? fd_name[fd] : "?"; }

static int opened(const char* call, const char* path, int fd_or_fail) {
    (void)call;
    if (fd_or_fail >= 0) remember_fd(fd_or_fail, path);
    return fd_or_fail;
}

static mode_t mode_arg(int flags, va_list args) {
    return (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(args, int) : 0;
}

#define OPEN_LIKE(name)                                                       \
    int name(const char* path, int flags, ...) {                              \
        va_list args;                                                         \
        va_start(args, flags);                                                \
        const mode_t mode = mode_arg(flags, args);                            \
        va_end(args);                                                         \
        REAL(name);                           \
        if (!is_watched_path(path)) return real_##name(path, flags, mode);    \
        if (count_call(#name, base_name(path))) return -1;                    \
        return opened(#name, path, real_##name(path, flags, mode));           \
    }
OPEN_LIKE(open)
OPEN_LIKE(open64)

#define OPENAT_LIKE(name)                                                                     \
    int name(int dirfd, const char* path, int flags, ...) {                                   \
        va_list args;                                                                         \
        va_start(args, flags);                                                                \
        const mode_t mode = mode_arg(flags, args);                                            \
        va_end(args);                                                                         \
        REAL(name);                                      \
        const int plain = (path[0] == '/' || dirfd == AT_FDCWD);                      \
        if (!plain || !is_watched_path(path)) return real_##name(dirfd, path, flags, mode);   \
        if (count_call(#name, base_name(path))) return -1;                                    \
        return opened(#name, path, real_##name(dirfd, path, flags, mode));                    \
    }
OPENAT_LIKE(openat)
OPENAT_LIKE(openat64)

int close(int fd) {
    REAL(close);
    if (fd >= 0 && fd < MAX_FDS) watched_fd[fd] = 0;
    return real_close(fd);
}

ssize_t read(int fd, void* buf, size_t size) {
    REAL(read);
    if (is_watched_fd(fd) && count_call("read", name_of(fd))) return -1;
    return real_read(fd, buf, size);
}

ssize_t write(int fd, const void* buf, size_t size) {
    REAL(write);
    if (is_watched_fd(fd) && count_growing("write", name_of(fd))) return -1;
    return real_write(fd, buf, size);
}

#define PREAD_LIKE(name)                                                        \
    ssize_t name(int fd, void* buf, size_t size, off_t offset) {                \
        REAL(name);                     \
        if (is_watched_fd(fd) && count_call(#name, name_of(fd))) return -1;     \
        return real_##name(fd, buf, size, offset);                              \
    }
PREAD_LIKE(pread)
PREAD_LIKE(pread64)

#define PWRITE_LIKE(name)                                                       \
    ssize_t name(int fd, const void* buf, size_t size, off_t offset) {          \
        REAL(name);               \
        if (is_watched_fd(fd) && count_growing(#name, name_of(fd))) return -1;     \
        return real_##name(fd, buf, size, offset);                              \
    }
PWRITE_LIKE(pwrite)
PWRITE_LIKE(pwrite64)

#define SYNC_LIKE(name)                                                         \
    int name(int fd) {                                                          \
        REAL(name);                                               \
        if (is_watched_fd(fd) && count_growing(#name, name_of(fd))) return -1;     \
        return real_##name(fd);                                                 \
    }
SYNC_LIKE(fsync)
SYNC_LIKE(fdatasync)

#define TRUNCATE_LIKE(name)                                                     \
    int name(int fd, off_t length) {                                            \
        REAL(name);                                        \
        if (is_watched_fd(fd) && count_growing(#name, name_of(fd))) return -1;     \
        return real_##name(fd, length);                                         \
    }
TRUNCATE_LIKE(ftruncate)
TRUNCATE_LIKE(ftruncate64)

int rename(const char* from, const char* to) {
    REAL(rename);
    if ((is_watched_path(from) || is_watched_path(to)) && count_call("rename", base_name(to))) return -1;
    return real_rename(from, to);
}

int unlink(const char* path) {
    REAL(unlink);
    if (is_watched_path(path) && count_call("unlink", base_name(path))) return -1;
    return real_unlink(path);
}

static int is_lock(int cmd) {
    return cmd == F_SETLK || cmd == F_SETLKW
#ifdef F_OFD_SETLK
           || cmd == F_OFD_SETLK || cmd == F_OFD_SETLKW
#endif
        ;
}

#define FCNTL_LIKE(name)                                                                  \
    int name(int fd, int cmd, ...) {                                                      \
        va_list args;                                                                     \
        va_start(args, cmd);                                                              \
        void* arg = va_arg(args, void*);                                                  \
        va_end(args);                                                                     \
        REAL(name);                                               \
        if (is_lock(cmd) && is_watched_fd(fd) && count_call(#name "-lock", name_of(fd))) \
            return -1;                                                                    \
        return real_##name(fd, cmd, arg);                                                 \
    }
FCNTL_LIKE(fcntl)
FCNTL_LIKE(fcntl64)
