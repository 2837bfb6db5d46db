/*
 * Tests the SVG path of the converter: ConvertSvgMemory on text, ConvertSvgStream on a file and on
 * a pipe, and ConvertWholeDrawingFile picking SVG by file name. The checks cover the stitched
 * points, the summary line from DescribeWholeResult, and the failure codes and messages for
 * drawings with no geometry, broken text, coordinates out of range and a missing file.
 */
#include "svg/svg_conversion.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace {

// A triangle pointing up on the screen, 20 mm wide and high, and a text.
const char kTriangle[] =
    "<svg xmlns='http://www.w3.org/2000/svg' width='20mm' height='20mm' viewBox='0 0 20 20'>"
    "<path d='M0 20 L10 0 L20 20 Z' fill='none' stroke='red'/><text>label</text></svg>";

// The viewBox is flipped upright and centred: the apex (10, 0) becomes (0, 10) and the base
// corners (0, 20) and (20, 20) become (-10, -10) and (10, -10). "; left out: 1 text" is exactly 18
// characters.
TEST(SvgConversion, StitchesTheDrawingUprightInOneRun) {
    WholeResult result;
    ASSERT_EQ(ConvertSvgMemory(kTriangle, sizeof kTriangle - 1, WholeOptions(), result), 0)
        << result.failure.message;
    EXPECT_EQ(result.stats.runs, 1u);
    EXPECT_EQ(result.entities, 1u);
    // Kept at its size and centred: the apex on top, the base below it.
    bool apex = false;
    int base = 0;
    for (const Point& p : result.path) {
        if (std::fabs(p.x) < 1e-9 && std::fabs(p.y - 10.0) < 1e-9) apex = true;
        if (std::fabs(p.y + 10.0) < 1e-9 && std::fabs(std::fabs(p.x) - 10.0) < 1e-9) ++base;
    }
    EXPECT_TRUE(apex);
    EXPECT_GE(base, 2);
    EXPECT_EQ(DescribeWholeResult(result).substr(0, 31), "whole drawing: 1 run, 0 jumps, ");
    const std::string line = DescribeWholeResult(result);
    EXPECT_EQ(line.substr(line.size() - 18), "; left out: 1 text");
}

// The same stitches, bit for bit.
bool SamePath(const std::vector<Point>& a, const std::vector<Point>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z) return false;
    return true;
}

TEST(SvgConversion, ReadsAStreamOfKnownOrUnknownSizeWhole) {
    // A drawing longer than a few blocks of reading, from a file (whose size is known) and
    // from a pipe (whose size is not): both convert as the same bytes in memory do.
    const std::string svg = std::string(kTriangle).insert(
        std::string(kTriangle).find("<path"), "<!--" + std::string(300000, 'x') + "-->");
    WholeResult expected;
    ASSERT_EQ(ConvertSvgMemory(svg.data(), svg.size(), WholeOptions(), expected), 0);
    TempDir dir;
    const std::string path = dir.path() + "/long.svg";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(svg.data(), 1, svg.size(), out);
    std::fclose(out);
    std::FILE* in = std::fopen(path.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    WholeResult fromfile;
    EXPECT_EQ(ConvertSvgStream(in, WholeOptions(), fromfile), 0);
    std::fclose(in);
    EXPECT_FALSE(fromfile.path.empty());
    EXPECT_TRUE(SamePath(fromfile.path, expected.path));

    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // The data is larger than a pipe's buffer, so it is written from another thread; the loop
    // handles partial writes, and close gives the reader end of file.
    std::thread writer([&svg, &ends] {
        std::size_t done = 0;
        while (done < svg.size()) {
            const ssize_t n = write(ends[1], svg.data() + done, svg.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        close(ends[1]);
    });
    std::FILE* piped = fdopen(ends[0], "rb");
    ASSERT_NE(piped, nullptr);
    WholeResult frompipe;
    EXPECT_EQ(ConvertSvgStream(piped, WholeOptions(), frompipe), 0);
    writer.join();
    // fclose also closes ends[0], which fdopen took over.
    std::fclose(piped);
    EXPECT_TRUE(SamePath(frompipe.path, expected.path));
}

TEST(SvgConversion, SaysWhatADrawingWithoutGeometryHolds) {
    const std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg'><text>a</text><image/><text>b</text></svg>";
    WholeResult result;
    EXPECT_EQ(ConvertSvgMemory(svg.data(), svg.size(), WholeOptions(), result), -1);
    EXPECT_EQ(result.failure.code, FailureCode::kNoPath);
    EXPECT_EQ(result.failure.message, "nothing to stitch: 2 text, 1 image");
    const std::string bad = "<svg";
    // result is reused from the call above; the check on path shows the failed call leaves it
    // empty.
    EXPECT_EQ(ConvertSvgMemory(bad.data(), bad.size(), WholeOptions(), result), -1);
    EXPECT_EQ(result.failure.code, FailureCode::kEntity);
    EXPECT_TRUE(result.path.empty());
}

TEST(SvgConversion, DrawingsWiderThanTheRangeOfNumbersAreRefused) {
    // Scaled until each coordinate is a number but the drawing's width is not: whether it is
    // drawn with curves, straight lines or both, the conversion says so instead of stitching.
    std::string open = "<g transform='scale(6e13)'>", close = "</g>";
    for (int i = 0; i < 20; ++i) {
        open += "<g transform='scale(1e14)'>";
        close += "</g>";
    }
    for (const char* d :
         {"M-1e15 0 C0 1 0 -1 1e15 0", "M-1e15 0 L1e15 0", "M-1e15 0 L0 0 Q4 1 1e15 0"}) {
        SCOPED_TRACE(d);
        const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg'>" + open + "<path d='" +
                                d + "' fill='none' stroke='red'/>" + close + "</svg>";
        WholeResult result;
        EXPECT_EQ(ConvertSvgMemory(svg.data(), svg.size(), WholeOptions(), result), -1);
        EXPECT_EQ(result.failure.code, FailureCode::kNotFinite);
        EXPECT_EQ(result.failure.message, "the drawing's coordinates are out of range");
    }
}

TEST(SvgConversion, ReadsFilesNamedSvgInAnyCaseAsSvg) {
    TempDir dir;
    const std::string name = "Triangle.SVG";
    std::FILE* file = std::fopen((dir.path() + "/" + name).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs(kTriangle, file);
    std::fclose(file);
    EXPECT_TRUE(IsSvgName(name));
    EXPECT_FALSE(IsSvgName("drawing.dxf"));
    DxfLib record;
    WholeResult whole;
    const ConversionResult result =
        ConvertWholeDrawingFile(dir.path(), name, WholeOptions(), record, whole);
    EXPECT_EQ(result.outcome, ConversionOutcome::kSuccess) << result.failure.message;
    ASSERT_EQ(record.plines.size(), 1u);
    // The pattern name is the file name without its extension.
    EXPECT_EQ(record.patternname, "Triangle");
    EXPECT_EQ(whole.stats.runs, 1u);

    // record and whole are reused; a missing file fails with kCannotOpen.
    const ConversionResult missing =
        ConvertWholeDrawingFile(dir.path(), "gone.svg", WholeOptions(), record, whole);
    EXPECT_EQ(missing.outcome, ConversionOutcome::kFailed);
    EXPECT_EQ(missing.failure.code, FailureCode::kCannotOpen);
}

}  // namespace
