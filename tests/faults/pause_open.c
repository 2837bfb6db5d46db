/* Preloaded into pvconv-cli by the fault tests (LD_PRELOAD) to hold a conversion at a known
 * point: when PVCONV_PAUSE_OPEN names a path, opening that path with fopen first adds a line
 * to "<path>.opened" (one line for each opening), then waits until "<path>.go" exists (at
 * most a minute) before it opens. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void PauseAt(const char* path) {
    const char* pause = getenv("PVCONV_PAUSE_OPEN");
    if (!pause || strcmp(pause, path) != 0) return;
    char marker[4096];
    snprintf(marker, sizeof marker, "%s.opened", path);
    const int fd = open(marker, O_CREAT | O_WRONLY | O_APPEND, 0644);
    if (fd >= 0) {
        if (write(fd, "opened\n", 7) != 7) {
            /* The marker exists all the same. */
        }
        close(fd);
    }
    snprintf(marker, sizeof marker, "%s.go", path);
    for (int i = 0; i < 6000 && access(marker, F_OK) != 0; ++i) usleep(10000);
}

typedef FILE* (*OpenFunction)(const char*, const char*);

FILE* fopen(const char* path, const char* mode) {
    static OpenFunction real;
    if (!real) real = (OpenFunction)dlsym(RTLD_NEXT, "fopen");
    PauseAt(path);
    return real(path, mode);
}

FILE* fopen64(const char* path, const char* mode) {
    static OpenFunction real;
    if (!real) real = (OpenFunction)dlsym(RTLD_NEXT, "fopen64");
    PauseAt(path);
    return real(path, mode);
}
