// SVG drawings through the real binary: convert takes them (files and folders) through the
// whole-drawing mode, render draws them, and render --whole draws a DXF drawing as
// convert --whole converts it.
#include <gtest/gtest.h>

#include "pattern/pattern_reader.h"
#include "support/cli_runner.h"
#include "support/temp_dir.h"

namespace {

const char kSquare[] =
    "<svg xmlns='http://www.w3.org/2000/svg' width='10mm' height='10mm' viewBox='0 0 10 10'>"
    "<rect width='10' height='10' fill='none' stroke='black'/><text>x</text></svg>";

TEST(SvgCommand, ConvertsSvgFilesOfAFolderAsWholeDrawings) {
    const TempDir in, out;
    WriteFileBytes(in / "b.SVG", kSquare);
    WriteFileBytes(in / "a.svg", kSquare);
    WriteFileBytes(in / "c.svg", "<svg");
    WriteFileBytes(in / "notes.txt", "not a drawing");
    const CliRun run = RunCliBinary({"convert", "--json", "-o", out.path(), in.path()});
    EXPECT_EQ(run.status, 1) << run.err;
    const std::vector<std::string> lines = run.OutLines();
    ASSERT_EQ(lines.size(), 3u) << run.out;
    // In byte order of the names, the text file left out; c.svg is not XML.
    const nlohmann::json a = ParseJsonLine(lines[0]);
    EXPECT_EQ(a.value("file", ""), in / "a.svg");
    EXPECT_EQ(a.value("outcome", ""), "success");
    EXPECT_EQ(a.value("mode", ""), "whole");
    EXPECT_EQ(a.value("runs", 0), 1);
    EXPECT_NEAR(a.value("stitched", 0.0), 40.0, 1e-6);
    EXPECT_EQ(a["skipped"], nlohmann::json({{"text", 1}}));
    EXPECT_EQ(ParseJsonLine(lines[1]).value("file", ""), in / "b.SVG");
    const nlohmann::json c = ParseJsonLine(lines[2]);
    EXPECT_EQ(c.value("outcome", ""), "failed");

    PatternContents contents;
    ASSERT_TRUE(ReadPatternFile(out / "a.pvp", contents).ok());
    EXPECT_EQ(contents.points.size(), static_cast<std::size_t>(a.value("points", 0)));
}

TEST(SvgCommand, RendersSvgDrawingsAndWholeDxfDrawings) {
    const TempDir dir;
    WriteFileBytes(dir / "square.svg", kSquare);
    CliRun run = RunCliBinary({"render", dir / "square.svg", "-o", dir / "square.png"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(ReadFileBytes(dir / "square.png").empty());

    WriteFileBytes(dir / "empty.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>");
    run = RunCliBinary({"render", dir / "empty.svg", "-o", dir / "empty.png"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot render '" + (dir / "empty.svg") +
                           "': failed: nothing to stitch: the drawing is empty"),
              std::string::npos)
        << run.err;

    // The circle that only the whole-drawing mode stitches.
    const std::string dxf = CliDataPath("spline_circle_and_text.dxf");
    run = RunCliBinary({"render", "--whole", dxf, "-o", dir / "whole.svg"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(ReadFileBytes(dir / "whole.svg").find("<svg"), std::string::npos);
}

}  // namespace
