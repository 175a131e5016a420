/* Preloaded into the game by the power-cut test: records every change the game (and the settings
   store inside it) makes to the files of BEDROCKLY_POWER_DIR, and at operation number
   BEDROCKLY_POWER_CUT_AT stops the game dead after putting the folder in a state a power cut could
   have left: what an fsync or fdatasync made durable stays; of every write since, each 512-byte
   sector is kept or lost on its own (the kernel writes pages back in any order), each truncation
   too; of the folder's names created, renamed or removed since its last sync, a prefix lands (the
   filesystem's journal commits them in order). BEDROCKLY_POWER_SEED picks the outcome. */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

/* The wrappers keep a model of the disk beside the real one: what is durable, plus an ordered log
   of later changes, by inode for contents and in one list for names. Real calls still go through,
   and a successful sync folds the matching log into the durable part. Every recorded operation
   passes through tick, which at the chosen number has cut rebuild the folder from the durable part
   and a random share of the log. The constructor takes the first durable picture before main runs.
   A mutex is held across each recorded change and its log entry, so both happen in the same order. */
#define MAX_FILES 256
/* Descriptors from this number up are forwarded without being recorded. */
#define MAX_FDS 1024
#define SECTOR 512

/* A write owns a copy of its bytes in data; a truncation has NULL there and its new length in off. */
typedef struct { int kind; off_t off; size_t len; char* data; } Change; /* kind 0 write, 1 truncate */
/* Contents as of launch or the last sync, and the changes made since, oldest first. The key is the
   inode number, so the record follows a file through renames. */
typedef struct { ino_t ino; char* durable; size_t durableLen; Change* changes; size_t n, cap; } Inode;
typedef struct { char name[256]; ino_t ino; } Entry;
/* Only a create stores ino; for a rename or unlink, the replay in cut finds the inode through name
   a. */
typedef struct { int kind; char a[256], b[256]; ino_t ino; } NameOp; /* 0 create, 1 rename a->b, 2 unlink a */

/* Not recursive: code that runs while holding it must use the real_ pointers, as calling a wrapper
   from there would deadlock. */
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static char dir[4096];
static size_t dirLen;
/* Operations count from 1, so the default of -1 is never reached and nothing is cut. */
static long cutAt = -1, ops;
static uint64_t rng = 88172645463325252ull;
static Inode inodes[MAX_FILES];
static int inodeCount;
/* The folder's names as of launch or its last sync; nameOps holds what happened to them since. */
static Entry durableNames[MAX_FILES];
static int durableCount;
static NameOp* nameOps;
static size_t nameOpCount, nameOpCap;
/* Zero marks a descriptor that is not watched. The folder itself gets the placeholder 1, so that a
   sync on it is still recognised. */
static ino_t fdIno[MAX_FDS];
static char fdIsDir[MAX_FDS];

static int (*real_open)(const char*, int, ...);
static int (*real_openat)(int, const char*, int, ...);
static ssize_t (*real_write)(int, const void*, size_t);
static ssize_t (*real_pwrite)(int, const void*, size_t, off_t);
static int (*real_fsync)(int);
static int (*real_fdatasync)(int);
static int (*real_ftruncate)(int, off_t);
static int (*real_rename)(const char*, const char*);
static int (*real_unlink)(const char*);
static int (*real_close)(int);

/* An xorshift step: the same seed and the same sequence of draws give the same outcome. The state
   must not be zero, or it would stay zero. */
static uint64_t next(void) { rng ^= rng << 13; rng ^= rng >> 7; rng ^= rng << 17; return rng; }

/* RTLD_NEXT finds the definition after this library's own. The wrappers call this too, because
   they can be entered before the constructor below has run. */
static void resolve(void) {
    if (real_open) return;
    real_open = dlsym(RTLD_NEXT, "open");
    real_openat = dlsym(RTLD_NEXT, "openat");
    real_write = dlsym(RTLD_NEXT, "write");
    real_pwrite = dlsym(RTLD_NEXT, "pwrite");
    real_fsync = dlsym(RTLD_NEXT, "fsync");
    real_fdatasync = dlsym(RTLD_NEXT, "fdatasync");
    real_ftruncate = dlsym(RTLD_NEXT, "ftruncate");
    real_rename = dlsym(RTLD_NEXT, "rename");
    real_unlink = dlsym(RTLD_NEXT, "unlink");
    real_close = dlsym(RTLD_NEXT, "close");
}

