// The progress indicator of convert appears only on a terminal, and only for batches long
// enough to wait for; scripts reading pipes or JSON never see it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/cli_runner.h"
#include "support/temp_dir.h"

namespace {

// Runs pvconv-cli with standard error on a pseudo-terminal; returns what the terminal got.
std::string RunWithTerminalStderr(const std::vector<std::string>& args) {
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return "openpty failed";
    const std::string binary = std::string(PVCONV_BIN_DIR) + "/pvconv-cli";
    std::vector<const char*> argv{binary.c_str()};
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        dup2(slave, STDERR_FILENO);
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, STDOUT_FILENO);
        close(master);
        execv(binary.c_str(), const_cast<char* const*>(argv.data()));
        _exit(127);
    }
    close(slave);
    std::string terminal;
    char buffer[4096];
    for (;;) {
        pollfd fd{master, POLLIN, 0};
        if (poll(&fd, 1, 30000) <= 0) break;
        const ssize_t got = read(master, buffer, sizeof buffer);
        if (got <= 0) break;  // EIO once the child has closed its end
        terminal.append(buffer, static_cast<size_t>(got));
    }
    close(master);
    int status = 0;
    waitpid(child, &status, 0);
    return terminal;
}

TEST(ConvertProgress, ShownOnATerminalForLongBatchesOnly) {
    TempDir in, out;
    const std::string drawing = ReadFileBytes(CliDataPath("square.dxf"));
    for (const char* name : {"a.dxf", "b.dxf", "c.dxf", "d.dxf", "e.dxf"})
        WriteFileBytes(in / name, drawing);

    const std::string shown = RunWithTerminalStderr({"convert", "-o", out.path(), in.path()});
    EXPECT_NE(std::string::npos, shown.find("[1/5] " + (in / "a.dxf"))) << shown;
    EXPECT_NE(std::string::npos, shown.find("[5/5] " + (in / "e.dxf"))) << shown;

    const std::string json =
        RunWithTerminalStderr({"convert", "--json", "-o", out.path(), in.path()});
    EXPECT_EQ(std::string::npos, json.find("[1/5]")) << json;

    const std::string few =
        RunWithTerminalStderr({"convert", "-o", out.path(), in / "a.dxf", in / "b.dxf"});
    EXPECT_EQ(std::string::npos, few.find("[1/2]")) << few;

    const CliRun piped = RunCliBinary({"convert", "-o", out.path(), in.path()});
    EXPECT_EQ(0, piped.status);
    EXPECT_EQ(std::string::npos, piped.err.find("[1/5]"));
}

}  // namespace
