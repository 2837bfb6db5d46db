// The real pvconv-cli binary under faults: output folders that are read-only, missing or a
// file; a full disk; a drawing removed between the folder listing and its conversion; inputs
// without read permission or that are folders; pattern files cut short at every length. Each
// case checks the exit status and what the user reads on standard error, that nothing partial
// is left in the output folder and that the inputs are unchanged, bytes and time stamps.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "faults/fault_support.h"
#include "pattern/pattern_writer.h"

namespace {

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::string Explain(const CliResult& run) {
    return "status " + std::to_string(run.status) + ", signal " + std::to_string(run.signal) +
           (run.timedout ? ", killed after the time limit" : "") + "\nstdout:\n" + run.out +
           "stderr:\n" + run.err;
}

// text with {in} and {out} standing for the workspace's input and output folders.
std::string Expand(std::string text, const FaultWorkspace& w) {
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"{in}", w.in}, {"{out}", w.out}}) {
        for (std::size_t at; (at = text.find(from)) != std::string::npos;)
            text.replace(at, from.size(), to);
    }
    return text;
}

#define SKIP_WITHOUT_CLI()                    \
    if (access(CliPath().c_str(), X_OK) != 0) \
    GTEST_SKIP() << "pvconv-cli is not built: " << CliPath()

// The output folder faults that need (asotheruser) or do without another user.
void CheckOutputFolderFaults(bool asotheruser) {
    for (const bool protect : {false, true}) {
        for (const OutputFault fault : kOutputFaults) {
            SCOPED_TRACE(std::string(protect ? "protect, " : "convert, ") + Describe(fault));
            FaultWorkspace w;
            const Restrictions restrictions = PrepareOutput(fault, w.out, "square.pvp");
            if (restrictions.asotheruser != asotheruser) continue;
            const Snapshot inputs = TakeSnapshot(w.in);
            const Snapshot outputs = ContentsOf(w.out);

            const CliResult run =
                protect ? RunCli({"protect", "-o", w.out, "--password-stdin", w.in + "/square.pvp"},
                                 restrictions, "abc\n")
                        : RunCli({"convert", "-o", w.out, w.in + "/square.dxf"}, restrictions);
            ASSERT_TRUE(run.started) << Explain(run);

            const std::string target = w.out + "/square.pvp";
            int status = 1;
            std::string message;  // what standard error must say
            switch (fault) {
                case OutputFault::kReadOnly:
                    message = protect ? "Unable to open output file: " + target
                                      : "Unable to open file for writing: '" + target + "'";
                    break;
                case OutputFault::kMissing:
                    status = 2;
                    message = "output directory '" + w.out + "': No such file or directory";
                    break;
                case OutputFault::kNotAFolder:
                    status = 2;
                    message = "output directory '" + w.out + "': Not a directory";
                    break;
                case OutputFault::kFullDisk:
                case OutputFault::kFullDiskOverOld:
                    message = protect
                                  ? "Unable to write out complete file: " + target
                                  : "Error writing pattern file, nothing written: '" + target + "'";
                    break;
            }
            EXPECT_EQ(status, run.status) << Explain(run);
            EXPECT_TRUE(Contains(run.err, "pvconv-cli: ")) << Explain(run);
            EXPECT_TRUE(Contains(run.err, message)) << message << "\n" << Explain(run);
            EXPECT_EQ(outputs, ContentsOf(w.out));
            EXPECT_EQ(inputs, TakeSnapshot(w.in));
        }
    }
}

TEST(CliFaults, OutputFolderFaultsLeaveNothingBehindAndSayWhere) {
    SKIP_WITHOUT_CLI();
    CheckOutputFolderFaults(false);
}

TEST(CliFaults, ReadOnlyOutputFolderAsAnotherUser) {
    SKIP_WITHOUT_CLI();
    SKIP_WITHOUT_OTHER_USER(true);
    CheckOutputFolderFaults(true);
}