/* The name inside the watched folder, or NULL for any other path. */
static const char* watched(const char* path) {
    /* An empty dir turns recording off. The comparison is textual: with dir "/tmp/d",
       "/tmp/d/a.db" gives "a.db", while "/tmp/d2/a.db" and "/tmp/d/sub/a.db" give NULL. */
    if (!dirLen || !path || strncmp(path, dir, dirLen) != 0) return NULL;
    const char* name = path + dirLen;
    if (*name && *name != '/') return NULL;  /* another folder that only starts with this name */
    while (*name == '/') ++name;
    if (strchr(name, '/')) return NULL;
    return name;  /* "" for the folder itself */
}

/* The caller owns the returned buffer. NULL with length 0 means the file could not be opened; an
   empty file gives a buffer with length 0. */
static char* readWhole(const char* path, size_t* len) {
    *len = 0;
    int fd = real_open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return NULL;
    struct stat st;
    fstat(fd, &st);
    char* buf = malloc(st.st_size + 1);
    size_t got = 0;
    while (got < (size_t)st.st_size) {
        /* Reads may come back short, so this goes on from the last byte received and stops early
           if the file has shrunk. */
        ssize_t n = pread(fd, buf + got, st.st_size - got, got);
        if (n <= 0) break;
        got += n;
    }
    real_close(fd);
    *len = got;
    return buf;
}

/* Finds the record or adds an empty one. The array never moves, so returned pointers stay valid,
   and a full table aborts the run. */
static Inode* inode(ino_t ino) {
    for (int i = 0; i < inodeCount; ++i) if (inodes[i].ino == ino) return &inodes[i];
    if (inodeCount == MAX_FILES) abort();
    Inode* n = &inodes[inodeCount++];
    memset(n, 0, sizeof *n);
    n->ino = ino;
    return n;
}

/* Lists regular files only. Contents are taken just at launch; the other callers want names alone,
   since reading contents there would make unsynced data count as durable. */
static void scanNames(Entry* out, int* count, int takeContents) {
    *count = 0;
    DIR* d = opendir(dir);
    if (!d) return;
    struct dirent* e;
    while ((e = readdir(d)) && *count < MAX_FILES) {
        char path[4400];
        /* The precisions bound the result to 4000 + 1 + 255 characters, which fits the buffer with
           its terminator. */
        snprintf(path, sizeof path, "%.4000s/%.255s", dir, e->d_name);
        struct stat st;
        if (lstat(path, &st) != 0 || !S_ISREG(st.st_mode)) continue;
        snprintf(out[*count].name, sizeof out[*count].name, "%s", e->d_name);
        out[*count].ino = st.st_ino;
        ++*count;
        if (takeContents) {
            Inode* n = inode(st.st_ino);
            free(n->durable);
            n->durable = readWhole(path, &n->durableLen);
        }
    }
    closedir(d);
}

__attribute__((constructor)) static void start(void) {
    resolve();
    const char* d = getenv("BEDROCKLY_POWER_DIR");
    const char* at = getenv("BEDROCKLY_POWER_CUT_AT");
    const char* seed = getenv("BEDROCKLY_POWER_SEED");
    /* Without a folder dirLen stays 0, and the wrappers only forward. */
    if (!d || !*d) return;
    snprintf(dir, sizeof dir, "%s", d);
    while (strlen(dir) > 1 && dir[strlen(dir) - 1] == '/') dir[strlen(dir) - 1] = 0;
    dirLen = strlen(dir);
    if (at) cutAt = atol(at);
    /* Seed 0 leaves the default state; the multiplication wraps at 64 bits. */
    if (seed) rng ^= strtoull(seed, NULL, 10) * 0x9E3779B97F4A7C15ull;
    /* What the folder holds at launch is what the last power-up found on the disk. */
    scanNames(durableNames, &durableCount, 1);
}

/* A run the cut never reached says how many operations it made, so a test can aim its cuts. */
__attribute__((destructor)) static void finish(void) {
    /* SIGKILL skips destructors, so a run that was cut prints only the message from cut. */
    if (!dirLen) return;
    char line[64];
    int m = snprintf(line, sizeof line, "power-cut: ran %ld operations\n", ops);
    real_write(2, line, m);
}

