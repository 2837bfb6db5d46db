// pvconv-cli convert --whole: the whole-drawing mode through the real binary, and the hint
// the default mode gives when it leaves geometry out.
#include <gtest/gtest.h>

#include <cmath>

#include "pattern/pattern_reader.h"
#include "support/cli_runner.h"
#include "support/temp_dir.h"

namespace {

TEST(WholeCommand, ConvertsEveryCurveAndReportsTheFigures) {
    const TempDir dir;
    const CliRun run = RunCliBinary({"convert", "--whole", "--json", "-o", dir.path(),
                                     CliDataPath("spline_circle_and_text.dxf")});
    // The status is asserted rather than expected because a failed run leaves no JSON line for the
    // parse below to read.
    ASSERT_EQ(0, run.status) << run.err;
    const nlohmann::json line = ParseJsonLine(run.out);
    EXPECT_EQ(line.value("outcome", ""), "success");
    EXPECT_EQ(line.value("mode", ""), "whole");
    EXPECT_EQ(line.value("runs", 0), 1);
    // The defaults of -1 and -1.0 make a missing field fail the check instead of passing as zero;
    // the same holds for "retraced" below.
    EXPECT_EQ(line.value("jumps", -1), 0);
    // A circle of radius 5 (kept at its size): about 2 pi 5 of stitches.
    EXPECT_NEAR(line.value("stitched", 0.0), 2 * M_PI * 5, 0.01);
    EXPECT_EQ(line.value("retraced", -1.0), 0.0);
    EXPECT_EQ(line["skipped"], nlohmann::json({{"TEXT", 1}}));
    // The pattern is named after the drawing's stem with the .pvp extension and placed in the
    // folder given to -o.
    EXPECT_EQ(line.value("output", ""), dir / "spline_circle_and_text.pvp");

    PatternContents contents;
    ASSERT_TRUE(ReadPatternFile(dir / "spline_circle_and_text.pvp", contents).ok());
    ASSERT_EQ(contents.points.size(), static_cast<std::size_t>(line.value("points", 0)));
    for (const auto& p : contents.points) {
        // Every stored point lies within 1e-5 of radius 5 about the origin, so the pattern follows
        // the circle itself and not chords or control points.
        EXPECT_NEAR(std::hypot(p.x, p.y), 5.0, 1e-5);
    }
}

TEST(WholeCommand, HumanLinesAndOptions) {
    const TempDir dir;
    const CliRun run = RunCliBinary({"convert", "--whole", "--tolerance", "0.5", "--no-retrace",
                                     "-o", dir.path(), CliDataPath("spline_circle_and_text.dxf"),
                                     CliDataPath("text_and_hatch_only.dxf")});
    // The second drawing fails, so the whole run exits with 1 even though the first converted.
    EXPECT_EQ(1, run.status);
    const std::vector<std::string> lines = run.OutLines();
    // Three lines are expected: the success line and the whole-drawing figures for the first file,
    // then one failure line for the second.
    ASSERT_EQ(lines.size(), 3u) << run.out;
    EXPECT_NE(lines[0].find("Successful Conversion"), std::string::npos);
    // The coarse tolerance shows in the stitched length: chords well inside the circle.
    double stitched = 0;
    // sscanf returns 1 only if the literal prefix matched and the stitched length after it was
    // read, so a changed wording fails here.
    ASSERT_EQ(
        std::sscanf(lines[1].c_str(), "  whole drawing: 1 run, 0 jumps, stitched %lf", &stitched),
        1)
        << lines[1];
    EXPECT_GT(stitched, 2 * M_PI * 4.5);
    // Chords that stray at most 0.5 from a circle of radius 5 stay outside radius 4.5. The length
    // must therefore lie between 2 pi 4.5 (about 28.27) and 2 pi 5 minus 0.2 (about 31.22).
    EXPECT_LT(stitched, 2 * M_PI * 5 - 0.2);
    // With --no-retrace given, the retraced figure reads 0.00.
    EXPECT_NE(lines[1].find(", jumps 0.00, retraced 0.00; left out: 1 TEXT"), std::string::npos);
    EXPECT_EQ(lines[2], CliDataPath("text_and_hatch_only.dxf") +
                            ": failed: nothing to stitch: 2 TEXT, 1 HATCH");
}

TEST(WholeCommand, OptionsOfTheModeNeedIt) {
    for (const char* option : {"--no-retrace", "--tolerance=1"}) {
        // The options that belong to the whole-drawing mode are refused without --whole, as a
        // usage error with status 2.
        const CliRun run = RunCliBinary({"convert", option, CliDataPath("square.dxf")});
        EXPECT_EQ(2, run.status) << option;
        EXPECT_NE(run.err.find("requires --whole"), std::string::npos) << run.err;
    }
    const CliRun bad =
        RunCliBinary({"convert", "--whole", "--tolerance", "0", CliDataPath("square.dxf")});
    EXPECT_EQ(2, bad.status);
}

TEST(WholeCommand, DefaultModeHintsAtWhatItLeavesOut) {
    const TempDir dir;
    const CliRun run =
        RunCliBinary({"convert", "--json", "-o", dir.path(),
                      CliDataPath("spline_circle_and_text.dxf"), CliDataPath("square.dxf")});
    const std::vector<std::string> lines = run.OutLines();
    ASSERT_EQ(lines.size(), 2u) << run.out;
    const nlohmann::json spline = ParseJsonLine(lines[0]);
    EXPECT_EQ(spline.value("outcome", ""), "failed");
    // The default mode fails on the spline drawing, and the hint names what --whole would have
    // read.
    EXPECT_EQ(spline.value("wholehint", ""), "1 SPLINE");
    // Nothing left out: no hint, and the fields as they always were.
    const nlohmann::json square = ParseJsonLine(lines[1]);
    EXPECT_FALSE(square.contains("wholehint"));
    // Both fields are left out entirely rather than written empty, so the JSON line stays as it
    // was without a hint.
    EXPECT_FALSE(square.contains("mode"));
}

}  // namespace