// The unreadable inputs that need (asotheruser) or do without another user.
void CheckUnreadableInputs(bool asotheruser) {
    struct Case {
        const char* what;
        std::vector<std::string> args;  // {in} and {out} stand for the folders
        std::function<void(const FaultWorkspace&)> damage;
        bool asotheruser;
        const char* message;  // {in} stands for the input folder
        std::vector<std::string> written;
    };
    const Case cases[] = {
        {"drawing without read permission",
         {"convert", "-o", "{out}", "{in}/square.dxf"},
         [](const FaultWorkspace& w) { chmod((w.in + "/square.dxf").c_str(), 0); },
         true,
         "cannot read '{in}/square.dxf': Permission denied",
         {}},
        {"pattern without read permission, protect",
         {"protect", "-o", "{out}", "--password-stdin", "{in}/square.pvp"},
         [](const FaultWorkspace& w) { chmod((w.in + "/square.pvp").c_str(), 0); },
         true,
         "cannot read '{in}/square.pvp': Permission denied",
         {}},
        {"pattern without read permission, info",
         {"info", "{in}/square.pvp"},
         [](const FaultWorkspace& w) { chmod((w.in + "/square.pvp").c_str(), 0); },
         true,
         "cannot read '{in}/square.pvp': Permission denied",
         {}},
        {"folder named x.dxf among the drawings",
         {"convert", "-o", "{out}", "{in}"},
         [](const FaultWorkspace& w) { mkdir((w.in + "/x.dxf").c_str(), 0755); },
         false,
         "cannot read '{in}/x.dxf': Is a directory",
         {"square.pvp"}},
        {"folder named x.pvp, protect",
         {"protect", "-o", "{out}", "--password-stdin", "{in}/x.pvp"},
         [](const FaultWorkspace& w) { mkdir((w.in + "/x.pvp").c_str(), 0755); },
         false,
         "cannot read '{in}/x.pvp': Is a directory",
         {}},
        {"folder named x.pvp, info",
         {"info", "{in}/x.pvp"},
         [](const FaultWorkspace& w) { mkdir((w.in + "/x.pvp").c_str(), 0755); },
         false,
         "cannot read '{in}/x.pvp': Is a directory",
         {}},
        {"missing drawing",
         {"convert", "-o", "{out}", "{in}/gone.dxf"},
         [](const FaultWorkspace&) {},
         false,
         "cannot read '{in}/gone.dxf': No such file or directory",
         {}},
        {"missing pattern, protect",
         {"protect", "-o", "{out}", "--password-stdin", "{in}/gone.pvp"},
         [](const FaultWorkspace&) {},
         false,
         "cannot read '{in}/gone.pvp': No such file or directory",
         {}},
    };
    for (const Case& c : cases) {
        if (c.asotheruser != asotheruser) continue;
        SCOPED_TRACE(c.what);
        FaultWorkspace w;
        ASSERT_EQ(0, mkdir(w.out.c_str(), 0777));
        chmod(w.out.c_str(), 0777);
        c.damage(w);
        const Snapshot inputs = TakeSnapshot(w.in);
        const auto expand = [&w](const std::string& text) { return Expand(text, w); };
        std::vector<std::string> args;
        for (const std::string& arg : c.args) args.push_back(expand(arg));

        const CliResult run = RunCli(args, Restrictions{RLIM_INFINITY, c.asotheruser}, "abc\n");
        ASSERT_TRUE(run.started) << Explain(run);
        EXPECT_EQ(1, run.status) << Explain(run);
        EXPECT_TRUE(Contains(run.err, "pvconv-cli: " + expand(c.message))) << Explain(run);
        EXPECT_EQ(c.written, EntriesOf(w.out));
        EXPECT_EQ(inputs, TakeSnapshot(w.in));
    }
}

TEST(CliFaults, UnreadableInputsAreNamedWithTheSystemsReason) {
    SKIP_WITHOUT_CLI();
    CheckUnreadableInputs(false);
}

TEST(CliFaults, InputsWithoutReadPermissionAsAnotherUser) {
    SKIP_WITHOUT_CLI();
    SKIP_WITHOUT_OTHER_USER(true);
    CheckUnreadableInputs(true);
}

