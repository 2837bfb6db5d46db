// Fault injection for the workflow tests: running code or the real pvconv-cli binary with a
// file size limit (a full disk as a writer sees it) or as another user (so that permissions
// count even when the tests run as root), and snapshots of folders that show whether
// anything was changed or left behind.
#pragma once

#include <sys/resource.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/temp_dir.h"

// A scratch tree open to every user: in/ holds square.dxf, a drawing of a 10 x 10 square,
// and square.pvp, the pattern converted from it; out is the output folder's path (not made).
struct FaultWorkspace {
    FaultWorkspace();
    TempDir root;
    const std::string in, out;
};

// The bytes of a protected pattern (name, points, comments, password and end chunks) with a
// point stored as the bytes of an end chunk (x the smallest float above 0, y 0): cut right
// behind that point, the file ends the way a whole one does.
std::string ProtectedPatternWithEndChunkInside(const std::string& scratchdir);

// What protection logs for the pattern file path holding cut, a pattern file cut short: its
// last line, or (for a damaged chunk sequence) the line's beginning and end around the problem.
struct CutShortMessage {
    std::string begin, end;
};
CutShortMessage ExpectedCutShortMessage(const std::string& cut, const std::string& path);

struct Restrictions {
    rlim_t filesizelimit = RLIM_INFINITY;  // no file may grow beyond this (SIGXFSZ ignored)
    bool asotheruser = false;              // run as nobody when the tests run as root
};

// The settings that make pvconv-cli stop when it opens path (with fopen) until the test lets
// it go: it creates path + ".opened", then waits for path + ".go" (tests/faults/pause_open.c).
std::vector<std::string> PauseWhenOpening(const std::string& path);

// The settings that make pvconv-cli append a line to log for each fsync ("sync file" or
// "sync folder", what the descriptor is) and each rename ("rename"), in the order it makes
// them (tests/faults/watch_sync.c).
std::vector<std::string> LogSyncsAndRenames(const std::string& log);

// Empty when code can run as a user whom permissions restrict (the tests do not run as
// root, or root can switch to nobody, 65534); otherwise why not, for a skip message. With
// runscli, that user must also be able to run pvconv-cli, which fails when a folder above the
// build is closed to other users.
std::string OtherUserUnavailable(bool runscli = false);

// Skips the running test, with the reason, when it cannot run code as another user. The cases
// that need one are tests of their own, so a skip leaves out exactly those.
#define SKIP_WITHOUT_OTHER_USER(runscli)                                \
    do {                                                                \
        const std::string unavailable_ = OtherUserUnavailable(runscli); \
        if (!unavailable_.empty()) GTEST_SKIP() << unavailable_;        \
    } while (0)

// Runs body in a child process under the restrictions. Returns body's result (0 or -1), or
// -2 when the child did not end normally.
int RunRestricted(const Restrictions& restrictions, const std::function<int()>& body);

// Makes dir and everything below it readable (and folders enterable) by every user, so a
// child running as nobody can reach the inputs; the folder given is also made writable.
void OpenToEveryone(const std::string& dir);

struct CliResult {
    bool started = false;  // false: the binary could not be run at all
    int status = -1;       // exit status; -1 when it did not exit normally
    int signal = 0;
    bool timedout = false;
    std::string out, err;
};

std::string CliPath();

// Runs pvconv-cli with args under the restrictions, input on its standard input and the
// NAME=value settings of environment added, and kills it after timeoutseconds. Standard
// output and error are pipes, so a file size limit does not touch them.
CliResult RunCli(const std::vector<std::string>& args, const Restrictions& restrictions = {},
                 const std::string& input = "", int timeoutseconds = 120,
                 const std::vector<std::string>& environment = {});

// Every entry below dir (relative path) with its type, size, modification time and, for
// files, content: two equal snapshots mean nothing was added, removed or touched.
using Snapshot = std::map<std::string, std::string>;
Snapshot TakeSnapshot(const std::string& dir);

// The same without the entry of dir itself when it is a folder: whether files were added,
// removed or changed inside, whatever happened to the folder's own time stamp.
Snapshot ContentsOf(const std::string& dir);

// The entry names of dir, sorted; empty when it cannot be listed.
std::vector<std::string> EntriesOf(const std::string& dir);

// Output folder faults, prepared the same way for the core and the command-line tests.
enum class OutputFault {
    kReadOnly,         // a folder the user may not write to
    kMissing,          // no such folder
    kNotAFolder,       // a regular file where the folder should be
    kFullDisk,         // room for the first 24 bytes of any file
    kFullDiskOverOld,  // the same with an earlier pattern of the same name in the folder
};
const char* Describe(OutputFault fault);
constexpr OutputFault kOutputFaults[] = {OutputFault::kReadOnly, OutputFault::kMissing,
                                         OutputFault::kNotAFolder, OutputFault::kFullDisk,
                                         OutputFault::kFullDiskOverOld};

// Makes out (which must not exist yet) into the faulty output folder, with oldname holding an
// earlier pattern for kFullDiskOverOld, and returns what the writing process must run under.
Restrictions PrepareOutput(OutputFault fault, const std::string& out, const std::string& oldname);
