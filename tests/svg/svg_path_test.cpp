#include "svg/svg_path.h"

#include <fast_float/fast_float.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Writes what the reader hands on as text: "M1,2 L3,4 C... Q... A rx,ry,rot,large,sweep,x,y Z".
class Recorder : public PathSink {
public:
    std::string text;
    void MoveTo(double x, double y) override { Put("M", {x, y}); }
    void LineTo(double x, double y) override { Put("L", {x, y}); }
    void CubicTo(double x1, double y1, double x2, double y2, double x, double y) override {
        Put("C", {x1, y1, x2, y2, x, y});
    }
    void QuadTo(double x1, double y1, double x, double y) override { Put("Q", {x1, y1, x, y}); }
    void ArcTo(double rx, double ry, double rotation, bool large, bool sweep, double x,
               double y) override {
        Put("A", {rx, ry, rotation, large ? 1.0 : 0.0, sweep ? 1.0 : 0.0, x, y});
    }
    void Close() override { Put("Z", {}); }

private:
    void Put(const char* command, std::initializer_list<double> values) {
        if (!text.empty()) text += ' ';
        text += command;
        const char* separator = "";
        for (double v : values) {
            char number[32];
            std::snprintf(number, sizeof number, "%s%g", separator, v);
            text += number;
            separator = ",";
        }
    }
};

struct PathCase {
    const char* data;
    const char* drawn;  // what the sink receives
    long erroroffset;   // -1: well formed
};

TEST(SvgPathData, ReadsTheWholeGrammarUpToTheFirstFault) {
    const PathCase cases[] = {
        {"", "", -1},
        {"M 10 20 L 30 40", "M10,20 L30,40", -1},
        // Implicit repetition: pairs after a move are lines, relative after a relative move.
        {"M1 2 3 4 5 6", "M1,2 L3,4 L5,6", -1},
        {"m1 2 3 4 5 6", "M1,2 L4,6 L9,12", -1},
        {"M0 0L10 0 20 0", "M0,0 L10,0 L20,0", -1},
        // Compact numbers: "1.5.5" is 1.5 and .5; signs and exponents separate numbers.
        {"M1.5.5L-1e-3-2", "M1.5,0.5 L-0.001,-2", -1},
        {"M0,0l.5.5-.5-.5", "M0,0 L0.5,0.5 L0,0", -1},
        {"M1e1 2E+1 L+3 4.", "M10,20 L3,4", -1},
        // H and V, absolute and relative.
        {"M1 1 H5 V7 h-2 v-3", "M1,1 L5,1 L5,7 L3,7 L3,4", -1},
        {"M0 0 H 1 2 3", "M0,0 L1,0 L2,0 L3,0", -1},
        // Cubics and smooth cubics: the reflected control point, or the current point.
        {"M0 0 C1 1 2 1 3 0 S5 -1 6 0", "M0,0 C1,1,2,1,3,0 C4,-1,5,-1,6,0", -1},
        {"M0 0 S1 1 2 0", "M0,0 C0,0,1,1,2,0", -1},
        {"M0 0 c1 1 2 1 3 0 s2 -1 3 0", "M0,0 C1,1,2,1,3,0 C4,-1,5,-1,6,0", -1},
        // Quadratics and smooth quadratics, also after a non-quadratic.
        {"M0 0 Q1 1 2 0 T4 0", "M0,0 Q1,1,2,0 Q3,-1,4,0", -1},
        {"M0 0 L1 0 T2 0", "M0,0 L1,0 Q1,0,2,0", -1},
        {"M0 0 q1 1 2 0 t2 0", "M0,0 Q1,1,2,0 Q3,-1,4,0", -1},
        // Arcs: flags of one character, with or without separators.
        {"M0 0 A5 5 30 1 0 10 0", "M0,0 A5,5,30,1,0,10,0", -1},
        {"M0 0 a5,5,0,0,1,10,0", "M0,0 A5,5,0,0,1,10,0", -1},
        {"M0 0 a5 5 0 1110 0", "M0,0 A5,5,0,1,1,10,0", -1},
        {"M0 0 A5 5 0 0 1 10 0 5 5 0 0 1 20 0", "M0,0 A5,5,0,0,1,10,0 A5,5,0,0,1,20,0", -1},
        // Close returns to the subpath's start; a relative command after it starts there.
        {"M1 1 L5 1 Z l1 1", "M1,1 L5,1 Z L2,2", -1},
        {"M1 1 L5 1 z m1 1 l1 0", "M1,1 L5,1 Z M2,2 L3,2", -1},
        // White space anywhere between segments, and at the end.
        {"M1 1 L5 1 Z \n M3 3 \t", "M1,1 L5,1 Z M3,3", -1},
        {" M1 1z  l 1 1 ,2 2\r\n", "M1,1 Z L2,2 L4,4", -1},
        // Faults: the segments before them stay.
        {"M10 20 L30", "M10,20", 7},
        {"L10 20", "", 0},
        {"10 20", "", 0},
        {" \n L1 2", "", 3},
        {"\t,M1 2", "", 1},
        {" \r\n ", "", -1},
        {"  m1 2 Z", "M1,2 Z", -1},
        {"M0 0 L10 0 X 5", "M0,0 L10,0", 11},
        {"M0 0 Z 5 5", "M0,0 Z", 7},
        {"M0 0 L1,", "M0,0", 5},
        {"M0 0 L1 1, L2 2", "M0,0 L1,1", 9},
        {"M0 0 L1e308 0", "M0,0", 5},
        {"M0 0 Linf 0", "M0,0", 5},
        {"M0 0 Lnan 0", "M0,0", 5},
        {"M0 0 A5 5 0 2 0 10 0", "M0,0", 5},
        {"M0 0 C1 1 2 2", "M0,0", 5},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.data);
        const std::string data = c.data;
        // Read from a string, from bytes that end in a '\0', and from bytes that go on past
        // the data's end with more of a path (which must not be read).
        const std::string longer = data + "5 6 L7 8";
        for (int way = 0; way < 3; ++way) {
            SCOPED_TRACE(way);
            Recorder recorder;
            const PathDataError error =
                way == 0   ? ReadPathData(data, recorder)
                : way == 1 ? ReadTerminatedPathData(data.c_str(), data.size(), recorder)
                           : ReadPathData(longer.data(), data.size(), recorder);
            EXPECT_EQ(recorder.text, c.drawn);
            EXPECT_EQ(error.ok, c.erroroffset < 0);
            if (c.erroroffset >= 0) {
                EXPECT_EQ(static_cast<long>(error.offset), c.erroroffset);
                EXPECT_FALSE(error.message.empty());
            }
        }
    }
}