// The folder is listed with a.dxf and b.dxf; pvconv-cli is held as it opens a.dxf until this
// test has removed b.dxf.
TEST(CliFaults, DrawingRemovedBetweenListingAndConversion) {
    SKIP_WITHOUT_CLI();
    FaultWorkspace w;
    ASSERT_EQ(0, mkdir(w.out.c_str(), 0755));
    ASSERT_EQ(0, rename((w.in + "/square.dxf").c_str(), (w.in + "/b.dxf").c_str()));
    ASSERT_EQ(0, unlink((w.in + "/square.pvp").c_str()));
    WriteFileBytes(w.in + "/a.dxf", ReadFileBytes(w.in + "/b.dxf"));
    const std::string held = w.in + "/a.dxf";

    std::string remover;  // what went wrong on the test's side, if anything
    std::thread remove([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (access((held + ".opened").c_str(), F_OK) != 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                remover = "pvconv-cli never opened a.dxf";
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (unlink((w.in + "/b.dxf").c_str()) != 0) remover = "could not remove b.dxf";
        WriteFileBytes(held + ".go", "");
    });
    // One drawing at a time: b.dxf is only opened once a.dxf has been read, after its removal.
    const CliResult run =
        RunCli({"convert", "-j", "1", "-o", w.out, w.in}, {}, "", 90, PauseWhenOpening(held));
    remove.join();
    ASSERT_EQ("", remover);
    EXPECT_EQ(1, run.status) << Explain(run);
    EXPECT_TRUE(Contains(run.err,
                         "pvconv-cli: cannot read '" + w.in + "/b.dxf': No such file or directory"))
        << Explain(run);
    EXPECT_TRUE(Contains(run.out, "Unable to open file")) << Explain(run);
    EXPECT_EQ(std::vector<std::string>{"a.pvp"}, EntriesOf(w.out));
}

// The default conversion counts what it leaves out (the hint) from the bytes it read: each
// drawing is opened once, however much it leaves out, and the hint is the same.
TEST(CliFaults, TheDefaultConversionOpensEachDrawingOnce) {
    SKIP_WITHOUT_CLI();
    FaultWorkspace w;
    ASSERT_EQ(0, mkdir(w.out.c_str(), 0755));
    const std::string drawing = w.in + "/left.dxf";
    WriteFileBytes(drawing,
                   "0\nSECTION\n2\nENTITIES\n"
                   "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n0\n"
                   "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n1\n"
                   "0\nSPLINE\n8\n0\n70\n0\n"
                   "0\nENDSEC\n0\nEOF\n");
    WriteFileBytes(drawing + ".go", "");
    const CliResult run =
        RunCli({"convert", "-o", w.out, drawing}, {}, "", 90, PauseWhenOpening(drawing));
    EXPECT_EQ(0, run.status) << Explain(run);
    EXPECT_TRUE(Contains(run.out, "hint: --whole would also stitch 1 CIRCLE, 1 SPLINE\n"))
        << Explain(run);
    EXPECT_EQ("opened\n", ReadFileBytes(drawing + ".opened")) << Explain(run);
}

// The file size limit above stands for a full disk; here the disk is full: a small file system
// of its own (tmpfs, in a mount namespace of the child's, so it needs root), filled up after
// an earlier pattern was written into it. Writing fails with ENOSPC, which convert and protect
// report, and the folder keeps exactly the earlier pattern.
TEST(CliFaults, AFullFileSystemLeavesTheEarlierPatternAlone) {
    SKIP_WITHOUT_CLI();
    FaultWorkspace w;
    ASSERT_EQ(0, mkdir(w.out.c_str(), 0755));
    const std::string report = w.root / "report";
    const int ran = RunRestricted({}, [&] {
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", w.out.c_str(), "tmpfs", 0, "size=64k") != 0) {
            WriteFileBytes(report, std::string("unavailable: ") + std::strerror(errno));
            return 0;
        }
        WriteFileBytes(w.out + "/square.pvp", ReadFileBytes(w.in + "/square.pvp"));
        WriteFileBytes(w.out + "/filler", std::string(128 * 1024, 'x'));
        const Snapshot before = ContentsOf(w.out);
        std::string text;
        for (const bool protect : {false, true}) {
            const CliResult run =
                protect ? RunCli({"protect", "-o", w.out, "--password-stdin", w.in + "/square.pvp"},
                                 {}, "abc\n")
                        : RunCli({"convert", "-o", w.out, w.in + "/square.dxf"});
            text += std::to_string(run.status) + "\n" + run.out + run.err +
                    (ContentsOf(w.out) == before ? "unchanged\n" : "changed\n");
        }
        WriteFileBytes(report, text);
        return 0;
    });
    ASSERT_EQ(0, ran);
    const std::string text = ReadFileBytes(report);
    if (text.rfind("unavailable", 0) == 0) GTEST_SKIP() << "no file system of its own: " << text;
    const std::string target = w.out + "/square.pvp";
    EXPECT_EQ("1\n" + w.in + "/square.dxf: Successful Conversion, 5 points, not saved: " +
                  "VOVApp::WriteFile() Error writing pattern file, nothing written: '" + target +
                  "'\npvconv-cli: VOVApp::WriteFile() Error writing pattern file, nothing "
                  "written: '" +
                  target + "'\nunchanged\n" + "1\npvconv-cli: cannot protect '" + w.in +
                  "/square.pvp': VOVApp::SetPatternPassword() Unable to write out complete file: " +
                  target + "\nunchanged\n",
              text);
}