static void addChange(ino_t ino, int kind, off_t off, const void* data, size_t len) {
    Inode* n = inode(ino);
    if (n->n == n->cap) { n->cap = n->cap ? n->cap * 2 : 16; n->changes = realloc(n->changes, n->cap * sizeof(Change)); }
    Change* c = &n->changes[n->n++];
    c->kind = kind; c->off = off; c->len = len; c->data = NULL;
    /* The caller may reuse its buffer once the write returns, so the log needs its own copy;
       syncCommon frees it. */
    if (kind == 0) { c->data = malloc(len ? len : 1); memcpy(c->data, data, len); }
}

static void addNameOp(int kind, const char* a, const char* b, ino_t ino) {
    if (nameOpCount == nameOpCap) { nameOpCap = nameOpCap ? nameOpCap * 2 : 32; nameOps = realloc(nameOps, nameOpCap * sizeof(NameOp)); }
    NameOp* o = &nameOps[nameOpCount++];
    o->kind = kind; o->ino = ino;
    snprintf(o->a, sizeof o->a, "%s", a);
    snprintf(o->b, sizeof o->b, "%s", b ? b : "");
}

/* Grows the buffer to reach off + n and fills the gap with zeros. With 512 bytes held, 512 more at
   offset 1024 make 1536, and bytes 512 to 1023 read as zero, as in a file hole. */
static void putBytes(char** buf, size_t* len, off_t off, const char* data, size_t n) {
    if ((size_t)off + n > *len) {
        *buf = realloc(*buf, off + n + 1);
        memset(*buf + *len, 0, off + n - *len);
        *len = off + n;
    }
    memcpy(*buf + off, data, n);
}

/* The power goes: the folder is rewritten as a cut could have left it, and the game dies. */
static void cut(void) {
    Entry names[MAX_FILES];
    int count = durableCount;
    memcpy(names, durableNames, sizeof(Entry) * durableCount);
    /* Both ends are possible: with 3 pending changes, 0, 1, 2 or 3 of them land. */
    size_t landed = nameOpCount ? next() % (nameOpCount + 1) : 0;
    for (size_t i = 0; i < landed; ++i) {
        NameOp* o = &nameOps[i];
        int at = -1;
        for (int k = 0; k < count; ++k) if (!strcmp(names[k].name, o->a)) at = k;
        if (o->kind == 0) {
            /* If the name is already there, it is pointed at the new inode instead of being added
               twice. */
            if (at < 0 && count < MAX_FILES) at = count++;
            if (at >= 0) { snprintf(names[at].name, sizeof names[at].name, "%s", o->a); names[at].ino = o->ino; }
        } else if (at >= 0) {
            ino_t ino = names[at].ino;
            /* The last entry fills the gap, as order does not matter. Removing the source first
               also leaves room for the rename target below. */
            names[at] = names[--count];
            if (o->kind == 1) {
                int to = -1;
                /* An existing target keeps its entry but takes the source's inode, which is how a
                   rename replaces a file. */
                for (int k = 0; k < count; ++k) if (!strcmp(names[k].name, o->b)) to = k;
                if (to < 0) to = count++;
                snprintf(names[to].name, sizeof names[to].name, "%s", o->b);
                names[to].ino = ino;
            }
        }
    }
    /* Every file of the folder goes; what the cut left is written back in its place. */
    Entry now[MAX_FILES];
    int nowCount = 0;
    /* Scans the real folder, not the durable list, so that files whose creation did not land are
       removed as well. */
    scanNames(now, &nowCount, 0);
    char path[4400];
    for (int k = 0; k < nowCount; ++k) { snprintf(path, sizeof path, "%.4000s/%.255s", dir, now[k].name); real_unlink(path); }
    for (int k = 0; k < count; ++k) {
        /* The shared-memory index lives in memory; SQLite rebuilds it from the log. */
        size_t nl = strlen(names[k].name);
        if (nl > 4 && !strcmp(names[k].name + nl - 4, "-shm")) continue;
        /* A file that was never synced has no durable bytes, so it starts empty and gains only the
           changes that are kept below. */
        Inode* n = inode(names[k].ino);
        size_t len = n->durableLen;
        char* buf = malloc(len + 1);
        if (len) memcpy(buf, n->durable, len);
        for (size_t i = 0; i < n->n; ++i) {
            Change* c = &n->changes[i];
            if (c->kind == 1) {
                /* One random bit decides whether the truncation lands. A shorter length just
                   lowers len; a longer one pads with zeros through putBytes. */
                if (next() & 1) { if ((size_t)c->off < len) len = c->off; else putBytes(&buf, &len, c->off, "", 0); }
                continue;
            }
            /* Each piece gets its own random bit: a 1300-byte write splits into 512, 512 and 276.
               Changes replay oldest first, so a later kept write covers an earlier one. */
            for (size_t s = 0; s < c->len; s += SECTOR) {
                size_t part = c->len - s < SECTOR ? c->len - s : SECTOR;
                if (next() & 1) putBytes(&buf, &len, c->off + s, c->data + s, part);
            }
        }
        snprintf(path, sizeof path, "%.4000s/%.255s", dir, names[k].name);
        int fd = real_open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0) {
            size_t done = 0;
            /* Writes may be partial, so this repeats until all len bytes are out or one fails. */
            while (done < len) { ssize_t w = real_write(fd, buf + done, len - done); if (w <= 0) break; done += w; }
            real_fsync(fd);
            real_close(fd);
        }
        free(buf);
    }
    char line[96];
    int m = snprintf(line, sizeof line, "power-cut: at operation %ld, %zu of %zu name changes landed\n", ops, landed, nameOpCount);
    real_write(2, line, m);
    /* SIGKILL cannot be caught, so no exit handler or buffered output can touch the rebuilt
       folder. The lock is still held, which keeps other threads' recorded changes waiting until
       the end. */
    raise(SIGKILL);
}

