// ARC entities: the group codes read, the point spacing along the arc, dotted and dashed
// arcs, and arcs with missing parts.
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "dxf/arc_points.h"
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

// --- Outlines
// -------------------------------------------------------------------------------------

// Where OutlineArc gives an outline, it is what the stepped points show.
void ExpectOutlineOfSteppedPoints(const ArcShape& arc, const std::string& name) {
    ArcOutline outline;
    if (!OutlineArc(arc, outline)) return;
    ArcStepper stepper;
    ASSERT_TRUE(stepper.Step(arc)) << name;
    const std::vector<Point>& points = stepper.points();
    ASSERT_EQ(outline.count, points.size()) << name;
    EXPECT_TRUE(SameBits(outline.front, points.front())) << name;
    EXPECT_TRUE(SameBits(outline.back, points.back())) << name;
    const std::size_t n = points.size();
    EXPECT_EQ(outline.frontapart, n >= 2 && ClearlyApart(points[0], points[1])) << name;
    EXPECT_EQ(outline.backapart, n >= 2 && ClearlyApart(points[n - 1], points[n - 2])) << name;
}

ArcShape Arc(double cx, double cy, double r, double startdegrees, double enddegrees) {
    return ArcShape{cx, cy, r, startdegrees * kPi / 180.0, enddegrees * kPi / 180.0};
}

TEST(ArcOutline, MatchesTheSteppedPoints) {
    const struct {
        const char* name;
        ArcShape arc;
        bool outlined;
    } cases[] = {
        {"half circle r1", Arc(1209, 32, 1, 0, 180), true},
        {"full circle: the last point equals the last step", Arc(0, 0, 10, 0, 360), true},
        {"start after end runs through 0", Arc(5, -5, 3, 350, 10), true},
        {"negative radius", Arc(0, 0, -2, 10, 200), true},
        {"equal angles: one point", Arc(0, 0, 10, 45, 45), true},
        {"a sweep below one finest step", Arc(0, 0, 10, 45, 45.1), true},
        {"0.3-degree steps just far enough apart", Arc(0, 0, 1.95, 0, 3), true},
        {"0.3-degree steps too close", Arc(0, 0, 1.9, 0, 3), false},
        {"tiny radius", Arc(0, 0, 1e-3, 0, 90), false},
        {"72 steps over many turns", Arc(0, 0, 10, 0, 3600), true},
        {"steps over a radian", Arc(0, 0, 10, 0, 5000), false},
        {"centre a million away", Arc(1e6, -1e6, 5, 0, 90), true},
        {"centre beyond a million", Arc(2e6, 0, 5, 0, 90), false},
        {"angles beyond 10,000 radians", Arc(0, 0, 5, 6e5, 6e5 + 90), false},
        {"NaN centre", Arc(std::nan(""), 0, 5, 0, 90), false},
        {"infinite radius", Arc(0, 0, HUGE_VAL, 0, 90), false},
    };
    for (const auto& c : cases) {
        ArcOutline outline;
        EXPECT_EQ(OutlineArc(c.arc, outline), c.outlined) << c.name;
        ExpectOutlineOfSteppedPoints(c.arc, c.name);
    }
    // Arcs of every size and sweep, at places near and far.
    std::mt19937_64 random(20261214);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 20000; ++i) {
        const double far = std::pow(10.0, 6.5 * unit(random));
        const double r = std::pow(10.0, -3 + 6 * unit(random));
        const double start = -720 + 1440 * unit(random);
        // Sweeps near whole multiples of the step now and then.
        const double sweep = i % 4 == 0 ? 5.0 * std::floor(72 * unit(random)) : 400 * unit(random);
        const ArcShape arc = Arc(far * (unit(random) - 0.5), far * (unit(random) - 0.5), r, start,
                                 start + (i % 3 == 0 ? -sweep : sweep));
        ExpectOutlineOfSteppedPoints(arc, "random arc " + std::to_string(i));
    }
}

// One stepper taking over the angles of the arc before gives what a fresh one gives: arcs
// that share both angles, one angle, or angles a bit apart, and arcs that cannot be stepped.
TEST(ArcStepper, ReusedAnglesGiveWhatFreshOnesGive) {
    const double quarter = 90 * kPi / 180;
    const ArcShape arcs[] = {
        {0, 0, 10, 0, quarter},
        {5, 5, 10, 0, quarter},   // same angles, other centre
        {5, 5, 0.5, 0, quarter},  // and other radius
        {5, 5, 0.5, 0, std::nextafter(quarter, 4.0)},
        {5, 5, 0.5, std::nextafter(0.0, 1.0), std::nextafter(quarter, 4.0)},
        {1e301, 0, 1e301, 0, quarter},  // points out of the range of doubles
        {1e301, 0, 1e301, 0, quarter},
        {0, 0, 1, 1e17, 1e17 + quarter},  // too large to step along
        {0, 0, 1, 1e17, 1e17 + quarter},
        {0, 0, 2, 0, quarter},
        {0, 0, 2, quarter, 0},  // the angles swapped
        {3, 3, std::nan(""), quarter, 0},
        {3, 3, 2, quarter, 0},
    };
    ArcStepper reused;
    for (std::size_t i = 0; i < sizeof arcs / sizeof arcs[0]; ++i) {
        ArcStepper fresh;
        const bool stepped = fresh.Step(arcs[i]);
        ASSERT_EQ(reused.Step(arcs[i]), stepped) << i;
        if (stepped) {
            EXPECT_TRUE(IdenticalPolylines({Polyline{reused.points()}}, {Polyline{fresh.points()}}))
                << i;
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

// Half circles of radius 1 end to end along y, from (x, y) to (x + 2n, y), drawn one way and
// the other by turns.
void ChainOfArcs(DxfText& text, int n, double x, double y) {
    for (int i = 0; i < n; ++i) {
        const bool upper = i % 2 == 0;
        text.Arc({x + 2.0 * i + 1, y, 0}, 1, upper ? 0 : 180, upper ? 180 : 360);
    }
}

TEST(ArcDrawings, ArcsFlattenedAsideMatchThoseFlattenedAsRead) {
    NamedDrawings cases;
    // Long paths of arcs, written on two threads: one whose end jump is trimmed once it is
    // written, and one with a jump inside.
    cases.Add("a long path of arcs ending in a jump", [](DxfText& t) {
        ChainOfArcs(t, 3000, 0, 0);
        // The first of two waiting pieces is fed in.
        t.Line({6000, 0, 0}, {6000, 50, 0}, "DASHED");
        t.Line({-500, 0, 0}, {-500, 50, 0}, "DASHED");
    });
    cases.Add("two long paths of arcs joined by a jump", [](DxfText& t) {
        ChainOfArcs(t, 3000, 0, 0);
        ChainOfArcs(t, 3000, 6010, 0);
        t.Line({6000, 0, 0}, {6010, 0, 0}, "DASHED");
    });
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
