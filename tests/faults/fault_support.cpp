/*
 * Runs code and the pvconv-cli binary in forked children under a file size limit or as the user
 * nobody, and records folders so tests can compare them before and after a workflow. RunRestricted
 * and RunCli both fork, apply the restrictions in the child through Apply, and turn the child's
 * exit into a result. The exit codes 125 and 126 separate "could not restrict" and "could not
 * exec" from the code's own outcome. FaultWorkspace and PrepareOutput build the input tree and the
 * faulty output folder the children write into, and TakeSnapshot, ContentsOf and EntriesOf
 * describe folders for equality checks.
 */
#include "faults/fault_support.h"

#include <fcntl.h>
#include <ftw.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pattern/file_names.h"
#include "pattern/password.h"
#include "pattern/pattern_writer.h"
#include "support/dxf_fixtures.h"
#include "support/log_names.h"

namespace {

constexpr uid_t kNobody = 65534;

// In a child after fork: applies the restrictions; false when a user switch failed.
bool Apply(const Restrictions& restrictions) {
    if (restrictions.filesizelimit != RLIM_INFINITY) {
        // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of killing the
        // child, so the code under test sees the error and logs it like a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{restrictions.filesizelimit, restrictions.filesizelimit};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
    }
    // Only root can switch users; a non-root run already has permissions enforced, so nothing is
    // done and true is returned.
    if (restrictions.asotheruser && geteuid() == 0) {
        // Supplementary groups and the group go first: once setuid has dropped root, the group can
        // no longer be changed.
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) {
            return false;
        }
    }
    return true;
}

constexpr int kCannotRestrict = 125;
constexpr int kCannotExec = 126;

}  // namespace

FaultWorkspace::FaultWorkspace() : in(root / "in"), out(root / "out") {
    using dxftest::LineEntity;
    const std::string square =
        dxftest::Drawing(LineEntity(0, 0, 10, 0) + LineEntity(10, 0, 10, 10) +
                         LineEntity(10, 10, 0, 10) + LineEntity(0, 10, 0, 0));
    mkdir(in.c_str(), 0755);
    WriteFileBytes(in + "/square.dxf", square);
    DxfLib record;
    record.trace = nullptr;
    // The pattern is made from the same drawing parsed in memory, so square.pvp matches
    // square.dxf; trace is null to keep fixture building silent.
    EXPECT_TRUE(record.ParseMemory(square.data(), square.size()).ok());
    EXPECT_TRUE(
        WritePatternFile(record, in + "/square.pvp", "square", nullptr, kWriterLogName).ok());
    // Without this, a child running as nobody could neither read in/ nor create out/ under the
    // root.
    OpenToEveryone(root.path());
}

std::string ProtectedPatternWithEndChunkInside(const std::string& scratchdir) {
    DxfLib record;
    record.trace = nullptr;
    record.plines.push_back(
        Polyline{{{0, 0, 0}, {1.401298464324817e-45, 0, 0}, {10, 0, 0}, {10, 10, 0}}});
    record.comments = "made to be cut\n";
    // Both scratch files are removed before returning, so only the bytes leave this function and
    // scratchdir is left as it was.
    const std::string plain = scratchdir + "/lookalike.pvp";
    const std::string protectedcopy = scratchdir + "/lookalike-protected.pvp";
    EXPECT_TRUE(WritePatternFile(record, plain, "lookalike", nullptr, kWriterLogName).ok());
    EXPECT_TRUE(
        SetPatternPassword(plain, protectedcopy, "abc", nullptr, nullptr, nullptr, kPasswordLogName)
            .ok());
    const std::string bytes = ReadFileBytes(protectedcopy);
    unlink(plain.c_str());
    unlink(protectedcopy.c_str());
    return bytes;
}

