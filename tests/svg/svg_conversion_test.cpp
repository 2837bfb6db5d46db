#include "svg/svg_conversion.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/temp_dir.h"

namespace {

// A triangle pointing up on the screen, 20 mm wide and high, and a text.
const char kTriangle[] =
    "<svg xmlns='http://www.w3.org/2000/svg' width='20mm' height='20mm' viewBox='0 0 20 20'>"
    "<path d='M0 20 L10 0 L20 20 Z' fill='none' stroke='red'/><text>label</text></svg>";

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

TEST(SvgConversion, SaysWhatADrawingWithoutGeometryHolds) {
    const std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg'><text>a</text><image/><text>b</text></svg>";
    WholeResult result;
    EXPECT_EQ(ConvertSvgMemory(svg.data(), svg.size(), WholeOptions(), result), -1);
    EXPECT_EQ(result.failure.code, FailureCode::kNoPath);
    EXPECT_EQ(result.failure.message, "nothing to stitch: 2 text, 1 image");
    const std::string bad = "<svg";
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
    EXPECT_EQ(record.patternname, "Triangle");
    EXPECT_EQ(whole.stats.runs, 1u);

    const ConversionResult missing =
        ConvertWholeDrawingFile(dir.path(), "gone.svg", WholeOptions(), record, whole);
    EXPECT_EQ(missing.outcome, ConversionOutcome::kFailed);
    EXPECT_EQ(missing.failure.code, FailureCode::kCannotOpen);
}

}  // namespace
