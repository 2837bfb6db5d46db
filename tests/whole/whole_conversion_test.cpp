// The whole-drawing conversion from drawing text to one placed path with its figures.
#include "whole/whole_conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "drawing/drawing_text.h"
#include "support/generate.h"

using namespace drawingtest;

namespace {

WholeResult Convert(const std::string& text, const WholeOptions& options = WholeOptions()) {
    WholeResult result;
    const int status = ConvertWholeMemory(text.data(), text.size(), options, result);
    EXPECT_EQ(status == 0, result.ok()) << result.failure.message;
    return result;
}

std::string Square(double x, double y, double side) {
    return LineText(x, y, x + side, y) + LineText(x + side, y, x + side, y + side) +
           LineText(x + side, y + side, x, y + side) + LineText(x, y + side, x, y);
}

std::size_t Markers(const std::vector<Point>& path) {
    std::size_t count = 0;
    for (const Point& p : path) count += IsMarker(p) ? 1 : 0;
    return count;
}

TEST(WholeConversion, SeparateShapesBecomeRunsJoinedByJumps) {
    const WholeResult result = Convert(Drawing(Square(0, 0, 10) + Square(20, 0, 10)));
    ASSERT_TRUE(result.ok()) << result.failure.message;
    EXPECT_EQ(result.stats.runs, 2u);
    EXPECT_EQ(result.stats.jumps, 1u);
    EXPECT_NEAR(result.stats.stitchedlength, 80.0, 1e-9);
    // The path starts at the lower left corner and closes the first square there.
    EXPECT_NEAR(result.stats.jumplength, 20.0, 1e-9);
    EXPECT_EQ(result.scale, 1.0);
    ASSERT_EQ(Markers(result.path), 1u);
    // 30 x 10, kept at its size and centred: every point on one of the two squares.
    for (const Point& p : result.path) {
        if (IsMarker(p)) {
            EXPECT_EQ(p.x, kDashMarker.x);
            continue;
        }
        EXPECT_GE(p.x, -15.0);
        EXPECT_LE(p.x, 15.0);
        EXPECT_TRUE(std::fabs(p.y) == 5.0 || p.x == -15.0 || p.x == -5.0 || p.x == 5.0 ||
                    p.x == 15.0)
            << p.x << "," << p.y;
    }
}

TEST(WholeConversion, SizeRulesOfTheDefaultConversion) {
    // A tiny drawing far from the origin: its size is a few steps of the last digit.
    const double far = 10000.0;
    const double step = std::nextafter(far, 2 * far) - far;
    struct {
        double origin, width, height, scale;
    } cases[] = {
        {1000, 200, 100, 20.0 / 300},    // too large
        {1000, 0.5, 0.25, 20.0 / 0.75},  // too small
        {1000, 50, 0.5, 1.0},            // kept
        // Beyond 100000 from the origin the size is still the drawing's own.
        {250000, 50, 0.5, 1.0},
        {-250000, 50, 0.5, 1.0},
        {-1e9, 0.5, 0.25, 20.0 / 0.75},
        {100000.25, 0.5, 0.25, 20.0 / 0.75},
        // Scaled up by 10^12 and still centred within the size rule's 20 units.
        {far, 3 * step, 2 * step, 20.0 / (5 * step)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.origin << " " << c.width);
        const double o = c.origin;
        const WholeResult result = Convert(Drawing(
            LineText(o, o, o + c.width, o) + LineText(o + c.width, o, o + c.width, o + c.height)));
        ASSERT_TRUE(result.ok()) << result.failure.message;
        EXPECT_DOUBLE_EQ(result.scale, c.scale);
        double minx = 1e9, maxx = -1e9, miny = 1e9, maxy = -1e9;
        for (const Point& p : result.path) {
            minx = std::min(minx, p.x);
            maxx = std::max(maxx, p.x);
            miny = std::min(miny, p.y);
            maxy = std::max(maxy, p.y);
        }
        EXPECT_NEAR(maxx - minx, c.width * c.scale, 1e-9);
        EXPECT_NEAR(maxy - miny, c.height * c.scale, 1e-9);
        EXPECT_NEAR(maxx + minx, 0.0, 1e-9);
        EXPECT_NEAR(maxy + miny, 0.0, 1e-9);
    }
}

TEST(WholeConversion, CurvesArriveWithinTheTolerance) {
    // A circle of radius 5 (10 x 10: kept at its size and centred on the origin).
    const std::string circle =
        Drawing(Text({{0, "CIRCLE"}, {8, "0"}, {10, "7"}, {20, "7"}, {40, "5"}}));
    WholeOptions fine;
    fine.tolerance = 0.001;
    WholeOptions coarse;
    coarse.tolerance = 0.1;
    const WholeResult a = Convert(circle, fine);
    const WholeResult b = Convert(circle, coarse);
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_EQ(a.tolerance, 0.001);
    for (const Point& p : a.path) EXPECT_NEAR(std::hypot(p.x, p.y), 5.0, 1e-12);
    // Chord of angle d lies 5 (1 - cos(d / 2)) inside: within the tolerance.
    for (std::size_t i = 1; i < a.path.size(); ++i) {
        const Point m{(a.path[i].x + a.path[i - 1].x) / 2, (a.path[i].y + a.path[i - 1].y) / 2, 0};
        EXPECT_LE(5.0 - std::hypot(m.x, m.y), 0.001);
    }
    EXPECT_GT(a.path.size(), 4 * b.path.size());
    EXPECT_EQ(a.stats.runs, 1u);
    // The default tolerance follows the drawing's size.
    const WholeResult d = Convert(circle);
    EXPECT_NEAR(d.tolerance, 20 * 1e-4, 1e-15);
}

// Drawings whose pieces are shorter than the joining tolerance, which follows the drawing's
// width + height: every LINE of them must lie on the path, stitched from end to end.
TEST(WholeConversion, PiecesShorterThanTheToleranceAreAllStitched) {
    struct Segment {
        double x0, y0, x1, y1;
    };
    // 2000 unit lines end to end, in a strip made 200000 long by one long line beside it.
    std::vector<Segment> strip, tall, far;
    for (int i = 0; i < 2000; ++i) strip.push_back({1.0 * i, 0, i + 1.0, 0});
    strip.push_back({0, 1, 200000, 1});
    for (const Segment& s : strip) tall.push_back({s.y0, s.x0, s.y1, s.x1});
    // Unit lines a million apart, in a grid.
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j) far.push_back({i * 1e6, j * 1e6, i * 1e6 + 1, j * 1e6});
    const struct {
        const char* name;
        const std::vector<Segment>& lines;
        std::size_t runs;
    } cases[] = {{"long strip", strip, 2}, {"tall strip", tall, 2}, {"far apart", far, 400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        double lox = INFINITY, loy = INFINITY, hix = -INFINITY, hiy = -INFINITY;
        for (const Segment& s : c.lines) {
            text += LineText(s.x0, s.y0, s.x1, s.y1);
            lox = std::min({lox, s.x0, s.x1}), hix = std::max({hix, s.x0, s.x1});
            loy = std::min({loy, s.y0, s.y1}), hiy = std::max({hiy, s.y0, s.y1});
        }
        const WholeResult result = Convert(Drawing(text));
        ASSERT_TRUE(result.ok()) << result.failure.message;
        EXPECT_EQ(result.stats.runs, c.runs);
        // Where a drawing point lands: scaled from the lower left corner and centred, in
        // units of an eighth of the placed unit line, where every end is a whole number.
        const double unit = result.scale / 8;
        using Key = std::pair<long long, long long>;
        auto key = [&](double x, double y) {
            return Key{
                std::llround(((x - lox) * result.scale - (hix - lox) * result.scale / 2) / unit),
                std::llround(((y - loy) * result.scale - (hiy - loy) * result.scale / 2) / unit)};
        };
        auto placed = [&](const Point& p) {
            return Key{std::llround(p.x / unit), std::llround(p.y / unit)};
        };
        std::set<std::pair<Key, Key>> stitched;
        for (std::size_t i = 1; i < result.path.size(); ++i) {
            if (IsMarker(result.path[i - 1]) || IsMarker(result.path[i])) continue;
            const Key a = placed(result.path[i - 1]), b = placed(result.path[i]);
            stitched.insert({std::min(a, b), std::max(a, b)});
        }
        std::size_t missing = 0;
        for (const Segment& s : c.lines) {
            const Key a = key(s.x0, s.y0), b = key(s.x1, s.y1);
            missing += stitched.count({std::min(a, b), std::max(a, b)}) ? 0 : 1;
        }
        EXPECT_EQ(missing, 0u) << "of " << c.lines.size() << " lines";
    }
}

TEST(WholeConversion, RetracingIsAnOption) {
    // A plus sign: four lines from one point.
    const std::string plus = Drawing(LineText(0, 0, 1, 0) + LineText(0, 0, -1, 0) +
                                     LineText(0, 0, 0, 1) + LineText(0, 0, 0, -1));
    const WholeResult retraced = Convert(plus);
    ASSERT_TRUE(retraced.ok());
    EXPECT_EQ(retraced.stats.runs, 1u);
    EXPECT_GT(retraced.stats.retracedlength, 0.0);
    WholeOptions options;
    options.retrace = false;
    const WholeResult jumped = Convert(plus, options);
    ASSERT_TRUE(jumped.ok());
    EXPECT_GT(jumped.stats.runs, 1u);
    EXPECT_EQ(jumped.stats.retracedlength, 0.0);
}

TEST(WholeConversion, DashLinesBecomeMarkersInThePath) {
    const WholeResult result = Convert(Drawing(
        LineText(0, 0, 10, 0) + LineText(10, 0, 10, 5, "0", "DASHED") + LineText(10, 5, 0, 5)));
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(Markers(result.path), 1u);
    EXPECT_EQ(result.stats.runs, 1u);
}

TEST(WholeConversion, FailuresSayWhy) {
    WholeOptions small;
    small.maxpoints = 50;
    small.tolerance = 1e-6;
    struct {
        const char* name;
        std::string text;
        WholeOptions options;
        const char* message;
        long line;
    } cases[] = {
        {"only text and hatches",
         Drawing(Text({{0, "TEXT"}, {8, "0"}}) + Text({{0, "HATCH"}, {8, "0"}}) +
                 Text({{0, "TEXT"}, {8, "0"}})),
         WholeOptions(), "nothing to stitch: 2 TEXT, 1 HATCH", 0},
        {"empty", Drawing(""), WholeOptions(), "nothing to stitch: the drawing is empty", 0},
        {"zero length", Drawing(LineText(1, 1, 1, 1) + Text({{0, "POINT"}, {8, "0"}})),
         WholeOptions(), "nothing to stitch: every curve has zero length, 1 POINT", 0},
        {"hidden and paper space",
         Drawing(LineText(0, 0, 1, 0, "Off") + LineText(0, 0, 1, 0, "OFF") +
                     Text({{0, "CIRCLE"}, {8, "0"}, {67, "1"}, {40, "1"}}),
                 "", LayerText("off", -7, 0)),
         WholeOptions(), "nothing to stitch: 2 on hidden layers, 1 in paper space", 0},
        {"point cap", Drawing(Text({{0, "CIRCLE"}, {8, "0"}, {40, "1"}}) + LineText(0, 0, 1000, 0)),
         small,
         "the drawing needs more than 50 points (lower the precision with a larger tolerance)", 0},
        {"too small to scale", Drawing(LineText(0, 0, 1e-320, 0)), WholeOptions(),
         "the drawing is too small to be scaled", 0},
        {"too wide to measure", Drawing(LineText(-1e308, 0, 1e308, 0)), WholeOptions(),
         "the drawing's coordinates are out of range", 0},
        {"cut off", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1\n20\n", WholeOptions(),
         "the file ends after group code 20", 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WholeResult result;
        EXPECT_EQ(ConvertWholeMemory(c.text.data(), c.text.size(), c.options, result), -1);
        EXPECT_EQ(result.failure.message, c.message);
        EXPECT_EQ(result.failure.line, c.line);
        EXPECT_TRUE(result.path.empty());
    }
    WholeResult missing;
    EXPECT_EQ(ConvertWholeFile("/nonexistent/drawing.dxf", WholeOptions(), missing), -1);
    EXPECT_EQ(missing.failure.message, "cannot open the drawing: No such file or directory");
}

TEST(WholeConversion, SkippedKindsAreReportedWithAPath) {
    const WholeResult result =
        Convert(Drawing(LineText(0, 0, 1, 0) + Text({{0, "MTEXT"}, {8, "0"}}) +
                        Text({{0, "DIMENSION"}, {8, "0"}}) + Text({{0, "MTEXT"}, {8, "0"}})));
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(DescribeSkipped(result.skipped), "2 MTEXT, 1 DIMENSION");
    EXPECT_EQ(result.entities, 1u);
    EXPECT_EQ(DescribeSkipped({}), "");
}

// FNV-1a over the bytes of every coordinate of the path, in order.
std::uint64_t PathDigest(const std::vector<Point>& path) {
    std::uint64_t digest = 14695981039346656037ull;
    for (const Point& p : path)
        for (const double v : {p.x, p.y, p.z}) {
            unsigned char bytes[sizeof v];
            std::memcpy(bytes, &v, sizeof v);
            for (const unsigned char b : bytes) digest = (digest ^ b) * 1099511628211ull;
        }
    return digest;
}

TEST(WholeConversion, GeneratedDrawingsKeepTheirRoutes) {
    // The routes of the benchmarks' drawings, point for point, as the router gave them when
    // it moved to one flat table of pieces (and as pvconv-cli convert --whole writes them).
    // A change here means the routes changed: compare the corpus in whole mode before and
    // after, and record the new digests only when that change is meant. The arcs are left
    // out: their points come from cos and sin, whose last bit may differ between C libraries.
    struct Case {
        Workload workload;
        std::size_t points, runs;
        std::uint64_t digest;
    };
    const Case cases[] = {
        {Workload::kChain, 3001, 1, 11212919577933999423ull},
        {Workload::kScattered, 8999, 3000, 3236369487374213975ull},
        {Workload::kDashedPath, 3301, 1, 7445701905892003099ull},
        {Workload::kGaps, 3599, 300, 15257466970005067907ull},
    };
    const WholeOptions options;
    for (const Case& c : cases) {
        SCOPED_TRACE(WorkloadName(c.workload));
        const std::string text = MakeWorkload(c.workload, 3000, 1);
        const WholeResult result = Convert(text, options);
        ASSERT_TRUE(result.ok()) << result.failure.message;
        EXPECT_EQ(result.path.size(), c.points);
        EXPECT_EQ(result.stats.runs, c.runs);
        EXPECT_EQ(PathDigest(result.path), c.digest) << std::hex << PathDigest(result.path);
    }
}

// Keeps every core busy with threads that spin until the object goes.
class BusyMachine {
public:
    BusyMachine() {
        const unsigned count = 3 * std::max(1u, std::thread::hardware_concurrency());
        for (unsigned k = 0; k < count; ++k)
            spinners_.emplace_back([this] {
                while (!stop_.load(std::memory_order_relaxed)) {
                }
            });
    }
    ~BusyMachine() {
        stop_ = true;
        for (std::thread& t : spinners_) t.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> spinners_;
};

TEST(WholeConversion, BusyMachineGivesTheSameRoute) {
    // 50,000 scattered segments take the routing the better part of a second; with three
    // threads a core spinning beside it, the conversion gets a small share of the machine
    // and takes several times as long. Its route is the same: the routing counts its work
    // and never looks at the clock.
    const std::string text = MakeWorkload(Workload::kScattered, 50000, 1);
    const WholeResult idle = Convert(text);
    ASSERT_TRUE(idle.ok()) << idle.failure.message;
    WholeOptions greedy;
    greedy.effort = 0;
    const WholeResult unimproved = Convert(text, greedy);
    ASSERT_TRUE(unimproved.ok()) << unimproved.failure.message;
    ASSERT_LT(idle.stats.jumplength, unimproved.stats.jumplength)
        << "the improvement does nothing here: the case no longer tests what it should";

    WholeResult busy;
    {
        const BusyMachine machine;
        busy = Convert(text);
    }
    ASSERT_TRUE(busy.ok()) << busy.failure.message;
    EXPECT_EQ(busy.path.size(), idle.path.size());
    EXPECT_EQ(PathDigest(busy.path), PathDigest(idle.path));
}

}  // namespace
