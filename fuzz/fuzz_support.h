// Shared by the fuzz targets: a check that aborts (libFuzzer and the replay tests both treat
// an abort as a finding) and one scratch directory per process for targets that need files.
// The whole-file helpers come from the tests' support header.
#pragma once

#include <ftw.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/temp_dir.h"  // ReadFileBytes, WriteFileBytes

#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (0)

// A directory made once per process, on a memory file system when there is one (the writers
// sync every file they commit; on a disk that would dominate each run), removed at exit.
inline const char* ScratchDir() {
    static char path[512] = "";
    if (path[0] == '\0') {
        const char* base = std::getenv("TMPDIR");
        if (!base || !*base) base = access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm" : "/tmp";
        std::snprintf(path, sizeof path, "%s/pvconv-fuzz-XXXXXX", base);
        FUZZ_CHECK(mkdtemp(path) != nullptr);
        std::atexit([] {
            nftw(
                ScratchDir(),
                [](const char* entry, const struct stat*, int, FTW*) { return std::remove(entry); },
                16, FTW_DEPTH | FTW_PHYS);
        });
    }
    return path;
}

inline std::string ScratchPath(const std::string& name) {
    return std::string(ScratchDir()) + "/" + name;
}
