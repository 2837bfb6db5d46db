#include "routing/route.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>

#include "routing/order.h"
#include "routing/route_shapes.h"

namespace {

using Segment = std::pair<std::pair<double, double>, std::pair<double, double>>;

Segment Undirected(const Point& a, const Point& b) {
    std::pair<double, double> p{a.x, a.y}, q{b.x, b.y};
    if (q < p) std::swap(p, q);
    return {p, q};
}

bool Same(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }

RoutePiece Polyline(std::vector<std::pair<double, double>> xy) {
    RoutePiece piece;
    for (const auto& [x, y] : xy) piece.points.push_back({x, y, 0});
    return piece;
}

// The runs of a path: the stretches between jump markers.
std::vector<std::vector<Point>> Runs(const std::vector<Point>& path) {
    std::vector<std::vector<Point>> runs(path.empty() ? 0 : 1);
    for (const Point& p : path) {
        if (Same(p, kDashMarker) && p.z == kDashMarker.z)
            runs.emplace_back();
        else
            runs.back().push_back(p);
    }
    return runs;
}

double Length(const Point& a, const Point& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// What every route of stitch pieces must hold: each segment of the drawing is stitched, every
// stitched segment is a segment of the drawing (retracing never leaves it), the stitched and
// retraced lengths add up, and the figures match the path.
void ExpectSound(const std::vector<RoutePiece>& pieces, const Route& route) {
    std::map<Segment, int> drawn;
    double drawnlength = 0;
    for (const RoutePiece& piece : pieces)
        for (std::size_t i = 1; i < piece.points.size(); ++i) {
            if (Same(piece.points[i - 1], piece.points[i])) continue;
            ++drawn[Undirected(piece.points[i - 1], piece.points[i])];
            drawnlength += Length(piece.points[i - 1], piece.points[i]);
        }
    std::map<Segment, int> stitched;
    double stitchedlength = 0, jumplength = 0;
    const auto runs = Runs(route.path);
    for (std::size_t r = 0; r < runs.size(); ++r) {
        ASSERT_GE(runs[r].size(), 2u) << "run " << r;
        if (r > 0) jumplength += Length(runs[r - 1].back(), runs[r].front());
        for (std::size_t i = 1; i < runs[r].size(); ++i) {
            const Point &a = runs[r][i - 1], &b = runs[r][i];
            EXPECT_EQ(0.0, a.z);
            ++stitched[Undirected(a, b)];
            stitchedlength += Length(a, b);
        }
    }
    for (const auto& [segment, count] : drawn)
        EXPECT_GE(stitched[segment], count)
            << "segment (" << segment.first.first << "," << segment.first.second << ")-("
            << segment.second.first << "," << segment.second.second << ") left out";
    for (const auto& [segment, count] : stitched) {
        (void)count;
        EXPECT_TRUE(drawn.count(segment))
            << "stitched off the drawing: (" << segment.first.first << "," << segment.first.second
            << ")-(" << segment.second.first << "," << segment.second.second << ")";
    }
    EXPECT_EQ(runs.size(), route.stats.runs);
    EXPECT_EQ(runs.empty() ? 0 : runs.size() - 1, route.stats.jumps);
    EXPECT_NEAR(stitchedlength, route.stats.stitchedlength, 1e-9);
    EXPECT_NEAR(stitchedlength - drawnlength, route.stats.retracedlength, 1e-9);
    EXPECT_NEAR(jumplength, route.stats.jumplength, 1e-9);
    EXPECT_EQ(pieces.size(), route.stats.pieces);
}

// Arms of length 1 to 4 from one point.
std::vector<RoutePiece> PlusSign() {
    return {Line(0, 0, 1, 0), Line(0, 0, 0, 2), Line(0, 0, -3, 0), Line(0, 0, 0, -4)};
}

// Two unit squares sharing the corner (1, 1), where both start and end.
std::vector<RoutePiece> TouchingLoops() {
    return {Polyline({{1, 1}, {0, 1}, {0, 0}, {1, 0}, {1, 1}}),
            Polyline({{1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}})};
}

// The route with ends joined within `tolerance`, all else as by default.
Route RouteJoining(const std::vector<RoutePiece>& pieces, double tolerance) {
    RouteOptions options;
    options.jointolerance = tolerance;
    return RoutePieces(pieces, options);
}

struct NetworkCase {
    std::string name;
    std::vector<RoutePiece> pieces;
    struct {
        std::size_t networks, runs;
        double retraced;
    } expected;
};

template <std::size_t N>
void ExpectWalks(const NetworkCase (&cases)[N], const RouteOptions& options) {
    for (const NetworkCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Route route = RoutePieces(c.pieces, options);
        ExpectSound(c.pieces, route);
        EXPECT_EQ(c.expected.networks, route.stats.networks);
        EXPECT_EQ(c.expected.runs, route.stats.runs);
        EXPECT_NEAR(c.expected.retraced, route.stats.retracedlength, 1e-9);
    }
}

// Drawings whose best walk is known: how many runs it takes and how much is stitched twice.
TEST(RouteNetworks, KnownBestWalks) {
    const NetworkCase cases[] = {
        // Arms 1..4 from one point: the two shortest arms are walked twice.
        {"plus sign", PlusSign(), {1, 1, 3.0}},
        // Eight odd nodes on the rim: two end the run, six are paired with rim neighbours.
        {"grid of 3 x 3 cells", Grid(3), {1, 1, 3.0}},
        // Four corners of degree three: one side is walked twice.
        {"square with its diagonals",
         {Line(0, 0, 1, 0), Line(1, 0, 1, 1), Line(1, 1, 0, 1), Line(0, 1, 0, 0), Line(0, 0, 1, 1),
          Line(1, 0, 0, 1)},
         {1, 1, 1.0}},
        {"two loops touching at a corner", TouchingLoops(), {1, 1, 0.0}},
        // The second loop passes through the first one's start without ending there.
        {"loop through another loop's start",
         {Polyline({{1, 1}, {0, 1}, {0, 0}, {1, 0}, {1, 1}}),
          Polyline({{2, 1}, {2, 2}, {1, 2}, {1, 1}, {2, 1}})},
         {1, 1, 0.0}},
        // A line ending on the corner of a polyline: one network with three odd nodes
        // besides the corner, so the short stub is walked twice.
        {"line ending on a corner",
         {Polyline({{0, 0}, {4, 0}, {4, 4}}), Line(4, 0, 5, -1)},
         {1, 1, std::sqrt(2.0)}},
        {"two separate lines", {Line(0, 0, 1, 0), Line(5, 0, 6, 0)}, {2, 2, 0.0}},
        // A star of six unit arms and a long one: the centre and all seven tips are odd. The
        // long arm and one short arm end the run; the centre pairs with a tip (1), four tips
        // pair across the centre (2 + 2).
        {"star with a long arm",
         {Line(0, 0, 1, 0), Line(0, 0, -1, 0), Line(0, 0, 0, 1), Line(0, 0, 0, -1),
          Line(0, 0, 0.6, 0.8), Line(0, 0, -0.6, 0.8), Line(0, 0, 10, 10)},
         {1, 1, 5.0}},
    };
    ExpectWalks(cases, RouteOptions{});
}

TEST(RouteNetworks, EndOnAStretchOfACurveJoins) {
    // The line ends on the first stretch of the polyline, between its points: with a join
    // tolerance the polyline gets that point and the two are one network, walked in one run
    // that stitches the short end of the polyline twice. Without a tolerance they stay apart.
    // (The far line sets the drawing's size: only stretches up to a fiftieth of it count.)
    const std::vector<RoutePiece> pieces = {Polyline({{0, 0}, {1, 0}, {2, 0}}),
                                            Line(0.5, 0, 0.5, 1), Line(100, 100, 101, 100)};
    struct Case {
        double tolerance;
        std::size_t networks, runs;
        double retraced;
    };
    for (const Case c : {Case{0.001, 2, 2, 0.5}, Case{0, 3, 3, 0.0}}) {
        SCOPED_TRACE(c.tolerance);
        const Route route = RouteJoining(pieces, c.tolerance);
        EXPECT_EQ(c.networks, route.stats.networks);
        EXPECT_EQ(c.runs, route.stats.runs);
        EXPECT_NEAR(c.retraced, route.stats.retracedlength, 1e-12);
        // Every stitch lies on the drawing's lines (y = 0, x = 0.5, y = 100).
        for (std::size_t i = 1; i < route.path.size(); ++i) {
            const Point &a = route.path[i - 1], &b = route.path[i];
            if (IsMarker(a) || IsMarker(b)) continue;
            EXPECT_TRUE((a.y == b.y && (a.y == 0 || a.y == 100)) || (a.x == 0.5 && b.x == 0.5))
                << i;
        }
    }
}

TEST(RouteNetworks, EndsAnywhereAlongALongCurveJoin) {
    // A curve of 200 points (a shallow zigzag) and a line that ends on it, on one of its
    // points or halfway along one of its stretches, near its start, in its middle and near
    // its end: each time the two are one network.
    std::vector<std::pair<double, double>> zigzag;
    for (int i = 0; i < 200; ++i) zigzag.emplace_back(i * 0.1, (i % 2) * 0.01);
    struct Case {
        int point;
        bool halfway;  // on the stretch from point to point + 1
    };
    for (const Case c : {Case{3, false}, Case{40, false}, Case{100, false}, Case{190, false},
                         Case{3, true}, Case{63, true}, Case{128, true}, Case{197, true}}) {
        SCOPED_TRACE(std::to_string(c.point) + (c.halfway ? " halfway" : ""));
        double x = zigzag[c.point].first, y = zigzag[c.point].second;
        if (c.halfway) {
            x = (x + zigzag[c.point + 1].first) / 2;
            y = (y + zigzag[c.point + 1].second) / 2;
        }
        const std::vector<RoutePiece> pieces = {Polyline(zigzag), Line(x, y, x, 5),
                                                Line(100, 100, 101, 100)};
        const Route route = RouteJoining(pieces, 0.001);
        EXPECT_EQ(route.stats.networks, 2u);
        EXPECT_EQ(route.stats.runs, 2u);
    }
}

TEST(RouteNetworks, ManyEndsAlongOneCurveAllJoin) {
    // Lines ending halfway along many stretches near the curve's start (each puts a point
    // into the curve, moving every later point up) and lines ending on points further on, in
    // blocks of their own: every line joins the curve, one network with it.
    std::vector<std::pair<double, double>> zigzag;
    for (int i = 0; i < 400; ++i) zigzag.emplace_back(i * 0.1, (i % 2) * 0.01);
    std::vector<RoutePiece> pieces = {Polyline(zigzag), Line(100, 100, 101, 100)};
    int lines = 0;
    for (int i = 2; i < 70; i += 2, ++lines) {
        const double x = (zigzag[i].first + zigzag[i + 1].first) / 2;
        const double y = (zigzag[i].second + zigzag[i + 1].second) / 2;
        pieces.push_back(Line(x, y, x, 5 + lines));
    }
    for (int i : {97, 100, 128, 129, 161, 250, 320, 398}) {
        pieces.push_back(Line(zigzag[i].first, zigzag[i].second, zigzag[i].first, 5 + lines));
        ++lines;
    }
    const Route route = RouteJoining(pieces, 0.001);
    EXPECT_EQ(route.stats.networks, 2u);
    EXPECT_EQ(route.stats.runs, 2u);
}

TEST(RouteNetworks, WithoutRetracingNothingIsStitchedTwice) {
    const NetworkCase cases[] = {
        // Four odd ends: two chains.
        {"plus sign", PlusSign(), {1, 2, 0.0}},
        {"grid of 3 x 3 cells", Grid(3), {1, 4, 0.0}},
        {"two loops touching at a corner", TouchingLoops(), {1, 1, 0.0}},
        // Still one network: the polyline is cut at the corner, two runs cover it once.
        {"line ending on a corner",
         {Polyline({{0, 0}, {4, 0}, {4, 4}}), Line(4, 0, 5, -1)},
         {1, 2, 0.0}},
    };
    RouteOptions options;
    options.retrace = false;
    ExpectWalks(cases, options);
}

TEST(RouteNetworks, WithoutWorkForPairingEveryEdgeIsStillStitched) {
    // No work allowed for pairing odd nodes or improving the order: the grid falls back to
    // the fewest runs without stitching twice (eight odd rim nodes: four runs), complete.
    RouteOptions options;
    options.effort = 0;
    const auto pieces = Grid(3);
    const Route route = RoutePieces(pieces, options);
    ExpectSound(pieces, route);
    EXPECT_EQ(4u, route.stats.runs);
    EXPECT_EQ(0.0, route.stats.retracedlength);
}

TEST(RouteNetworks, StarOfManyArmsIsOneRun) {
    // 20,000 unit arms from one point: every region of the pairing meets at the centre. All
    // tips but two pair across it (9,999 pairs, two arms each) within the default time.
    std::vector<RoutePiece> pieces;
    const int arms = 20000;
    for (int k = 0; k < arms; ++k) {
        const double angle = 2 * M_PI * k / arms;
        pieces.push_back(Line(0, 0, std::cos(angle), std::sin(angle)));
    }
    const Route route = RoutePieces(pieces, RouteOptions{});
    EXPECT_EQ(1u, route.stats.runs);
    EXPECT_NEAR(2.0 * (arms / 2 - 1), route.stats.retracedlength, 1e-6);
}

TEST(RouteNetworks, LargeGridIsOneRun) {
    const auto pieces = Grid(40);
    const Route route = RoutePieces(pieces, RouteOptions{});
    ExpectSound(pieces, route);
    EXPECT_EQ(1u, route.stats.runs);
    // 156 odd rim nodes; two end the run, the others pair with rim neighbours: 77 unit edges
    // at best. Nearest-first pairing gets within one edge of it.
    EXPECT_LE(route.stats.retracedlength, 78.0);
}

TEST(RouteOrder, PiecesInARowNeedNoBacktracking) {
    // Twelve unit lines along the x axis with gaps of 2, given shuffled and some reversed.
    const unsigned seed = 20261213;
    std::mt19937 random(seed);
    std::vector<int> index(12);
    for (int k = 0; k < 12; ++k) index[k] = k;
    std::shuffle(index.begin(), index.end(), random);
    std::vector<RoutePiece> pieces;
    for (int k : index) {
        if (random() % 2)
            pieces.push_back(Line(3 * k + 1, 0, 3 * k, 0));
        else
            pieces.push_back(Line(3 * k, 0, 3 * k + 1, 0));
    }
    for (const bool improve : {false, true}) {
        SCOPED_TRACE("seed " + std::to_string(seed) + (improve ? " improved" : " greedy"));
        RouteOptions options;
        options.improve = improve;
        const Route route = RoutePieces(pieces, options);
        ExpectSound(pieces, route);
        EXPECT_EQ(12u, route.stats.runs);
        EXPECT_NEAR(22.0, route.stats.jumplength, 1e-12);
        for (std::size_t i = 1; i < route.path.size(); ++i)
            if (!IsMarker(route.path[i]) && !IsMarker(route.path[i - 1])) {
                EXPECT_LT(route.path[i - 1].x, route.path[i].x);
            }
    }
}

TEST(RouteOrder, StartsNearestTheLowerLeftCorner) {
    // The lowest left corner of the drawing is (0, 0); the run nearest it is the short line
    // at (1, 0.5), walked from its end nearer the corner.
    const std::vector<RoutePiece> pieces = {Line(5, 5, 9, 9), Line(2, 0.5, 1, 0.5),
                                            Line(0, 9, 0, 3), Line(9, 0, 6, 0)};
    const Route route = RoutePieces(pieces, RouteOptions{});
    ExpectSound(pieces, route);
    ASSERT_FALSE(route.path.empty());
    EXPECT_EQ(1.0, route.path[0].x);
    EXPECT_EQ(0.5, route.path[0].y);
}

TEST(RouteOrder, ClosedRunEnteredAtItsNearestPoint) {
    // After the line ends at (10, 0) the square is entered at its corner (11, 0), not at its
    // first point, and left there again. The same far out, where x passes the marker limit:
    // drawing points are never taken for markers.
    for (const double far : {0.0, 20000.0}) {
        const std::vector<RoutePiece> pieces = {
            Line(far, 0, far + 10, 0),
            Polyline({{far + 11, 5}, {far + 16, 5}, {far + 16, 0}, {far + 11, 0}, {far + 11, 5}})};
        for (const bool improve : {false, true}) {
            SCOPED_TRACE(std::to_string(far) + (improve ? " improved" : " greedy"));
            RouteOptions options;
            options.improve = improve;
            const Route route = RoutePieces(pieces, options);
            ExpectSound(pieces, route);
            const auto runs = Runs(route.path);
            ASSERT_EQ(2u, runs.size());
            EXPECT_TRUE(Same(runs[1].front(), Point{far + 11, 0, 0}));
            EXPECT_TRUE(Same(runs[1].back(), Point{far + 11, 0, 0}));
            EXPECT_NEAR(1.0, route.stats.jumplength, 1e-12);
        }
    }
}

TEST(RouteOrder, LoneRunIsThePathFromItsPointNearestTheCorner) {
    // A drawing of one run: the path is that run, started at its point nearest the lower left
    // corner. A closed run goes round once from there and back to it; an open one is walked
    // from its nearer end.
    struct Case {
        const char* name;
        RoutePiece piece;
        std::vector<Point> path;
    };
    const Case cases[] = {
        {"closed, entered at its third point",
         Polyline({{5, 5}, {5, 0}, {0, 0}, {0, 5}, {5, 5}}),
         {{0, 0, 0}, {0, 5, 0}, {5, 5, 0}, {5, 0, 0}, {0, 0, 0}}},
        {"closed, entered at its first point",
         Polyline({{0, 0}, {4, 1}, {2, 3}, {0, 0}}),
         {{0, 0, 0}, {4, 1, 0}, {2, 3, 0}, {0, 0, 0}}},
        {"open, walked from its last point",
         Polyline({{9, 9}, {4, 4}, {1, 0}}),
         {{1, 0, 0}, {4, 4, 0}, {9, 9, 0}}},
        {"open, walked from its first point",
         Polyline({{1, 0}, {4, 4}, {9, 9}}),
         {{1, 0, 0}, {4, 4, 0}, {9, 9, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<RoutePiece> pieces = {c.piece};
        const Route route = RoutePieces(pieces, RouteOptions{});
        ExpectSound(pieces, route);
        ASSERT_EQ(c.path.size(), route.path.size());
        for (std::size_t i = 0; i < c.path.size(); ++i)
            EXPECT_TRUE(Same(c.path[i], route.path[i])) << "point " << i;
        EXPECT_EQ(1u, route.stats.runs);
    }
}

// True when the jumps a-b and c-d cross each other.
bool Cross(const Point& a, const Point& b, const Point& c, const Point& d) {
    auto side = [](const Point& p, const Point& q, const Point& r) {
        return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
    };
    return side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0;
}

std::vector<std::pair<Point, Point>> Jumps(const Route& route) {
    std::vector<std::pair<Point, Point>> jumps;
    const auto runs = Runs(route.path);
    for (std::size_t r = 1; r < runs.size(); ++r)
        jumps.emplace_back(runs[r - 1].back(), runs[r].front());
    return jumps;
}

// The shortest jumps through short open pieces when the first one and its direction are
// fixed: every order and direction of the others.
double BestJumpLength(const std::vector<RoutePiece>& pieces, std::size_t first, bool reversed) {
    std::vector<std::size_t> rest;
    for (std::size_t k = 0; k < pieces.size(); ++k)
        if (k != first) rest.push_back(k);
    auto end = [&](std::size_t k, bool back) {
        return back ? pieces[k].points.back() : pieces[k].points.front();
    };
    double best = INFINITY;
    do {
        for (unsigned flips = 0; flips < (1u << rest.size()); ++flips) {
            Point here = end(first, !reversed);
            double total = 0;
            for (std::size_t i = 0; i < rest.size(); ++i) {
                const bool back = (flips >> i) & 1;
                total += Length(here, end(rest[i], back));
                here = end(rest[i], !back);
            }
            best = std::min(best, total);
        }
    } while (std::next_permutation(rest.begin(), rest.end()));
    return best;
}

TEST(RouteOrder, ImprovementUndoesCrossingJumps) {
    // Nearest-neighbour order from the corner leaves the top piece for last, and the way
    // back to it crosses earlier jumps. The improved order has no crossing jumps and is the
    // best there is from the same start.
    const std::vector<RoutePiece> pieces = {Line(0, 1.4, 0.1, 1.4), Line(2, 2, 2.1, 2),
                                            Line(2, 0, 2.1, 0),     Line(0.5, 1.2, 0.6, 1.2),
                                            Line(0.5, 0, 0.6, 0),   Line(0.8, 3.5, 0.9, 3.5)};
    RouteOptions greedy;
    greedy.improve = false;
    const Route first = RoutePieces(pieces, greedy);
    const Route better = RoutePieces(pieces, RouteOptions{});
    ExpectSound(pieces, first);
    ExpectSound(pieces, better);
    auto crossings = [](const Route& route) {
        const auto jumps = Jumps(route);
        int count = 0;
        for (std::size_t i = 0; i < jumps.size(); ++i)
            for (std::size_t j = i + 2; j < jumps.size(); ++j)
                count += Cross(jumps[i].first, jumps[i].second, jumps[j].first, jumps[j].second);
        return count;
    };
    EXPECT_GT(crossings(first), 0) << "the case no longer tests what it should";
    EXPECT_EQ(0, crossings(better));
    // Both start at the piece nearest (0, 0), from its left end.
    ASSERT_EQ(0.5, better.path[0].x);
    ASSERT_EQ(0.0, better.path[0].y);
    EXPECT_NEAR(BestJumpLength(pieces, 4, false), better.stats.jumplength, 1e-9);
    EXPECT_GT(first.stats.jumplength, better.stats.jumplength + 1.0);
}

TEST(RouteOrder, ImprovementShortensScatteredRuns) {
    const unsigned seed = 7;
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> at(0, 100), dir(-1, 1);
    std::vector<RoutePiece> pieces;
    for (int k = 0; k < 2000; ++k) {
        const double x = at(random), y = at(random);
        pieces.push_back(Line(x, y, x + dir(random), y + dir(random)));
    }
    RouteOptions greedy;
    greedy.improve = false;
    const Route first = RoutePieces(pieces, greedy);
    const Route better = RoutePieces(pieces, RouteOptions{});
    ExpectSound(pieces, better);
    EXPECT_EQ(2000u, better.stats.runs);
    EXPECT_LT(better.stats.jumplength, 0.9 * first.stats.jumplength) << "seed " << seed;
    // The improvement is bounded by work, not by the clock: the same drawing always gets the
    // same route.
    const Route again = RoutePieces(pieces, RouteOptions{});
    ASSERT_EQ(better.path.size(), again.path.size());
    for (std::size_t i = 0; i < again.path.size(); ++i)
        ASSERT_TRUE(Same(better.path[i], again.path[i])) << "point " << i << ", seed " << seed;
}

// Orders of runs made with part of the work on a worker thread are those made on the calling
// thread alone, whatever the drawing and the amount of work: lines scattered apart, loops
// among them (entered anywhere) with markers in some runs, and lines on a lattice, where
// many candidates lie at one distance and ties go to the trees.
TEST(RouteOrder, WorkerThreadChangesNoPlacement) {
    struct Case {
        std::string name;
        RunTable runs;
    };
    std::mt19937 random(23);
    std::uniform_real_distribution<double> at(0, 300), dir(-1, 1);
    std::vector<Case> cases;
    Case scattered{"scattered lines", {}};
    for (int k = 0; k < 5000; ++k) {
        const double x = at(random), y = at(random);
        scattered.runs.points.push_back({x, y, 0});
        scattered.runs.points.push_back({x + dir(random), y + dir(random), 0});
        scattered.runs.EndRun();
    }
    cases.push_back(std::move(scattered));
    Case loops{"loops, lines and markers", {}};
    for (int k = 0; k < 3000; ++k) {
        const double x = at(random), y = at(random);
        if (k % 3 == 0) {
            const int sides = 3 + k % 7;
            for (int i = 0; i <= sides; ++i) {
                const double t = 2 * M_PI * (i % sides) / sides;
                loops.runs.points.push_back({x + std::cos(t), y + std::sin(t), 0});
            }
        } else {
            loops.runs.points.push_back({x, y, 0});
            if (k % 3 == 1) loops.runs.points.push_back(kDashMarker);
            loops.runs.points.push_back({x + dir(random), y + dir(random), 0});
        }
        loops.runs.EndRun();
    }
    cases.push_back(std::move(loops));
    Case lattice{"lines on a lattice", {}};
    for (int k = 0; k < 4500; ++k) {
        const double x = 3 * (k % 75), y = 3 * (k / 75);
        lattice.runs.points.push_back({x, y, 0});
        lattice.runs.points.push_back({x + (k % 2), y + 1 - (k % 2), 0});
        lattice.runs.EndRun();
    }
    cases.push_back(std::move(lattice));
    const Point corner{0, 0, 0};
    for (const Case& c : cases) {
        for (const auto& [improve, effort] : std::vector<std::pair<bool, double>>{
                 {true, 1.0}, {true, 0.02}, {true, 0.0}, {false, 1.0}}) {
            SCOPED_TRACE(c.name + (improve ? ", effort " + std::to_string(effort) : ", greedy"));
            double alone = 0, beside = 0;
            const std::vector<RunPlacement> a =
                OrderRuns(c.runs, corner, improve, effort, &alone, OrderThreads::kNever);
            const std::vector<RunPlacement> b =
                OrderRuns(c.runs, corner, improve, effort, &beside, OrderThreads::kAlways);
            ASSERT_EQ(a.size(), c.runs.size());
            ASSERT_EQ(a.size(), b.size());
            for (std::size_t i = 0; i < a.size(); ++i) {
                ASSERT_EQ(a[i].run, b[i].run) << "place " << i;
                ASSERT_EQ(a[i].reversed, b[i].reversed) << "place " << i;
                ASSERT_EQ(a[i].entry, b[i].entry) << "place " << i;
            }
            EXPECT_EQ(alone, beside);
        }
    }
}

TEST(RouteMarkers, DotAndDashPiecesStayMarkers) {
    // A line, a DASH piece on to a second line, and a DOT tie-off at the far end: one run,
    // from the end nearest the corner whichever way and in whichever order the pieces come
    // (given from the far end, the walk is turned round, markers and all).
    const std::vector<std::vector<RoutePiece>> drawings = {
        {Line(0, 0, 1, 0), Line(1, 0, 2, 0, PieceKind::kDash), Line(2, 0, 3, 0),
         Line(3, 0, 3, 0, PieceKind::kDot)},
        {Line(3, 0, 2, 0), Line(2, 0, 1, 0, PieceKind::kDash), Polyline({{1, 0}, {0.5, 0}, {0, 0}}),
         Line(3, 0, 3, 0, PieceKind::kDot)},
        {Line(3, 0, 3, 0, PieceKind::kDot), Line(3, 0, 2, 0), Line(2, 0, 1, 0, PieceKind::kDash),
         Polyline({{1, 0}, {0.5, 0}, {0, 0}})},
    };
    const std::vector<Point> expected = {{0, 0, 0}, {1, 0, 0},  kDashMarker, {2, 0, 0},
                                         {3, 0, 0}, kDotMarker, {3, 0, 0}};
    for (std::size_t d = 0; d < drawings.size(); ++d) {
        SCOPED_TRACE("drawing " + std::to_string(d));
        const Route route = RoutePieces(drawings[d], RouteOptions{});
        std::vector<Point> want = expected;
        if (d > 0) want.insert(want.begin() + 1, Point{0.5, 0, 0});
        ASSERT_EQ(want.size(), route.path.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(want[i].x, route.path[i].x) << i;
            EXPECT_EQ(want[i].y, route.path[i].y) << i;
            EXPECT_EQ(want[i].z, route.path[i].z) << i;
        }
        EXPECT_EQ(1u, route.stats.runs);
        EXPECT_EQ(1u, route.stats.networks);
        EXPECT_EQ(2.0, route.stats.stitchedlength);
    }
}

TEST(RouteMarkers, DashPiecesAreNeverWalkedTwice) {
    // A plus of DASH arms: its odd ends cannot be paired by stitching back, so it takes two
    // runs, and each DASH piece is in the path once.
    std::vector<RoutePiece> pieces = {
        Line(0, 0, 1, 0, PieceKind::kDash), Line(0, 0, 0, 1, PieceKind::kDash),
        Line(0, 0, -1, 0, PieceKind::kDash), Line(0, 0, 0, -1, PieceKind::kDash)};
    const Route route = RoutePieces(pieces, RouteOptions{});
    EXPECT_EQ(0.0, route.stats.retracedlength);
    EXPECT_EQ(0.0, route.stats.stitchedlength);
    std::multiset<Segment> dashes;
    for (std::size_t i = 1; i + 1 < route.path.size(); ++i)
        if (Same(route.path[i], kDashMarker) && !IsMarker(route.path[i - 1]) &&
            !IsMarker(route.path[i + 1]) && Length(route.path[i - 1], route.path[i + 1]) == 1.0 &&
            ((route.path[i - 1].x == 0 && route.path[i - 1].y == 0) ||
             (route.path[i + 1].x == 0 && route.path[i + 1].y == 0)))
            dashes.insert(Undirected(route.path[i - 1], route.path[i + 1]));
    EXPECT_EQ(4u, dashes.size());
    EXPECT_EQ(4u, std::set<Segment>(dashes.begin(), dashes.end()).size());
    EXPECT_EQ(2u, route.stats.runs);
}

TEST(RouteInput, EmptyAndDegeneratePieces) {
    EXPECT_TRUE(RoutePieces({}, RouteOptions{}).path.empty());

    RoutePiece single;
    single.points = {{1, 1, 0}};
    const std::vector<RoutePiece> nothing = {Line(2, 2, 2, 2), single, RoutePiece{},
                                             Line(0, 0, NAN, 1), Line(0, 0, INFINITY, 0)};
    const Route none = RoutePieces(nothing, RouteOptions{});
    EXPECT_TRUE(none.path.empty());
    EXPECT_EQ(5u, none.stats.pieces);
    EXPECT_EQ(0u, none.stats.runs);
    EXPECT_EQ(0u, none.stats.jumps);

    // A zero-length piece at the joint of two lines and a repeated point change nothing.
    const std::vector<RoutePiece> pieces = {Polyline({{0, 0}, {1, 0}, {1, 0}}), Line(1, 0, 1, 0),
                                            Line(1, 0, 2, 0)};
    const Route route = RoutePieces(pieces, RouteOptions{});
    ExpectSound(pieces, route);
    ASSERT_EQ(3u, route.path.size());
    EXPECT_EQ(1u, route.stats.runs);
    EXPECT_EQ(2.0, route.stats.stitchedlength);
}

TEST(RouteInput, SnappingLeavesNoRepeatedPoints) {
    // With a tolerance of 0.001 the polyline's second point lands on its first: one run of
    // distinct points. The middle piece, shorter than the tolerance, keeps its length.
    const std::vector<RoutePiece> pieces = {
        Line(0, 0, 1, 0), Line(1, 0, 1.0005, 0),
        Polyline({{1.0005, 0}, {1.0009, 0.0001}, {2, 0}, {2, 1}})};
    RouteOptions options;
    options.jointolerance = 0.001;
    const Route route = RoutePieces(pieces, options);
    EXPECT_EQ(1u, route.stats.runs);
    ASSERT_EQ(5u, route.path.size());
    for (std::size_t i = 1; i < route.path.size(); ++i)
        EXPECT_FALSE(Same(route.path[i - 1], route.path[i])) << "point " << i;
    EXPECT_NEAR(3.0, route.stats.stitchedlength, 1e-12);
}

TEST(RouteInput, PiecesShorterThanTheToleranceAreStitched) {
    // The joining tolerance is larger than the pieces: none of them may shrink to nothing.
    std::vector<RoutePiece> chain;  // touching lines a tenth of the tolerance long
    for (int i = 0; i < 50; ++i) chain.push_back(Line(0.1 * i, 0, 0.1 * (i + 1), 0));
    const std::vector<RoutePiece> loop = {
        Polyline({{0, 0}, {0.01, 0}, {0.01, 0.01}, {0, 0.01}, {0, 0}}), Line(0, 0, 10, 0)};
    struct Case {
        const char* name;
        std::vector<RoutePiece> pieces;
        std::size_t runs;
    } cases[] = {{"chain of short lines", chain, 1}, {"tiny loop at a line's end", loop, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Route route = RouteJoining(c.pieces, 1.0);
        ExpectSound(c.pieces, route);
        EXPECT_EQ(c.runs, route.stats.runs);
    }

    // Ends of long lines lie along a short one, closer to each other than the tolerance:
    // joined, they would pull its two ends into one node. It is stitched all the same.
    std::vector<RoutePiece> across = {Line(0, 0, 1, 0)};
    for (int k = 1; k <= 4; ++k) across.push_back(Line(0.2 * k, 0, 0.2 * k, 10));
    const Route route = RouteJoining(across, 0.3);
    bool found = false;
    for (std::size_t i = 1; i < route.path.size(); ++i)
        found |= Undirected(route.path[i - 1], route.path[i]) ==
                 Undirected(Point{0, 0, 0}, Point{1, 0, 0});
    EXPECT_TRUE(found);
}

TEST(RouteInput, CoordinatesWhoseSquaresOverflow) {
    // Distances between these points overflow to infinity; every piece is still stitched.
    const std::vector<RoutePiece> pieces = {Line(1e200, 0, 2e200, 0), Line(-1e200, 5e199, 0, 0),
                                            Line(3e200, 3e200, 4e200, 4e200)};
    for (const bool improve : {false, true}) {
        RouteOptions options;
        options.improve = improve;
        const Route route = RoutePieces(pieces, options);
        EXPECT_EQ(3u, route.stats.runs);
        std::set<Segment> stitched;
        const auto runs = Runs(route.path);
        for (const auto& run : runs) {
            ASSERT_EQ(2u, run.size());
            stitched.insert(Undirected(run[0], run[1]));
        }
        for (const RoutePiece& piece : pieces)
            EXPECT_TRUE(stitched.count(Undirected(piece.points[0], piece.points[1])));
    }
}

TEST(RouteInput, EndsJoinWithinTheTolerance) {
    const std::vector<RoutePiece> pieces = {Line(0, 0, 1, 0), Line(1.0004, 0.0003, 2, 0),
                                            Line(2, 0.002, 3, 0)};
    struct Case {
        double tolerance;
        std::size_t runs;
    };
    for (const Case c : {Case{0, 3}, Case{0.001, 2}, Case{0.01, 1}}) {
        SCOPED_TRACE(c.tolerance);
        const Route route = RouteJoining(pieces, c.tolerance);
        EXPECT_EQ(c.runs, route.stats.runs);
        EXPECT_EQ(c.runs, route.stats.networks);
        // Joined ends meet exactly, at the first end given.
        for (const Point& p : route.path) {
            if (IsMarker(p)) continue;
            if (c.tolerance >= 0.001) {
                EXPECT_NE(1.0004, p.x);
            }
            if (c.tolerance >= 0.01) {
                EXPECT_NE(0.002, p.y);
            }
        }
    }
}

}  // namespace
