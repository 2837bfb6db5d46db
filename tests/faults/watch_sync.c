/* Preloaded into pvconv-cli by the fault tests (LD_PRELOAD) to see in which order it makes a
 * written file last: when PVCONV_SYNC_LOG names a file, every fsync appends "sync file" or
 * "sync folder" (what the descriptor is) to it and every rename appends "rename". */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static void Note(const char* what) {
    const char* log = getenv("PVCONV_SYNC_LOG");
    if (!log) return;
    const int fd = open(log, O_CREAT | O_WRONLY | O_APPEND, 0644);
    if (fd < 0) return;
    if (write(fd, what, strlen(what)) < 0) {
        /* The test sees the line missing. */
    }
    close(fd);
}

int fsync(int fd) {
    static int (*real)(int);
    if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    struct stat info;
    if (fstat(fd, &info) == 0) Note(S_ISDIR(info.st_mode) ? "sync folder\n" : "sync file\n");
    return real(fd);
}

int rename(const char* from, const char* to) {
    static int (*real)(const char*, const char*);
    if (!real) real = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
    Note("rename\n");
    return real(from, to);
}
