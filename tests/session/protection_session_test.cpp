// Password-protected copies without a window: the copies already there, and each failure
// named with its reason in plain words.
#include "session/protection_session.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "pattern/pattern_writer.h"
#include "support/log_names.h"
#include "support/temp_dir.h"

namespace {

// Writes a four-point pattern at path with an empty password; because ASSERT_TRUE sits in a void
// helper, a failed write ends only the helper and is reported, while the calling test carries on.
void WriteSample(const std::string& path) {
    std::vector<Point> points;
    for (int i = 0; i < 4; ++i) points.push_back(Point{i * 1.0, 0.0, 0.0});
    ASSERT_TRUE(
        WritePatternFile(points, std::string(), path, "sample", nullptr, kWriterLogName).ok())
        << path;
}

// The four names cover each outcome: Rose gets a fresh copy, Tulip replaces an earlier copy,
// notes.pvp is not a pattern, and gone.pvp does not exist in the input folder.
TEST(ProtectionSession, EachFailureIsNamedWithItsReason) {
    TempDir in, out;
    WriteSample(in / "Rose.pvp");
    WriteSample(in / "Tulip.pvp");
    WriteFileBytes(in / "notes.pvp", "not a pattern at all");
    WriteFileBytes(out / "Tulip.pvp", "an earlier copy");
    std::FILE* log = std::tmpfile();

    ProtectionSession session;
    session.filestoprotect = {"Rose.pvp", "notes.pvp", "Tulip.pvp", "gone.pvp"};
    session.password = "secret";
    session.logname = "VOVApp::PasswordProtect";
    session.writerlogname = "VOVApp::SetPatternPassword";
    // Only Tulip.pvp is already in the output folder, so it is the one copy named as about to be
    // replaced.
    EXPECT_EQ(session.ExistingCopies(in.path(), out.path()), std::vector<std::string>{"Tulip.pvp"});
    const ProtectionOutcome outcome = session.Protect(in.path(), out.path(), log, {});
    // Protect works through the list and leaves it empty, failures included.
    EXPECT_TRUE(session.filestoprotect.empty());
    EXPECT_EQ(outcome.total, 4u);
    // Rose and Tulip count as protected, and the two failures keep their list order, each with its
    // reason after the file name.
    EXPECT_EQ(outcome.protectedcount(), 2u);
    EXPECT_EQ(outcome.failed,
              (std::vector<std::string>{
                  "notes.pvp: The file is not a pattern file",
                  "gone.pvp: The file could not be opened: No such file or directory"}));
    EXPECT_EQ(ProtectionSummary(outcome),
              "2 of 4 patterns encoded with password. These files could not be protected:\n"
              "notes.pvp: The file is not a pattern file\n"
              "gone.pvp: The file could not be opened: No such file or directory");
    EXPECT_NE(ReadFileBytes(out / "Tulip.pvp"), "an earlier copy");
    // The file that is not a pattern leaves no content under its name in the output folder.
    EXPECT_TRUE(ReadFileBytes(out / "notes.pvp").empty());

    // The log is read back from its start; resize trims the 4096-byte buffer to what fread
    // actually returned.
    std::rewind(log);
    std::string text(4096, '\0');
    text.resize(std::fread(&text[0], 1, text.size(), log));
    // Both log names show up: the session's line names the failing file, and the writer's line
    // gives the reason.
    EXPECT_NE(text.find("VOVApp::PasswordProtect() encountered error with: '" + in.path() +
                        "/notes.pvp'\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("VOVApp::SetPatternPassword() Does not appear to be a pattern file: " +
                        in.path() + "/notes.pvp\n"),
              std::string::npos)
        << text;
    std::fclose(log);
}

TEST(ProtectionSession, TheSummaryCountsAndCutsLongLists) {
    ProtectionOutcome all;
    all.total = 1;
    // With no failures the summary is just a count, singular for one pattern and plural otherwise.
    EXPECT_EQ(ProtectionSummary(all), "1 pattern protected");
    all.total = 3;
    EXPECT_EQ(ProtectionSummary(all), "3 patterns protected");
    std::vector<std::string> names;
    for (int i = 0; i < 23; ++i) names.push_back("p" + std::to_string(i));
    // Of 23 names, p0 to p19 are listed one per line, and the other 3 are folded into a single
    // "and 3 more" line, so p20 never appears.
    const std::string joined = JoinedNames(names);
    EXPECT_EQ(joined.substr(0, 6), "p0\np1\n");
    EXPECT_NE(joined.find("p19\nand 3 more\n"), std::string::npos);
    EXPECT_EQ(joined.find("p20"), std::string::npos);
}

}  // namespace