/* Counts one recorded operation; the one numbered BEDROCKLY_POWER_CUT_AT never happens. */
static void tick(void) {
    /* Callers hold the lock. Apart from syncs, they call this before the real operation, so the
       numbered one leaves no trace. */
    if (++ops == cutAt) cut();
}

static void opened(int fd, const char* name, int flags, int existed) {
    if (fd < 0 || fd >= MAX_FDS) return;
    struct stat st;
    if (fstat(fd, &st) != 0) return;
    fdIsDir[fd] = S_ISDIR(st.st_mode);
    fdIno[fd] = st.st_ino;
    if (fdIsDir[fd]) return;
    inode(st.st_ino);
    /* Creation is a change to the folder's names, so it is logged apart from the contents and can
       be lost even when the file's data was synced. */
    if (!existed) addNameOp(0, name, NULL, st.st_ino);
    /* Emptying a file that already existed is logged as a truncation to length 0; a new file has
       nothing to lose. */
    if ((flags & O_TRUNC) && existed) addChange(st.st_ino, 1, 0, NULL, 0);
}

static int isWatchedFd(int fd) { return fd >= 0 && fd < MAX_FDS && fdIno[fd] != 0; }

static int openCommon(int dirfd, const char* path, int flags, mode_t mode, int at) {
    resolve();
    /* A relative path against a directory descriptor is not resolved here and passes through
       unrecorded. */
    const char* name = (dirfd == AT_FDCWD || path[0] == '/') ? watched(path) : NULL;
    if (!name) return at ? real_openat(dirfd, path, flags, mode) : real_open(path, flags, mode);
    pthread_mutex_lock(&lock);
    struct stat st;
    /* Asked before the open, because afterwards the file would exist either way. */
    int existed = stat(path, &st) == 0;
    /* Only an open that creates or empties a file counts as an operation. The two conditions
       exclude each other, so one open counts at most once. */
    if (*name && ((flags & O_CREAT) && !existed)) tick();
    if (*name && (flags & O_TRUNC) && existed) tick();
    int fd = at ? real_openat(dirfd, path, flags, mode) : real_open(path, flags, mode);
    if (fd >= 0 && fd < MAX_FDS) {
        if (*name) opened(fd, name, flags, existed);
        else { fdIsDir[fd] = 1; fdIno[fd] = 1; }
    }
    pthread_mutex_unlock(&lock);
    return fd;
}

int open(const char* path, int flags, ...) {
    /* The mode argument is read only for the flags that require it; otherwise the caller need not
       have passed one. */
    va_list ap; va_start(ap, flags); mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(ap, int) : 0; va_end(ap);
    return openCommon(AT_FDCWD, path, flags, mode, 0);
}
int open64(const char* path, int flags, ...) {
    va_list ap; va_start(ap, flags); mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(ap, int) : 0; va_end(ap);
    return openCommon(AT_FDCWD, path, flags, mode, 0);
}
int openat(int dirfd, const char* path, int flags, ...) {
    va_list ap; va_start(ap, flags); mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(ap, int) : 0; va_end(ap);
    return openCommon(dirfd, path, flags, mode, 1);
}
int openat64(int dirfd, const char* path, int flags, ...) {
    va_list ap; va_start(ap, flags); mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(ap, int) : 0; va_end(ap);
    return openCommon(dirfd, path, flags, mode, 1);
}