TEST(SvgPathData, ReadsPointListsAndKeepsThePairsBeforeAFault) {
    std::vector<double> xy;
    EXPECT_TRUE(ReadPointList("0,0 10,0 10 10", xy));
    EXPECT_EQ(xy, (std::vector<double>{0, 0, 10, 0, 10, 10}));
    xy.clear();
    EXPECT_FALSE(ReadPointList("0,0 10,0 10", xy));
    EXPECT_EQ(xy, (std::vector<double>{0, 0, 10, 0}));
    xy.clear();
    EXPECT_TRUE(ReadPointList("1-2-3.5.5", xy));
    EXPECT_EQ(xy, (std::vector<double>{1, -2, -3.5, 0.5}));
}

// One number at the start of text: its value and where it ends, or no number (end 0).
struct NumberCase {
    const char* text;
    double value;
    std::size_t end;
};

TEST(SvgNumber, ReadsOneNumberAndStopsWhereItsGrammarEnds) {
    const NumberCase cases[] = {
        {"12", 12, 2},        {"-1.5.5", -1.5, 4}, {"+3", 3, 2},      {"5.", 5, 2},
        {".5e2", 50, 4},      {"2e", 2, 1},        {"2e+", 2, 1},     {"2E-1x", 0.2, 4},
        {"-.25,1", -0.25, 4}, {"007", 7, 3},       {"1e15", 1e15, 4}, {"+-5", 0, 0},
        {"-+5", 0, 0},        {".", 0, 0},         {"-", 0, 0},       {"e5", 0, 0},
        {"inf", 0, 0},        {"-nan", 0, 0},      {"1e16", 0, 0},    {"1e400", 0, 0},
        {" 1", 0, 0},         {"", 0, 0},
    };
    for (const NumberCase& c : cases) {
        const std::string text = c.text;
        std::size_t pos = 0;
        double value = -99.0;
        const bool read = ScanSvgNumber(text, pos, value);
        EXPECT_EQ(read, c.end > 0) << c.text;
        EXPECT_EQ(pos, c.end) << c.text;
        EXPECT_EQ(value, read ? c.value : -99.0) << c.text;
    }
    // From the middle of a text.
    std::size_t pos = 3;
    double value = 0.0;
    EXPECT_TRUE(ScanSvgNumber("M10-20", pos, value));
    EXPECT_EQ(value, -20.0);
    EXPECT_EQ(pos, 6u);
}