CutShortMessage ExpectedCutShortMessage(const std::string& cut, const std::string& path) {
    static const char kEndChunk[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    const std::string head = "VOVApp::SetPatternPassword() ";
    // Shorter than the magic, the file is not recognised at all; otherwise its last 8 bytes decide
    // between the missing-end-chunk message and the damaged message, which is split around a
    // problem text that varies.
    if (cut.size() < kPatternMagicSize)
        return {head + "Does not appear to be a pattern file: " + path, ""};
    if (cut.compare(cut.size() - 8, 8, kEndChunk, 8) != 0) {
        return {head + "File does not end with an end chunk: " + path, ""};
    }
    return {head + "The pattern file is damaged (", "): " + path};
}

std::string OtherUserUnavailable(bool runscli) {
    // Computed once per process: a child that switches to nobody and returns 0 proves the switch
    // works.
    static const std::string why = [] {
        if (geteuid() != 0) return std::string();
        if (RunRestricted(Restrictions{RLIM_INFINITY, true}, [] { return 0; }) == 0)
            return std::string();
        return std::string(
            "running as root and cannot switch to the user nobody (65534), so file "
            "permissions cannot be tested");
    }();
    // The CLI check runs only for root with a working switch, and is also cached after its first
    // run.
    if (!why.empty() || !runscli || geteuid() != 0) return why;
    static const bool runs = RunCli({"--help"}, Restrictions{RLIM_INFINITY, true}).status == 0;
    return runs ? std::string() : "the user nobody (65534) cannot run " + CliPath();
}

int RunRestricted(const Restrictions& restrictions, const std::function<int()>& body) {
    // Flushing before fork keeps buffered stdio output from being written by both processes.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return -2;
    if (child == 0) {
        if (!Apply(restrictions)) _exit(kCannotRestrict);
        // _exit skips the parent's atexit handlers and stream flushing; any nonzero body result
        // becomes 1, so 1 means "body failed" and every other status maps to -2.
        _exit(body() == 0 ? 0 : 1);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status)) return -2;
    if (WEXITSTATUS(status) == 0) return 0;
    return WEXITSTATUS(status) == 1 ? -1 : -2;
}

void OpenToEveryone(const std::string& dir) {
    nftw(
        dir.c_str(),
        [](const char* path, const struct stat* info, int, FTW*) {
            chmod(path, (info->st_mode & 07777) | (S_ISDIR(info->st_mode) ? 0755 : 0444));
            return 0;
        },
        16, FTW_PHYS);
    chmod(dir.c_str(), 0777);
}

namespace {

// The settings that preload library with one setting of its own.
std::vector<std::string> Preloading(const std::string& library, const std::string& setting) {
    // A sanitizer build would refuse a library loaded ahead of its runtime.
    const char* asan = std::getenv("ASAN_OPTIONS");
    return {"LD_PRELOAD=" + library, setting,
            std::string("ASAN_OPTIONS=") + (asan && *asan ? std::string(asan) + ":" : "") +
                "verify_asan_link_order=0"};
}

}  // namespace

std::vector<std::string> PauseWhenOpening(const std::string& path) {
    return Preloading(PVCONV_PAUSE_OPEN_LIBRARY, "PVCONV_PAUSE_OPEN=" + path);
}

std::vector<std::string> LogSyncsAndRenames(const std::string& log) {
    return Preloading(PVCONV_WATCH_SYNC_LIBRARY, "PVCONV_SYNC_LOG=" + log);
}

std::string CliPath() { return PVCONV_BIN_DIR "/pvconv-cli"; }

CliResult RunCli(const std::vector<std::string>& args, const Restrictions& restrictions,
                 const std::string& input, int timeoutseconds,
                 const std::vector<std::string>& environment) {
    CliResult result;
    int in[2], out[2], err[2];
    // If a pipe cannot be made, the result has started false and nothing is run.
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return result;
    std::vector<std::string> argstrings{CliPath()};
    argstrings.insert(argstrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : argstrings) argv.push_back(arg.data());
    argv.push_back(nullptr);

    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // The standard streams are redirected before Apply and setenv, so everything the child
        // reports goes through the pipes; the originals are closed so that EOF reaches the parent
        // once the child exits.
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        if (!Apply(restrictions)) _exit(kCannotRestrict);
        for (const std::string& setting : environment) {
            const std::size_t equals = setting.find('=');
            // The value is everything after the first '=', so "A=b=c" sets A to "b=c".
            setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
        }
        execv(argv[0], argv.data());
        _exit(kCannotExec);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // The input is a password or nothing: far below what a pipe buffers. A command that does
    // not read it may have ended already; that closed pipe must not end this process.
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous);
    if (!input.empty() && write(in[1], input.data(), input.size()) < 0 && errno != EPIPE) {
        std::perror("stdin");
    }
    sigaction(SIGPIPE, &previous, nullptr);
    close(in[1]);

    // The poll timeout of 200 ms lets the deadline be checked at least that often, even when the
    // child writes nothing.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutseconds);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    while (open > 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            // After the kill the loop ends; the waitpid below still reaps the child, and
            // result.signal shows SIGKILL.
            kill(child, SIGKILL);
            result.timedout = true;
            break;
        }
        if (poll(fds, 2, 200) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            // POLLHUP is included so a closed pipe is read; the read then returns 0 and the pipe
            // is closed and counted off.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buffer[4096];
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (const pollfd& fd : fds) {
        if (fd.fd >= 0) close(fd.fd);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        result.status = WEXITSTATUS(status);
        // The statuses 125 and 126 come from the failure paths of the child set up above, so they
        // count as not started; a command that exits with one of them itself is counted the same
        // way.
        result.started = result.status != kCannotExec && result.status != kCannotRestrict;
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
        result.started = true;
    }
    return result;
}

