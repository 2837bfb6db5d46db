// The conversion and protection workflows on the core, as the GUI runs them, under faults:
// output folders that are read-only, missing or a file; a full disk; inputs that vanish
// after the listing, cannot be read or are folders; pattern files cut short at every length.
// Every case checks what the log says, that nothing partial is left in the output folder
// and that the inputs are unchanged, bytes and time stamps.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "faults/fault_support.h"
#include "pattern/conversion.h"
#include "pattern/file_names.h"
#include "pattern/password.h"
#include "pattern/pattern_reader.h"
#include "pattern/pattern_writer.h"
#include "support/log_names.h"
#include "support/temp_dir.h"

namespace {

enum class Job { kConvert, kProtect };

// The fault workspace, running the core's workflows with their log lines and traces kept.
class Workspace : public FaultWorkspace {
public:
    // Runs the job on the named input under the restrictions; returns its result and leaves
    // its log lines and traces in logtext. They travel through a pipe, which no file size
    // limit touches; they are far less than a pipe holds.
    int Run(Job job, const std::string& file, const Restrictions& restrictions) {
        int fds[2];
        if (pipe(fds) != 0) return -3;
        const int result = RunRestricted(restrictions, [&] {
            close(fds[0]);
            std::FILE* stream = fdopen(fds[1], "w");
            const int status = job == Job::kConvert
                                   ? ConvertAndSave(file, stream)
                                   : SetPatternPassword(in + "/" + file, out + "/" + file, "abc",
                                                        stream, nullptr, nullptr, kPasswordLogName)
                                         .status();
            std::fclose(stream);
            return status;
        });
        close(fds[1]);
        logtext.clear();
        char buffer[4096];
        for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;)
            logtext.append(buffer, got);
        close(fds[0]);
        return result;
    }

    std::string logtext;

private:
    // The batch step converts the file; Accept saves the result under its normalised name.
    int ConvertAndSave(const std::string& file, std::FILE* stream) {
        DxfLib record;
        record.trace = [stream](const std::string& text) { std::fputs(text.c_str(), stream); };
        const ConversionResult result = ConvertDxfFile(in, file, record);
        if (!OutcomeKeepsRecord(result.outcome)) return -1;
        const std::string name = NormalizePatternName(record.patternname);
        return WritePatternFile(record, out + "/" + name + ".pvp", name, stream, kWriterLogName)
            .status();
    }
};

std::string LastLogLine(const std::string& text) {
    std::string trimmed = text;
    while (!trimmed.empty() && trimmed.back() == '\n') trimmed.pop_back();
    return trimmed.substr(trimmed.rfind('\n') == std::string::npos ? 0 : trimmed.rfind('\n') + 1);
}

// The output folder faults that need (asotheruser) or do without another user.
void CheckOutputFolderFaults(bool asotheruser) {
    for (const Job job : {Job::kConvert, Job::kProtect}) {
        for (const OutputFault fault : kOutputFaults) {
            const char* what = job == Job::kConvert ? "convert" : "protect";
            SCOPED_TRACE(std::string(what) + ", " + Describe(fault));
            Workspace w;
            const Restrictions restrictions = PrepareOutput(fault, w.out, "square.pvp");
            if (restrictions.asotheruser != asotheruser) continue;
            const Snapshot inputs = TakeSnapshot(w.in);
            const Snapshot outputs = ContentsOf(w.out);

            EXPECT_EQ(-1, w.Run(job, "square." + std::string(job == Job::kConvert ? "dxf" : "pvp"),
                                restrictions));

            const std::string target = w.out + "/square.pvp";
            const bool fulldisk =
                fault == OutputFault::kFullDisk || fault == OutputFault::kFullDiskOverOld;
            std::string expected;
            if (job == Job::kConvert) {
                expected =
                    fulldisk
                        ? "VOVApp::WriteFile() Error writing pattern file, nothing written: '" +
                              target + "'"
                        : "VOVApp::WriteFile() Unable to open file for writing: '" + target + "'";
            } else {
                expected =
                    fulldisk ? "VOVApp::SetPatternPassword() Unable to write out complete file: " +
                                   target
                             : "VOVApp::SetPatternPassword() Unable to open output file: " + target;
            }
            EXPECT_EQ(expected, LastLogLine(w.logtext)) << w.logtext;
            EXPECT_EQ(outputs, ContentsOf(w.out));
            EXPECT_EQ(inputs, TakeSnapshot(w.in));
        }
    }
}

TEST(CoreFaults, OutputFolderFaultsLeaveNothingBehindAndSayWhere) {
    CheckOutputFolderFaults(false);
}

TEST(CoreFaults, ReadOnlyOutputFolderAsAnotherUser) {
    SKIP_WITHOUT_OTHER_USER(false);
    CheckOutputFolderFaults(true);
}