TEST(SvgNumber, DecimalsReadToTheNearestDouble) {
    // Decimals of every length from a fixed sequence, read as the full reader of numbers reads
    // them (to the nearest double, halfway cases included), and to where they end.
    std::uint64_t state = 12345;
    auto next = [&state](std::uint64_t below) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return (state >> 33) % below;
    };
    std::vector<std::string> texts = {"0.1",  "0.3",    "-2",      "0.30000000000000004",
                                      "0.7",  "1.005",  "123.456", "999999999999999",
                                      "1e-3", "-0",     "-0.0",    "900719925474.0993",
                                      "5e-1", "0.0001", "4.35",    "0.000000000000000000000001"};
    for (int i = 0; i < 20000; ++i) {
        std::string t = next(2) ? "-" : "";
        const std::uint64_t whole = next(10), fraction = next(18);
        for (std::uint64_t d = 0; d < whole; ++d) t += static_cast<char>('0' + next(10));
        if (fraction > 0 || whole == 0) t += '.';
        for (std::uint64_t d = 0; d < fraction || t.back() == '.'; ++d)
            t += static_cast<char>('0' + next(10));
        texts.push_back(t);
    }
    for (const std::string& text : texts) {
        double expected = 0.0;
        const char* begin = text.data();
        const auto full = fast_float::from_chars(begin, begin + text.size(), expected);
        ASSERT_EQ(full.ec, std::errc()) << text;
        std::size_t pos = 0;
        double value = -99.0;
        ASSERT_TRUE(ScanSvgNumber(text + " 7", pos, value)) << text;
        EXPECT_EQ(pos, text.size()) << text;
        EXPECT_EQ(value, expected) << text;
        EXPECT_EQ(std::signbit(value), std::signbit(expected)) << text;
    }
}

// Where a transform list takes (1, 2).
struct TransformCase {
    const char* text;
    double x, y;
};

TEST(SvgTransformList, AppliesEachKindRightmostFirst) {
    const TransformCase cases[] = {
        {"", 1, 2},
        {"translate(10)", 11, 2},
        {"translate(10, 20)", 11, 22},
        {"scale(2)", 2, 4},
        {"scale(2 3)", 2, 6},
        {"rotate(90)", -2, 1},
        {"rotate(90 1 0)", -1, 0},
        {"skewX(45)", 3, 2},
        {"skewY(45)", 1, 3},
        {"matrix(1 2 3 4 5 6)", 12, 16},
        // translate after scale: the scale applies first.
        {"translate(10,0) scale(2)", 12, 4},
        {"scale(2),translate(10,0)", 22, 4},
    };
    for (const TransformCase& c : cases) {
        SCOPED_TRACE(c.text);
        Affine affine;
        ASSERT_TRUE(ReadTransformList(c.text, affine));
        const Point p = affine.Apply({1, 2, 0});
        EXPECT_NEAR(p.x, c.x, 1e-12);
        EXPECT_NEAR(p.y, c.y, 1e-12);
    }
    for (const char* bad : {"translate(", "rotate(1 2)", "spin(3)", "scale()", "matrix(1 2 3)"}) {
        SCOPED_TRACE(bad);
        Affine affine = PlaneAffine(5, 0, 0, 5, 0, 0);
        EXPECT_FALSE(ReadTransformList(bad, affine));
        EXPECT_EQ(affine.m[0][0], 5.0);
    }
}

}  // namespace