Snapshot TakeSnapshot(const std::string& dir) {
    Snapshot snapshot;
    // Depth-first with an explicit stack; the empty relative path stands for dir itself and is
    // stored as ".".
    std::vector<std::string> pending{""};
    while (!pending.empty()) {
        const std::string relative = pending.back();
        pending.pop_back();
        const std::string path = relative.empty() ? dir : dir + "/" + relative;
        struct stat info;
        // lstat does not follow links, and an entry that cannot be read is left out, so a missing
        // dir gives an empty snapshot.
        if (lstat(path.c_str(), &info) != 0) continue;
        // An entry reads like "33188 12 1700000000.123456789" plus the content for regular files,
        // so any change in mode, size, time or bytes makes snapshots differ.
        std::string entry = std::to_string(info.st_mode) + " " + std::to_string(info.st_size) +
                            " " + std::to_string(info.st_mtim.tv_sec) + "." +
                            std::to_string(info.st_mtim.tv_nsec);
        if (S_ISREG(info.st_mode)) entry += " " + ReadFileBytes(path);
        snapshot[relative.empty() ? "." : relative] = entry;
        if (S_ISDIR(info.st_mode)) {
            for (const std::string& name : EntriesOf(path)) {
                pending.push_back(relative.empty() ? name : relative + "/" + name);
            }
        }
    }
    return snapshot;
}

std::vector<std::string> EntriesOf(const std::string& dir) {
    std::vector<std::string> names;
    ListDirectory(dir, names);
    // Sorting makes the list comparable regardless of the order the directory returns its entries.
    std::sort(names.begin(), names.end());
    return names;
}

Snapshot ContentsOf(const std::string& dir) {
    Snapshot snapshot = TakeSnapshot(dir);
    struct stat info;
    // When out is a file (kNotAFolder), its own entry stays, so a change to that file is still
    // seen.
    if (stat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) snapshot.erase(".");
    return snapshot;
}

const char* Describe(OutputFault fault) {
    switch (fault) {
        case OutputFault::kReadOnly:
            return "read-only output folder";
        case OutputFault::kMissing:
            return "missing output folder";
        case OutputFault::kNotAFolder:
            return "output folder is a file";
        case OutputFault::kFullDisk:
            return "full disk";
        case OutputFault::kFullDiskOverOld:
            return "full disk, earlier pattern in the way";
    }
    return "?";
}

Restrictions PrepareOutput(OutputFault fault, const std::string& out, const std::string& oldname) {
    Restrictions restrictions;
    switch (fault) {
        case OutputFault::kReadOnly:
            // chmod sets the mode exactly, since mkdir's mode is reduced by the umask; asotheruser
            // is set because root would write regardless of the mode.
            mkdir(out.c_str(), 0555);
            chmod(out.c_str(), 0555);
            restrictions.asotheruser = true;
            break;
        case OutputFault::kMissing:
            break;
        case OutputFault::kNotAFolder:
            WriteFileBytes(out, "a file, not a folder\n");
            break;
        case OutputFault::kFullDiskOverOld:
            mkdir(out.c_str(), 0777);
            WriteFileBytes(out + "/" + oldname, "an earlier pattern that must survive\n");
            // A 24-byte limit lets the writer create the file and then fails part of the way; the
            // earlier file must keep its content.
            restrictions.filesizelimit = 24;
            break;
        case OutputFault::kFullDisk:
            mkdir(out.c_str(), 0777);
            restrictions.filesizelimit = 24;
            break;
    }
    return restrictions;
}
