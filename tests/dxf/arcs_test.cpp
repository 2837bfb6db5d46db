// ARC entities: the group codes read, the point spacing along the arc, dotted and dashed
// arcs, and arcs with missing parts.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "dxf/dxf_lib.h"
#include "support/dxf_fixtures.h"
#include "support/generate.h"

namespace {

using dxftest::Contains;
using dxftest::Conversion;
using dxftest::IdenticalPolylines;
using dxftest::Num;
using dxftest::P;
using dxftest::ParseText;
using dxftest::RunHandler;
using dxftest::SamePoints;

constexpr double kPi = 3.141592653589793;

// The lines of an ARC entity after its keyword, ending with the 0 line that closes it.
std::string ArcBody(double cx, double cy, double r, double start, double end,
                    const std::string& linetype = "") {
    return dxftest::ArcEntity(cx, cy, r, start, end, linetype).substr(std::strlen("0\nARC\n")) +
           "0\n";
}

std::vector<Point> OnCircle(double cx, double cy, double r, const std::vector<double>& degrees) {
    std::vector<Point> points;
    for (double d : degrees) {
        const double a = d * kPi / 180.0;
        points.push_back(P(cx + r * std::cos(a), cy + r * std::sin(a)));
    }
    return points;
}

std::vector<double> Steps(double from, double to, double step) {
    std::vector<double> degrees;
    const int n = static_cast<int>(std::lround((to - from) / step));
    for (int i = 0; i <= n; ++i) degrees.push_back(from + i * step);
    return degrees;
}

struct ArcCase {
    const char* name;
    double cx, cy, r, start, end;
    std::vector<double> degrees;  // angles of the points kept, in order
};

TEST(OnArc, PointsAlongTheArc) {
    const ArcCase cases[] = {
        // Sweeps under 100 degrees get 20 equal steps.
        {"r10 from 0 to 90: 20 steps of 4.5 degrees", 0, 0, 10, 0, 90, Steps(0, 90, 4.5)},
        {"r10 from 350 to 10 runs through 0", 0, 0, 10, 350, 10, Steps(350, 370, 1)},
        // 100 to 360 degrees: 5-degree steps; the ring ends where it began.
        {"r10 from 0 to 360", 0, 0, 10, 0, 360, Steps(0, 360, 5)},
        {"r10 from 90 to 0 wraps counter-clockwise", 0, 0, 10, 90, 0, Steps(90, 360, 5)},
        // Beyond 360 degrees: 72 equal steps.
        {"r10 from 0 to 720", 0, 0, 10, 0, 720, Steps(0, 720, 10)},
        {"off-centre r2 from 0 to 180", 3, -4, 2, 0, 180, Steps(0, 180, 5)},
        // 20 steps would be finer than 0.3 degree; every second 0.3-degree point is closer
        // than 0.01 to the last kept one.
        {"r1 from 0 to 3", 0, 0, 1, 0, 3, {0, 0.6, 1.2, 1.8, 2.4, 3}},
        // Points closer than 0.01 to the last kept one are skipped; the end point is not.
        {"r0.05 from 0 to 90", 0, 0, 0.05, 0, 90, {0, 13.5, 27, 40.5, 54, 67.5, 81, 90}},
        {"equal angles leave the start point only", 0, 0, 10, 45, 45, {45}},
        {"radius 0 leaves one point", 1, 1, 0, 0, 90, {0}},
    };
    for (const auto& c : cases) {
        const Conversion run = RunHandler(&DxfLib::OnArc, ArcBody(c.cx, c.cy, c.r, c.start, c.end));
        EXPECT_EQ(run.result, 0) << c.name;
        ASSERT_EQ(run.plines.size(), 1u) << c.name;
        EXPECT_TRUE(run.combinelastlines.empty()) << c.name;
        EXPECT_TRUE(SamePoints(run.plines[0].ps, OnCircle(c.cx, c.cy, c.r, c.degrees), 1e-9))
            << c.name;
    }
}

TEST(OnArc, FullCircleIsAClosedRingOf73Points) {
    const Conversion run = RunHandler(&DxfLib::OnArc, ArcBody(0, 0, 10, 0, 360));
    ASSERT_EQ(run.plines.size(), 1u);
    const auto& ps = run.plines[0].ps;
    ASSERT_EQ(ps.size(), 73u);
    EXPECT_LT(Distance(ps.front(), ps.back()), 1e-9);
}

TEST(OnArc, TracesEveryRequiredValue) {
    const Conversion run = RunHandler(&DxfLib::OnArc, ArcBody(1.5, -2.25, 10, 0, 90));
    EXPECT_EQ(run.trace,
              "Dxf::OnArc()\n"
              "10: 1.500000\n"
              "20: -2.250000\n"
              "40: 10.000000\n"
              "50: 0.000000\n"
              "51: 90.000000\n"
              "Found the end of the arc\n");
}

TEST(OnArc, DotAndDashArcsBecomeOneChordWithAMarker) {
    const Point start = P(10, 0);
    const Point end = P(10 * std::cos(kPi / 2), 10 * std::sin(kPi / 2));
    const struct {
        const char* linetype;
        const Point* marker;  // nullptr: a CONTINUOUS arc of 21 points
    } cases[] = {
        {"DASHDOT", &kDashMarker}, {"DASHED", &kDashMarker}, {"DOTTED", &kDotMarker},
        {"DOT2", &kDotMarker},     {"dashed", nullptr},      {"CONTINUOUS", nullptr},
        {"HIDDEN", nullptr},
    };
    for (const auto& c : cases) {
        const Conversion run = RunHandler(&DxfLib::OnArc, ArcBody(0, 0, 10, 0, 90, c.linetype));
        EXPECT_EQ(run.result, 0) << c.linetype;
        if (c.marker) {
            EXPECT_TRUE(run.plines.empty()) << c.linetype;
            ASSERT_EQ(run.combinelastlines.size(), 1u) << c.linetype;
            EXPECT_TRUE(SamePoints(run.combinelastlines[0].ps, {start, *c.marker, end}, 1e-12))
                << c.linetype;
        } else {
            EXPECT_TRUE(run.combinelastlines.empty()) << c.linetype;
            ASSERT_EQ(run.plines.size(), 1u) << c.linetype;
            EXPECT_EQ(run.plines[0].ps.size(), 21u) << c.linetype;
        }
    }
}

TEST(OnArc, RequiredPartsAreCountedPerOccurrence) {
    const char* kMissing = "Dxf::OnArc() Unable to find all parts of the ARC needed to decode\n";
    const struct {
        const char* name;
        std::string body;
        int result;
        size_t points;  // of the arc's polyline when converted
    } cases[] = {
        {"all five parts", "10\n0\n20\n0\n40\n10\n50\n0\n51\n90\n0\n", 0, 21},
        {"no 51", "10\n0\n20\n0\n40\n10\n50\n0\n0\n", -1, 0},
        {"30 is not a required part", "10\n0\n20\n0\n30\n0\n40\n10\n50\n0\n0\n", -1, 0},
        // 10 given twice makes up for the missing 51; the end angle stays 0.
        {"a code given twice counts twice", "10\n0\n10\n0\n20\n0\n40\n10\n50\n270\n0\n", 0, 21},
        {"handle, layer and colour values are skipped",
         "5\n10\n8\n10\n62\n10\n10\n0\n20\n0\n40\n10\n50\n0\n51\n90\n0\n", 0, 21},
        // The value of an unknown code is read as the next code.
        {"unknown code whose value is 51", "10\n0\n20\n0\n40\n10\n50\n0\n999\n51\n90\n0\n", 0, 21},
        // Without a closing 0 the arc is converted with what was read.
        {"file ends inside the arc", "10\n0\n20\n0\n40\n10\n50\n270\n", 0, 21},
    };
    for (const auto& c : cases) {
        const Conversion run = RunHandler(&DxfLib::OnArc, c.body);
        EXPECT_EQ(run.result, c.result) << c.name;
        if (c.result == 0) {
            ASSERT_EQ(run.plines.size(), 1u) << c.name;
            EXPECT_EQ(run.plines[0].ps.size(), c.points) << c.name;
            EXPECT_FALSE(Contains(run.trace, kMissing)) << c.name;
        } else {
            EXPECT_TRUE(run.plines.empty()) << c.name;
            EXPECT_TRUE(Contains(run.trace, std::string("Found the end of the arc\n") + kMissing))
                << c.name;
        }
    }
}

// --- Whole drawings
// -------------------------------------------------------------------------------

TEST(ArcDrawings, PointCountsSurviveTheConversion) {
    const struct {
        const char* fixture;
        size_t polylines;
        size_t points;
        const char* values;  // the traced values of the arc
    } cases[] = {
        {"arcs/quarter_r10_0_to_90.dxf", 1, 21,
         "10: 0.000000\n20: 0.000000\n40: 10.000000\n50: 0.000000\n51: 90.000000\n"},
        {"arcs/sweep_350_to_10.dxf", 1, 21,
         "10: 0.000000\n20: 0.000000\n40: 10.000000\n50: 350.000000\n51: 10.000000\n"},
        {"arcs/full_circle_0_to_360.dxf", 1, 73,
         "10: 0.000000\n20: 0.000000\n40: 10.000000\n50: 0.000000\n51: 360.000000\n"},
        {"arcs/r1_0_to_3.dxf", 1, 6,
         "10: 0.000000\n20: 0.000000\n40: 1.000000\n50: 0.000000\n51: 3.000000\n"},
        // One point only: dropped by the cleanup, and the conversion is empty but successful.
        {"arcs/equal_angles_45.dxf", 0, 0,
         "10: 0.000000\n20: 0.000000\n40: 10.000000\n50: 45.000000\n51: 45.000000\n"},
    };
    for (const auto& c : cases) {
        const Conversion run = dxftest::ParseFixture(c.fixture);
        EXPECT_EQ(run.result, 0) << c.fixture;
        EXPECT_TRUE(Contains(run.trace, std::string("Dxf::OnArc()\n") + c.values +
                                            "Found the end of the arc\nDxfEOF detected\n"))
            << c.fixture << "\n"
            << run.trace;
        ASSERT_EQ(run.plines.size(), c.polylines) << c.fixture;
        if (c.polylines) {
            EXPECT_EQ(run.plines[0].ps.size(), c.points) << c.fixture;
        }
    }
}

TEST(ArcDrawings, DashDotArcIsOneDashPiece) {
    const Conversion run = dxftest::ParseFixture("arcs/dashdot_beside_path.dxf");
    EXPECT_EQ(run.result, 0);
    ASSERT_EQ(run.plines.size(), 1u);
    ASSERT_EQ(run.combinelastlines.size(), 1u);
    EXPECT_TRUE(SamePoints(run.combinelastlines[0].ps,
                           {P(10, 0), kDashMarker, P(10 * std::cos(kPi / 2), 10)}, 1e-12));
}

TEST(ArcDrawings, MissingPartFailsTheFileUnlessTheFileEndsThere) {
    const Conversion middle = dxftest::ParseFixture("arcs/missing_51_then_line.dxf");
    EXPECT_EQ(middle.result, -1);
    EXPECT_TRUE(Contains(middle.trace,
                         "Found the end of the arc\n"
                         "Dxf::OnArc() Unable to find all parts of the ARC needed to decode\n"
                         "DxfLib::Parse() Processing error\n"))
        << middle.trace;

    // The same arc as the last entity of a truncated file is converted with end angle 0.
    const Conversion last = dxftest::ParseFixture("arcs/missing_51_truncated.dxf");
    EXPECT_EQ(last.result, 0);
    EXPECT_FALSE(Contains(last.trace, "Unable to find all parts")) << last.trace;
    EXPECT_FALSE(Contains(last.trace, "Processing error")) << last.trace;
    ASSERT_EQ(last.plines.size(), 2u);
    EXPECT_EQ(last.plines[0].ps.size(), 21u);  // the arc, longer than the line, comes first
    EXPECT_EQ(last.plines[1].ps.size(), 2u);
}

TEST(ArcDrawings, ArcConsumesItsClosingZeroSoTheNextEntityIsSeen) {
    const Conversion run = dxftest::ParseText(dxftest::Drawing(
        dxftest::ArcEntity(0, 0, 10, 0, 90) + dxftest::ArcEntity(0, 0, 10, 90, 180)));
    EXPECT_EQ(run.result, 0);
    EXPECT_TRUE(
        Contains(run.trace, "Before Consolidation plines.size() 2  combinelastlines.size() 0"));
    ASSERT_EQ(run.plines.size(), 1u);
    // The shared end point is kept once.
    EXPECT_EQ(run.plines[0].ps.size(), 41u);
}

// Arcs flattened aside.

// The reader with arcs flattened aside (the second thread starts after a few thousand arcs
// in a row) against the same reader flattening each arc as it reads it: the same result,
// polylines bit for bit, the same messages and trace.
Conversion ParseArcs(const std::string& drawing, bool aside) {
    DxfLib lib;
    lib.arcsaside = aside;
    return ParseText(lib, drawing);
}

// n CONTINUOUS arcs along a wave, end to end in file order when joined up, of varied sweeps
// (some over 360 degrees, some running through 0, some of a radius too small to step).
void WaveOfArcs(DxfText& text, int n, double y) {
    const double sweeps[][2] = {{0, 180}, {180, 360}, {350, 10}, {0, 720}, {90, 0}, {10, 12}};
    for (int i = 0; i < n; ++i) {
        const double* sweep = sweeps[i % 6];
        const double radius = i % 7 == 0 ? 1e-3 : 0.5 + (i % 5);
        text.Arc({2.0 * i, y, 0}, radius, sweep[0], sweep[1]);
    }
}

TEST(ArcDrawings, ArcsFlattenedAsideMatchThoseFlattenedAsRead) {
    NamedDrawings cases;
    cases.push_back(NamedDrawing{"the arcs workload", MakeWorkload(Workload::kArcs, 12000, 3)});
    cases.Add("a few arcs stay on the reader's thread", [](DxfText& t) { WaveOfArcs(t, 50, 0); });
    // A LINE needs the arcs before it in place: it chains onto one of them.
    cases.Add("LINEs between runs of arcs chain onto them", [](DxfText& t) {
        WaveOfArcs(t, 9000, 0);
        t.Line({2.0 * 4500 + 0.5, 0, 0}, {9000, 40, 0});
        WaveOfArcs(t, 5000, 100);
        t.Line({1, 100, 0}, {-5, 100, 0});
        t.Line({-5, 100, 0}, {-5, 0, 0});
        WaveOfArcs(t, 300, 200);
    });
    cases.Add("POLYLINEs, DASHED arcs and arcs at the edges of the numbers", [](DxfText& t) {
        WaveOfArcs(t, 6000, 0);
        t.Polyline({{0, 0, 0}, {0, 50, 0}});
        t.Arc({3, 3, 0}, 2, 0, 90, "DASHED");
        t.Arc({std::nan(""), 3, 0}, 2, 0, 90);
        t.Arc({3, 3, 0}, HUGE_VAL, 0, 90);
        t.Arc({1e301, 3, 0}, 1e301, 0, 90);
        t.Arc({3, 3, 0}, 2, 1e13, 1e13 + 90);
        WaveOfArcs(t, 6000, 300);
    });
    // An arc too large to step along fails the file where it stands, whatever is pending.
    cases.Add("an arc too large to step along after many", [](DxfText& t) {
        WaveOfArcs(t, 7000, 0);
        t.Arc({3, 3, 0}, 2, 1e17, 1e17 + 90);
        WaveOfArcs(t, 100, 300);
    });
    for (const NamedDrawing& c : cases) {
        const Conversion plain = ParseArcs(c.drawing, false);
        const Conversion aside = ParseArcs(c.drawing, true);
        EXPECT_EQ(aside.result, plain.result) << c.what;
        EXPECT_EQ(aside.failure.message, plain.failure.message) << c.what;
        EXPECT_EQ(aside.failure.line, plain.failure.line) << c.what;
        EXPECT_TRUE(IdenticalPolylines(aside.plines, plain.plines)) << c.what;
        EXPECT_TRUE(IdenticalPolylines(aside.combinelastlines, plain.combinelastlines)) << c.what;
        EXPECT_TRUE(aside.trace == plain.trace) << c.what;
    }
}

}  // namespace