// A file reported as saved lasts through a power cut: its content is synced before it takes
// its name, and the folder holding the name after that, before the command reports it.
TEST(CliFaults, ASavedFileIsSyncedAndSoIsItsFolderEntry) {
    SKIP_WITHOUT_CLI();
    const std::vector<std::pair<std::string, std::vector<std::string>>> commands = {
        {"convert", {"convert", "-o", "{out}", "{in}/square.dxf"}},
        {"protect", {"protect", "-o", "{out}", "--password-stdin", "{in}/square.pvp"}},
        {"render", {"render", "{in}/square.dxf", "-o", "{out}/square.png"}},
    };
    for (const auto& [what, pattern] : commands) {
        SCOPED_TRACE(what);
        FaultWorkspace w;
        ASSERT_EQ(0, mkdir(w.out.c_str(), 0755));
        std::vector<std::string> args;
        for (const std::string& arg : pattern) args.push_back(Expand(arg, w));
        const std::string log = w.root / "syncs";
        const CliResult run = RunCli(args, {}, "abc\n", 60, LogSyncsAndRenames(log));
        ASSERT_EQ(0, run.status) << Explain(run);
        EXPECT_EQ("sync file\nrename\nsync folder\n", ReadFileBytes(log));
    }
}

// Named pipes nobody writes to, devices and folders, named like drawings or pattern files, are
// refused by every command before they are opened: nothing waits or reads for ever, the
// other inputs are handled, and the reason is named.
TEST(CliFaults, InputsThatAreNotRegularFilesAreRefusedUnopened) {
    SKIP_WITHOUT_CLI();
    const char* const kPipe = "Is a named pipe, not a regular file";
    const char* const kDevice = "Is a character device, not a regular file";
    const char* const kFolder = "Is a directory";
    struct Case {
        const char* what;
        std::vector<std::string> args;  // {in} and {out} stand for the folders
        const char* refused;            // the input refused, under {in}
        const char* reason;
        std::vector<std::string> written;  // what the output folder holds afterwards
        const char* resultline;            // on standard output, when there is one
    };
    const Case cases[] = {
        {"convert, a pipe",
         {"convert", "-o", "{out}", "{in}/pipe.dxf"},
         "pipe.dxf",
         kPipe,
         {},
         "{in}/pipe.dxf: failed at line 0: Is a named pipe, not a regular file\n"},
        {"convert, a folder holding a pipe",
         {"convert", "-o", "{out}", "{in}"},
         "pipe.dxf",
         kPipe,
         {"square.pvp"},
         "{in}/pipe.dxf: failed at line 0: Is a named pipe, not a regular file\n"},
        {"convert, a device",
         {"convert", "-o", "{out}", "{in}/zero.dxf"},
         "zero.dxf",
         kDevice,
         {},
         "{in}/zero.dxf: failed at line 0: Is a character device, not a regular file\n"},
        {"convert, --json",
         {"convert", "--json", "-o", "{out}", "{in}/pipe.dxf"},
         "pipe.dxf",
         kPipe,
         {},
         "{\"file\":\"{in}/pipe.dxf\",\"result\":-1,\"outcome\":\"failed\",\"paths\":0,"
         "\"points\":0,\"output\":null,\"reason\":\"Is a named pipe, not a regular file\","
         "\"line\":0}\n"},
        {"info, a pipe", {"info", "{in}/pipe.pvp", "{in}/square.pvp"}, "pipe.pvp", kPipe, {}, ""},
        {"info, a device", {"info", "{in}/zero.pvp"}, "zero.pvp", kDevice, {}, ""},
        {"protect, a pipe",
         {"protect", "-o", "{out}", "--password-stdin", "{in}/pipe.pvp"},
         "pipe.pvp",
         kPipe,
         {},
         ""},
        {"protect, a device",
         {"protect", "-o", "{out}", "--password-stdin", "{in}/zero.pvp"},
         "zero.pvp",
         kDevice,
         {},
         ""},
        {"render, a pipe",
         {"render", "{in}/pipe.dxf", "-o", "{out}/x.png"},
         "pipe.dxf",
         kPipe,
         {},
         ""},
        {"render, a device",
         {"render", "{in}/zero.pvp", "-o", "{out}/x.svg"},
         "zero.pvp",
         kDevice,
         {},
         ""},
        {"render, a folder",
         {"render", "{in}/folder.pvp", "-o", "{out}/x.pdf"},
         "folder.pvp",
         kFolder,
         {},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FaultWorkspace w;
        ASSERT_EQ(0, mkdir(w.out.c_str(), 0755));
        for (const char* pipe : {"pipe.dxf", "pipe.pvp"}) {
            ASSERT_EQ(0, mkfifo((w.in + "/" + pipe).c_str(), 0644));
        }
        for (const char* device : {"zero.dxf", "zero.pvp"}) {
            ASSERT_EQ(0, symlink("/dev/zero", (w.in + "/" + device).c_str()));
        }
        ASSERT_EQ(0, mkdir((w.in + "/folder.pvp").c_str(), 0755));
        const Snapshot inputs = TakeSnapshot(w.in);
        const auto expand = [&w](const std::string& text) { return Expand(text, w); };
        std::vector<std::string> args;
        for (const std::string& arg : c.args) args.push_back(expand(arg));

        const CliResult run = RunCli(args, {}, "abc\n", 20);
        ASSERT_TRUE(run.started) << Explain(run);
        ASSERT_FALSE(run.timedout) << Explain(run);
        EXPECT_EQ(1, run.status) << Explain(run);
        EXPECT_TRUE(Contains(run.err, "pvconv-cli: cannot read '" + w.in + "/" + c.refused +
                                          "': " + c.reason + "\n"))
            << Explain(run);
        if (*c.resultline) {
            EXPECT_TRUE(Contains(run.out, expand(c.resultline))) << Explain(run);
        }
        EXPECT_EQ(c.written, EntriesOf(w.out));
        EXPECT_EQ(inputs, TakeSnapshot(w.in));
    }
}

// A picture that does not fit the disk is not left half written, in any format, and an earlier
// picture of the same name stays as it was.
TEST(CliFaults, RenderOnAFullDiskLeavesTheEarlierPictureAlone) {
    SKIP_WITHOUT_CLI();
    for (const char* name : {"x.png", "x.svg", "x.pdf"}) {
        SCOPED_TRACE(name);
        FaultWorkspace w;
        ASSERT_EQ(0, mkdir(w.out.c_str(), 0777));
        const std::string picture = w.out + "/" + name;
        WriteFileBytes(picture, "an earlier picture\n");
        const Snapshot outputs = ContentsOf(w.out);
        Restrictions fulldisk;
        fulldisk.filesizelimit = 24;

        const CliResult run = RunCli({"render", w.in + "/square.dxf", "-o", picture}, fulldisk);
        ASSERT_TRUE(run.started) << Explain(run);
        EXPECT_EQ(1, run.status) << Explain(run);
        EXPECT_TRUE(
            Contains(run.err, "pvconv-cli: cannot write '" + picture + "': File too large\n"))
            << Explain(run);
        EXPECT_EQ(outputs, ContentsOf(w.out));
    }
}

// A protected pattern cut at every length from 0 to its full size (some cuts ending in bytes
// that look like an end chunk), all given to one call of protect and one of info: only the
// whole file is copied and reads as well formed.
TEST(CliFaults, PatternCutShortAtEveryLength) {
    SKIP_WITHOUT_CLI();
    FaultWorkspace w;
    ASSERT_EQ(0, mkdir(w.out.c_str(), 0755));
    const std::string full = ProtectedPatternWithEndChunkInside(w.root.path());
    ASSERT_GT(full.size(), 60u);

    const std::string cuts = w.root / "cuts";
    ASSERT_EQ(0, mkdir(cuts.c_str(), 0755));
    std::vector<std::string> files;
    for (std::size_t length = 0; length <= full.size(); ++length) {
        char name[32];
        std::snprintf(name, sizeof name, "cut%03zu.pvp", length);
        files.push_back(cuts + "/" + name);
        WriteFileBytes(files.back(), full.substr(0, length));
    }
    const Snapshot inputs = TakeSnapshot(cuts);

    std::vector<std::string> args{"protect", "-o", w.out, "--password-stdin"};
    args.insert(args.end(), files.begin(), files.end());
    const CliResult protect = RunCli(args, {}, "xyz\n");
    EXPECT_EQ(1, protect.status) << Explain(protect);
    for (std::size_t length = 0; length < full.size(); ++length) {
        const CutShortMessage why = ExpectedCutShortMessage(full.substr(0, length), files[length]);
        const std::string said = "pvconv-cli: cannot protect '" + files[length] + "': " + why.begin;
        const std::size_t at = protect.err.find(said);
        ASSERT_NE(std::string::npos, at) << said << "\n" << Explain(protect);
        const std::size_t lineend = protect.err.find('\n', at);
        EXPECT_EQ(
            why.end.empty() ? at + said.size() : protect.err.find(why.end, at) + why.end.size(),
            lineend)
            << length << "\n"
            << Explain(protect);
    }
    char whole[32];
    std::snprintf(whole, sizeof whole, "cut%03zu.pvp", full.size());
    EXPECT_EQ(std::vector<std::string>{whole}, EntriesOf(w.out));
    EXPECT_EQ(full.size() + 12, ReadFileBytes(w.out + "/" + whole).size());

    args = {"info", "--json"};
    args.insert(args.end(), files.begin(), files.end());
    const CliResult info = RunCli(args);
    EXPECT_EQ(1, info.status) << Explain(info);
    std::size_t well_formed = 0, lines = 0;
    for (std::size_t at = 0; at < info.out.size(); at = info.out.find('\n', at) + 1) {
        const std::string line = info.out.substr(at, info.out.find('\n', at) - at);
        ++lines;
        if (Contains(line, "\"wellformed\":true")) {
            ++well_formed;
            EXPECT_TRUE(Contains(line, whole)) << line;
        } else {
            EXPECT_TRUE(Contains(line, "\"wellformed\":false")) << line;
        }
        if (info.out.find('\n', at) == std::string::npos) break;
    }
    EXPECT_EQ(files.size(), lines) << Explain(info);
    EXPECT_EQ(1u, well_formed) << Explain(info);
    EXPECT_EQ(inputs, TakeSnapshot(cuts));
}

TEST(CliFaults, InfoOnAPatternAnnouncingFourBillionPoints) {
    SKIP_WITHOUT_CLI();
    FaultWorkspace w;
    const std::string bytes = std::string(kPatternMagicV2, kPatternMagicSize) +
                              FromHex(
                                  "00 00 00 00 00 00 00 00 04 00 00 00 01 00 00 00 41 "
                                  "07 00 00 00 FC FF FF FF 00 00 C0 3F 00 00 10 C0 "
                                  "01 00 00 00 00 00 00 00");
    WriteFileBytes(w.in + "/huge.pvp", bytes);
    const CliResult run = RunCli({"info", w.in + "/huge.pvp"});
    EXPECT_EQ(1, run.status) << Explain(run);
    EXPECT_TRUE(Contains(run.out, "points chunk at offset 33 has an impossible size 4294967292"))
        << Explain(run);
}

}  // namespace
