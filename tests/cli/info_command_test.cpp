// pvconv-cli info, run as a separate process.
#include <gtest/gtest.h>

#include "support/cli_runner.h"
#include "support/temp_dir.h"

namespace {

// Runs info --json on one pattern, checks the exit status and that exactly one line reached
// standard output, then parses that line. Failed EXPECTs do not stop the parse, so a wrong line
// count is reported alongside whatever the caller's checks find.
nlohmann::json InfoJson(const std::string& pattern, int expectedstatus) {
    const CliRun run = RunCliBinary({"info", "--json", pattern});
    EXPECT_EQ(expectedstatus, run.status) << run.err;
    EXPECT_EQ(1u, run.OutLines().size()) << run.out;
    return ParseJsonLine(run.out);
}

TEST(InfoCommand, GoodPatternShowsEverythingItHolds) {
    // The square fixture is expected to be generation 2 with 5 points, no markers and a bounding
    // box from -5 to 5 on both axes.
    const nlohmann::json info = InfoJson(CliDataPath("square.pvp"), 0);
    EXPECT_EQ(CliDataPath("square.pvp"), info.value("file", ""));
    EXPECT_EQ(2, info.value("generation", 0));
    EXPECT_EQ("square", info.value("name", ""));
    EXPECT_EQ(5, info.value("points", 0));
    // The default is -1, not 0, so a missing "markers" key fails instead of passing as zero;
    // "passwordchunks" below uses the same trick.
    EXPECT_EQ(0, info.value("markers", -1));
    EXPECT_EQ((nlohmann::json{{"minx", -5.0}, {"miny", -5.0}, {"maxx", 5.0}, {"maxy", 5.0}}),
              info.at("bbox"));
    EXPECT_EQ("Pattern by CLI test\n", info.value("comments", ""));
    EXPECT_EQ(0, info.value("passwordchunks", -1));
    // at() throws on a missing key, so this needs "passwordcheck" to be present as JSON null when
    // the pattern has no password chunk.
    EXPECT_TRUE(info.at("passwordcheck").is_null());
    EXPECT_TRUE(info.value("wellformed", false));
    EXPECT_TRUE(info.at("problem").is_null());
}

TEST(InfoCommand, MarkersAreCountedAndLeftOutOfTheBoundingBox) {
    // The 5 points include the 2 markers, and only the other points count toward the bounding box.
    const nlohmann::json info = InfoJson(CliDataPath("jumps_and_tieoffs.pvp"), 0);
    EXPECT_EQ(5, info.value("points", 0));
    EXPECT_EQ(2, info.value("markers", 0));
    EXPECT_EQ((nlohmann::json{{"minx", -2.0}, {"miny", 0.0}, {"maxx", 4.0}, {"maxy", 3.0}}),
              info.at("bbox"));
}

TEST(InfoCommand, ProtectedPatternCountsItsPasswordChunkButNeverShowsTheCheckValue) {
    const std::string pattern = CliDataPath("one_point_A_protected_abc.pvp");
    const nlohmann::json info = InfoJson(pattern, 0);
    EXPECT_EQ(1, info.value("passwordchunks", 0));
    // What the chunk protects: a short check the machine compares, not an encrypted file.
    EXPECT_EQ("32-bit check, not encryption", info.value("passwordcheck", ""));
    EXPECT_TRUE(info.value("wellformed", false));
    // The fixture holds one point, so the minimum and maximum of the box are the same coordinates.
    EXPECT_EQ((nlohmann::json{{"minx", 1.5}, {"miny", -2.25}, {"maxx", 1.5}, {"maxy", -2.25}}),
              info.at("bbox"));

    const CliRun human = RunCliBinary({"info", pattern});
    EXPECT_NE(std::string::npos,
              human.out.find("\n  password chunks: 1 (32-bit check, not encryption)\n"))
        << human.out;
    // Both the human text and the JSON dump are searched for each listed spelling of the number,
    // and none may appear.
    for (const std::string& run : {human.out, info.dump()}) {
        for (const char* value : {"3395655888", "CA6598D0", "ca6598d0"}) {
            EXPECT_EQ(std::string::npos, run.find(value)) << run;
        }
    }
}

TEST(InfoCommand, TruncatedPatternIsReportedNotWellFormed) {
    const TempDir dir;
    // Keeps the first 40 bytes of the square pattern. Generation and name are still read from what
    // remains, but the file must be reported not well formed, with a non-empty problem and status
    // 1.
    WriteFileBytes(dir / "cut.pvp", ReadFileBytes(CliDataPath("square.pvp")).substr(0, 40));
    const nlohmann::json info = InfoJson(dir / "cut.pvp", 1);
    EXPECT_EQ(2, info.value("generation", 0));
    EXPECT_EQ("square", info.value("name", ""));
    EXPECT_FALSE(info.value("wellformed", true));
    EXPECT_NE("", info.value("problem", ""));

    const CliRun human = RunCliBinary({"info", dir / "cut.pvp"});
    EXPECT_EQ(1, human.status);
    EXPECT_NE(std::string::npos, human.out.find("well formed: no, ")) << human.out;
}

TEST(InfoCommand, HumanOutputListsTheSameFacts) {
    // The exact human text: the name is quoted, markers are folded into the points line, and the
    // bounding box numbers are printed without trailing zeros.
    const CliRun run = RunCliBinary({"info", CliDataPath("jumps_and_tieoffs.pvp")});
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(CliDataPath("jumps_and_tieoffs.pvp") +
                  ":\n"
                  "  magic: StitchV2 (generation 2)\n"
                  "  name: 'jumps'\n"
                  "  points: 5 (2 jump/tie-off markers)\n"
                  "  bounding box: x -2 to 4, y 0 to 3\n"
                  "  comments: none\n"
                  "  password chunks: 0\n"
                  "  well formed: yes\n",
              run.out);
}

TEST(InfoCommand, UnreadableAndForeignFilesMakeTheStatusOne) {
    const TempDir dir;
    // Three inputs handled in order, one JSON line each even on failure. A missing file gives an
    // "error" line with the system's reason plus a stderr message. The DXF is read as a pattern
    // with generation 0 that is not well formed. The good pattern still passes. Any failure makes
    // the status 1.
    const CliRun run = RunCliBinary({"info", "--json", dir / "missing.pvp",
                                     CliDataPath("square.dxf"), CliDataPath("square.pvp")});
    EXPECT_EQ(1, run.status);
    const std::vector<std::string> lines = run.OutLines();
    ASSERT_EQ(3u, lines.size()) << run.out;
    EXPECT_EQ("No such file or directory", ParseJsonLine(lines[0]).value("error", ""));
    EXPECT_EQ(0, ParseJsonLine(lines[1]).value("generation", -1));
    EXPECT_FALSE(ParseJsonLine(lines[1]).value("wellformed", true));
    EXPECT_TRUE(ParseJsonLine(lines[2]).value("wellformed", false));
    EXPECT_EQ(
        "pvconv-cli: cannot read '" + (dir / "missing.pvp") + "': No such file or directory\n",
        run.err);
}

}  // namespace