int close(int fd) {
    resolve();
    /* Cleared before the real close: once closed, the number can be given to another thread's
       open, and clearing later could wipe that new entry. */
    if (fd >= 0 && fd < MAX_FDS) { pthread_mutex_lock(&lock); fdIno[fd] = 0; fdIsDir[fd] = 0; pthread_mutex_unlock(&lock); }
    return real_close(fd);
}

static ssize_t writeAt(int fd, const void* data, size_t len, off_t off, int positioned) {
    resolve();
    if (!isWatchedFd(fd) || fdIsDir[fd]) return positioned ? real_pwrite(fd, data, len, off) : real_write(fd, data, len);
    pthread_mutex_lock(&lock);
    tick();
    /* Taken before the write, which moves the position. */
    if (!positioned) off = lseek(fd, 0, SEEK_CUR);
    ssize_t n = positioned ? real_pwrite(fd, data, len, off) : real_write(fd, data, len);
    /* Logs only the bytes accepted: a short write of 300 out of 1000 records 300, and a failed one
       records nothing. */
    if (n > 0) addChange(fdIno[fd], 0, off, data, (size_t)n);
    pthread_mutex_unlock(&lock);
    return n;
}
ssize_t write(int fd, const void* data, size_t len) { return writeAt(fd, data, len, 0, 0); }
ssize_t pwrite(int fd, const void* data, size_t len, off_t off) { return writeAt(fd, data, len, off, 1); }
ssize_t pwrite64(int fd, const void* data, size_t len, off_t off) { return writeAt(fd, data, len, off, 1); }

int ftruncate(int fd, off_t len) {
    resolve();
    if (!isWatchedFd(fd) || fdIsDir[fd]) return real_ftruncate(fd, len);
    pthread_mutex_lock(&lock);
    tick();
    int r = real_ftruncate(fd, len);
    if (r == 0) addChange(fdIno[fd], 1, len, NULL, 0);
    pthread_mutex_unlock(&lock);
    return r;
}
int ftruncate64(int fd, off_t len) { return ftruncate(fd, len); }

static int syncCommon(int fd, int data) {
    resolve();
    int r = data ? real_fdatasync(fd) : real_fsync(fd);
    /* A failed sync leaves the log as it was, so those changes can still be lost in a cut. */
    if (!isWatchedFd(fd) || r != 0) return r;
    pthread_mutex_lock(&lock);
    /* Comes before the log is folded in, so a cut at this number treats the sync as not completed. */
    tick();
    if (fdIsDir[fd]) {
        /* Every name change so far is on the disk now. */
        nameOpCount = 0;
        Entry names[MAX_FILES];
        int count = 0;
        /* Names only: syncing the folder does not make the data of its files durable. */
        scanNames(names, &count, 0);
        memcpy(durableNames, names, sizeof(Entry) * count);
        durableCount = count;
    } else {
        char path[64];
        /* Reopening through the descriptor reaches the right file even if it has been renamed or
           unlinked, or was opened for writing only. */
        snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
        Inode* n = inode(fdIno[fd]);
        free(n->durable);
        n->durable = readWhole(path, &n->durableLen);
        /* The new durable copy already includes these changes. The array itself is kept for the
           next ones. */
        for (size_t i = 0; i < n->n; ++i) free(n->changes[i].data);
        n->n = 0;
    }
    pthread_mutex_unlock(&lock);
    return r;
}
int fsync(int fd) { return syncCommon(fd, 0); }
int fdatasync(int fd) { return syncCommon(fd, 1); }

int rename(const char* from, const char* to) {
    resolve();
    const char* a = watched(from);
    const char* b = watched(to);
    /* Recorded only when both names are in the folder; a move across its edge is just forwarded. */
    if (!a || !b || !*a || !*b) return real_rename(from, to);
    pthread_mutex_lock(&lock);
    tick();
    int r = real_rename(from, to);
    if (r == 0) addNameOp(1, a, b, 0);
    pthread_mutex_unlock(&lock);
    return r;
}

int unlink(const char* path) {
    resolve();
    const char* a = watched(path);
    if (!a || !*a) return real_unlink(path);
    pthread_mutex_lock(&lock);
    tick();
    int r = real_unlink(path);
    /* The inode's record stays, because a cut may come before the removal lands, and the file then
       returns with its contents. */
    if (r == 0) addNameOp(2, a, NULL, 0);
    pthread_mutex_unlock(&lock);
    return r;
}
