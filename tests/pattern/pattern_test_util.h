#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <string>

#include "dxf/dxf_lib.h"

// A record as the conversion leaves it: the given points as plines[0].
inline DxfLib RecordWith(std::vector<Point> points, std::string comments = "") {
    DxfLib record;
    record.trace = nullptr;
    record.plines.push_back(Polyline{std::move(points)});
    record.comments = std::move(comments);
    return record;
}

// Collects what a function writes to a log stream.
class LogCapture {
public:
    LogCapture() : stream_(open_memstream(&buffer_, &size_)) {}
    ~LogCapture() {
        if (stream_) std::fclose(stream_);
        std::free(buffer_);
    }
    std::FILE* stream() { return stream_; }
    std::string text() {
        std::fflush(stream_);
        return std::string(buffer_, size_);
    }

private:
    char* buffer_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* stream_;
};

// Runs body in a child process whose files may not grow beyond limit bytes (a full disk as
// the writer sees it: writes fail with EFBIG, SIGXFSZ ignored). Returns the body's result.
inline int WithFileSizeLimit(rlim_t limit, const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit rl{limit, limit};
        setrlimit(RLIMIT_FSIZE, &rl);
        _exit(body() == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? (WEXITSTATUS(status) == 0 ? 0 : -1) : -2;
}
