// What the web page gets from the core: the pattern bytes and the status line of a drawing
// held in memory are pvconv-cli's for the same file; renaming and reversing a pattern give the
// file the tool writes for that name and the desktop program's Reverse Order.
#include "web/binding/page_conversion.h"

#include <gtest/gtest.h>

#include <string>

#include "pattern/pattern_reader.h"
#include "support/cli_runner.h"
#include "support/dxf_fixtures.h"
#include "support/temp_dir.h"

using dxftest::Drawing;
using dxftest::LineEntity;

namespace {

// A square and a line apart from it (two paths: possible issues), and an open zigzag.
const std::string kSquareAndLine =
    Drawing(LineEntity(0, 0, 40, 0) + LineEntity(40, 0, 40, 25) + LineEntity(40, 25, 0, 25) +
            LineEntity(0, 25, 0, 0) + LineEntity(60, 0, 70, 10));
// One open path of three segments, so the default mode converts it without issues.
const std::string kZigzag =
    Drawing(LineEntity(0, 0, 10, 5) + LineEntity(10, 5, 20, 0) + LineEntity(20, 0, 30, 5));
// A header section and no entities, so the conversion fails in both modes.
const std::string kNoEntities = "0\nSECTION\n2\nHEADER\n0\nENDSEC\n0\nEOF\n";

// The tool's output cut down to what can be compared with a PageConversion.
struct CliResult {
    std::string line;     // the result line without where the pattern was saved
    std::string pattern;  // the pattern file's bytes; empty when none was written
};

// Writes the drawing under the given name into a fresh directory and converts it there, so the
// tool writes the pattern beside the drawing as the stem plus ".pvp".
CliResult ConvertWithCli(const std::string& name, const std::string& drawing, bool whole) {
    TempDir dir;
    WriteFileBytes(dir / name, drawing);
    std::vector<std::string> args{"convert", "-o", dir.path()};
    if (whole) args.push_back("--whole");
    args.push_back(name);
    const CliRun run = RunCliBinary(args, "", dir.path());
    CliResult result;
    // Only the first output line is kept; a run with no output gives an empty line.
    result.line = run.OutLines().empty() ? std::string() : run.OutLines()[0];
    // The saved path contains the temporary directory, so the line is cut before it to match
    // page.line.
    const std::size_t saved = result.line.find(", saved as '");
    if (saved != std::string::npos) result.line.resize(saved);
    // Drops the last four characters, the ".dxf": "Square Plate.dxf" gives "Square Plate".
    const std::string stem = name.substr(0, name.size() - 4);
    // A pattern is read only when the tool reported saving one, so a failed run leaves it empty.
    if (run.out.find(", saved as '") != std::string::npos) {
        result.pattern = ReadFileBytes(dir / (stem + ".pvp"));
    }
    return result;
}

TEST(PageConversion, GivesTheToolsPatternAndLineInBothModes) {
    struct Case {
        const char* name;
        const std::string* drawing;
        bool whole;
        ConversionOutcome outcome;
    };
    for (const Case& c :
         {Case{"Square Plate.dxf", &kSquareAndLine, false, ConversionOutcome::kIssues},
          Case{"Square Plate.dxf", &kSquareAndLine, true, ConversionOutcome::kSuccess},
          Case{"zigzag.dxf", &kZigzag, false, ConversionOutcome::kSuccess},
          Case{"broken.dxf", &kNoEntities, false, ConversionOutcome::kFailed},
          Case{"broken.dxf", &kNoEntities, true, ConversionOutcome::kFailed}}) {
        // Names repeat across cases, so the mode is added to tell failures apart.
        SCOPED_TRACE(std::string(c.name) + (c.whole ? " whole" : " default"));
        PageOptions options;
        options.whole = c.whole;
        const PageConversion page = ConvertDrawingBytes(c.name, *c.drawing, options);
        const CliResult cli = ConvertWithCli(c.name, *c.drawing, c.whole);
        EXPECT_EQ(page.outcome, c.outcome);
        EXPECT_EQ(page.line, cli.line);
        EXPECT_EQ(page.pattern, cli.pattern);
        // A failed conversion yields no pattern bytes but a reason; any other outcome yields a
        // pattern and no reason.
        EXPECT_EQ(page.pattern.empty(), c.outcome == ConversionOutcome::kFailed);
        EXPECT_EQ(page.reason.empty(), c.outcome != ConversionOutcome::kFailed);
    }
}

TEST(PageConversion, TheDefaultModeShowsTheLeftOutPiecesAndTheHint) {
    const PageConversion page = ConvertDrawingBytes("plate.dxf", kSquareAndLine, PageOptions());
    // One entry per path; the first is the converted one, and the hint counts the other.
    ASSERT_EQ(page.plines.size(), 2u);
    EXPECT_EQ(page.plines[0].size(), page.points);
    EXPECT_EQ(page.hint, "1 more path");
}

TEST(PageConversion, RenamingGivesTheToolsPatternForThatName) {
    const PageConversion page = ConvertDrawingBytes("zigzag.dxf", kZigzag, PageOptions());
    std::string renamed, reason;
    // Not reversing only renames: the bytes equal the tool's for a drawing named "Rose petal.dxf".
    ASSERT_TRUE(RewritePattern(page.pattern, "Rose petal", false, renamed, reason)) << reason;
    EXPECT_EQ(renamed, ConvertWithCli("Rose petal.dxf", kZigzag, false).pattern);
}

TEST(PageConversion, ReversingWritesThePointsInTheOppositeOrder) {
    const PageConversion page = ConvertDrawingBytes("zigzag.dxf", kZigzag, PageOptions());
    std::string reversed, twice, reason;
    ASSERT_TRUE(RewritePattern(page.pattern, "zigzag", true, reversed, reason)) << reason;
    // Reversing twice must give back the first bytes exactly.
    ASSERT_TRUE(RewritePattern(reversed, "zigzag", true, twice, reason)) << reason;
    EXPECT_EQ(twice, page.pattern);
    const auto decode = [](const std::string& bytes) {
        return DecodePattern(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    };
    const PatternContents before = decode(page.pattern), after = decode(reversed);
    ASSERT_EQ(after.points.size(), before.points.size());
    // At least four points, so a wrong order cannot pass by chance.
    ASSERT_GE(before.points.size(), 4u);
    for (std::size_t i = 0; i < before.points.size(); ++i) {
        // Point i after reversal is point n-1-i before: with four points, after[0] is before[3].
        const PatternPoint& p = before.points[before.points.size() - 1 - i];
        EXPECT_EQ(after.points[i].x, p.x);
        EXPECT_EQ(after.points[i].y, p.y);
    }
    EXPECT_EQ(after.name, "zigzag");
}

TEST(PageConversion, RewritingRefusesWhatIsNoPattern) {
    std::string out, reason;
    // Bytes that do not decode as a pattern give false and a reason.
    EXPECT_FALSE(RewritePattern("not a pattern", "x", false, out, reason));
    EXPECT_FALSE(reason.empty());
}

}  // namespace