// The input faults that need (asotheruser) or do without another user.
void CheckInputFaults(bool asotheruser) {
    struct Case {
        const char* what;
        Job job;
        const char* file;
        std::function<void(const Workspace&)> damage;  // after the folder was listed
        bool asotheruser;
        const char* expected;  // the last log line; %s is the input's path
    };
    const Case cases[] = {
        {"drawing removed after the listing", Job::kConvert, "square.dxf",
         [](const Workspace& w) { unlink((w.in + "/square.dxf").c_str()); }, false,
         "DxfLib::Parse(%s) Unable to open file"},
        {"pattern removed after the listing", Job::kProtect, "square.pvp",
         [](const Workspace& w) { unlink((w.in + "/square.pvp").c_str()); }, false,
         "VOVApp::SetPatternPassword() Does not appear to be a pattern file: %s"},
        {"drawing without read permission", Job::kConvert, "square.dxf",
         [](const Workspace& w) { chmod((w.in + "/square.dxf").c_str(), 0); }, true,
         "DxfLib::Parse(%s) Unable to open file"},
        {"pattern without read permission", Job::kProtect, "square.pvp",
         [](const Workspace& w) { chmod((w.in + "/square.pvp").c_str(), 0); }, true,
         "VOVApp::SetPatternPassword() Does not appear to be a pattern file: %s"},
        {"folder named x.dxf", Job::kConvert, "x.dxf",
         [](const Workspace& w) { mkdir((w.in + "/x.dxf").c_str(), 0755); }, false,
         "DxfLib::Parse() Unable to find the ENTITIES line, not a Dxf file"},
        {"folder named x.pvp", Job::kProtect, "x.pvp",
         [](const Workspace& w) { mkdir((w.in + "/x.pvp").c_str(), 0755); }, false,
         "VOVApp::SetPatternPassword() Does not appear to be a pattern file: %s"},
    };
    for (const Case& c : cases) {
        if (c.asotheruser != asotheruser) continue;
        SCOPED_TRACE(c.what);
        Workspace w;
        mkdir(w.out.c_str(), 0777);
        chmod(w.out.c_str(), 0777);
        std::vector<std::string> listed;
        ASSERT_EQ(0, ListDirectory(w.in, listed));  // as the page lists the folder...
        c.damage(w);                                // ...before the batch reaches the file
        const Snapshot inputs = TakeSnapshot(w.in);

        EXPECT_EQ(-1, w.Run(c.job, c.file, Restrictions{RLIM_INFINITY, c.asotheruser}));

        char expected[512];
        std::snprintf(expected, sizeof expected, c.expected, (w.in + "/" + c.file).c_str());
        EXPECT_EQ(expected, LastLogLine(w.logtext)) << w.logtext;
        EXPECT_EQ(std::vector<std::string>{}, EntriesOf(w.out));
        EXPECT_EQ(inputs, TakeSnapshot(w.in));
    }
}

TEST(CoreFaults, InputsThatVanishOrCannotBeReadFailWithTheirMessage) { CheckInputFaults(false); }

TEST(CoreFaults, UnreadableInputsAsAnotherUser) {
    SKIP_WITHOUT_OTHER_USER(false);
    CheckInputFaults(true);
}

// Protection copies only a whole pattern file; the reader behind pvconv-cli info calls every
// cut-short one damaged. Cut at every length, even where the cut ends in bytes that look like
// an end chunk, the file never yields a copy or a well-formed reading.
TEST(CoreFaults, PatternCutShortAtEveryLength) {
    Workspace w;
    ASSERT_EQ(0, mkdir(w.out.c_str(), 0755));
    const std::string full = ProtectedPatternWithEndChunkInside(w.root.path());
    ASSERT_GT(full.size(), 60u);

    std::size_t lookalikes = 0;
    for (std::size_t length = 0; length <= full.size(); ++length) {
        SCOPED_TRACE("length " + std::to_string(length));
        const std::string cut = full.substr(0, length);
        const std::string path = w.in + "/cut.pvp";
        WriteFileBytes(path, cut);
        const Snapshot inputs = TakeSnapshot(w.in);
        const bool whole = length == full.size();

        EXPECT_EQ(whole ? 0 : -1, w.Run(Job::kProtect, "cut.pvp", {}));
        if (!whole) {
            const CutShortMessage expected = ExpectedCutShortMessage(cut, path);
            const std::string line = LastLogLine(w.logtext);
            EXPECT_EQ(0u, line.rfind(expected.begin, 0)) << line;
            EXPECT_TRUE(line.size() >= expected.end.size() &&
                        line.compare(line.size() - expected.end.size(), expected.end.size(),
                                     expected.end) == 0)
                << line;
            if (!expected.end.empty()) ++lookalikes;
        }
        EXPECT_EQ(whole ? std::vector<std::string>{"cut.pvp"} : std::vector<std::string>{},
                  EntriesOf(w.out));
        EXPECT_EQ(inputs, TakeSnapshot(w.in));
        unlink((w.out + "/cut.pvp").c_str());

        PatternContents contents;
        ASSERT_TRUE(ReadPatternFile(path, contents).ok());
        EXPECT_EQ(whole, contents.well_formed) << contents.problem;
        EXPECT_EQ(whole, contents.problem.empty());
    }
    EXPECT_GE(lookalikes, 1u) << "no cut ended like a whole file";
}

}  // namespace
