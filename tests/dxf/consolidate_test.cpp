// Joining polylines end to end with a growing tolerance, and feeding in the DOT and DASH
// pieces one at a time.
#include <string>
#include <vector>

#include "support/dxf_fixtures.h"

namespace {

using dxftest::Contains;
using dxftest::Conversion;
using dxftest::Drawing;
using dxftest::LineEntity;
using dxftest::P;
using dxftest::SamePoints;

// The point that the chainer places between the two ends of a DASH piece. Raw pieces and
// consolidated paths are compared against it, and the centring step leaves it where it is.
const Point kDash = P(11000, 11000, 11000);

// Builds the exact line the consolidation loop traces when it stops at pass `pass`. The slack is
// fixed at 0.419430, one doubling past the last tolerance tried: 0.2097152 × 2 = 0.4194304,
// printed with six decimals. So it only matches runs that reached that tolerance.
std::string GaveUp(int pass) {
    return "DxfLib::Parse() ERROR Loop gave up, i: " + std::to_string(pass) +
           " curslack: 0.419430\n";
}

// --- EndsMeet and JoinPolylines
// -------------------------------------------------------------------

TEST(EndsMeet, AnyOfTheFourEndPairsStrictlyCloserThanSlack) {
    // p runs from (0,0) to (10,0). Each true case puts one end of q 0.05 from one end of p, so
    // every one of the four end pairs gets its own case.
    const Polyline p{{P(0, 0), P(10, 0)}};
    const struct {
        const char* name;
        Polyline p, q;
        double slack;
        bool meet;
    } cases[] = {
        {"first and first", p, Polyline{{P(0, 0.05), P(-5, 5)}}, 0.1, true},
        {"first and last", p, Polyline{{P(-5, 5), P(0, 0.05)}}, 0.1, true},
        {"last and first", p, Polyline{{P(10, 0.05), P(15, 5)}}, 0.1, true},
        {"last and last", p, Polyline{{P(15, 5), P(10, 0.05)}}, 0.1, true},
        {"distance equal to slack", p, Polyline{{P(10, 0.5), P(15, 5)}}, 0.5, false},
        {"distance just below slack", p, Polyline{{P(10, 0.5), P(15, 5)}}, 0.5000001, true},
        {"inner points do not count", p, Polyline{{P(-5, 5), P(5, 0), P(15, 5)}}, 0.1, false},
        {"empty q", p, Polyline{}, 1e9, false},
        {"empty p", Polyline{}, p, 1e9, false},
    };
    // Shows the comparison is strict: a gap of exactly 0.5 with slack 0.5 does not meet, but slack
    // 0.5000001 does. An empty polyline never meets, even with slack 1e9.
    for (const auto& c : cases) EXPECT_EQ(EndsMeet(c.p, c.q, c.slack), c.meet) << c.name;
}

TEST(JoinPolylines, AppendsQAtTheFirstMatchingEndPair) {
    // Every case joins with slack 0.1. q's near end lies 0.05 or 0.01 from p's end, or sits
    // exactly on it.
    const Polyline p{{P(0, 0), P(1, 0)}};
    const struct {
        const char* name;
        Polyline q;
        bool joined;
        std::vector<Point> result;
    } cases[] = {
        {"first-first: p reversed",
         Polyline{{P(0, 0.05), P(0, 1)}},
         true,
         {P(1, 0), P(0, 0), P(0, 0.05), P(0, 1)}},
        {"first-last: both reversed",
         Polyline{{P(0, 1), P(0, 0.05)}},
         true,
         {P(1, 0), P(0, 0), P(0, 0.05), P(0, 1)}},
        {"last-first: q follows",
         Polyline{{P(1, 0.05), P(1, 1)}},
         true,
         {P(0, 0), P(1, 0), P(1, 0.05), P(1, 1)}},
        {"last-last: q reversed",
         Polyline{{P(1, 1), P(1, 0.05)}},
         true,
         {P(0, 0), P(1, 0), P(1, 0.05), P(1, 1)}},
        {"coinciding ends keep the joint once",
         Polyline{{P(1, 0), P(2, 0)}},
         true,
         {P(0, 0), P(1, 0), P(2, 0)}},
        // Both ends of q are near p; first-last is tested before last-first.
        {"test order decides",
         Polyline{{P(1, 0.01), P(0, 0.01)}},
         true,
         {P(1, 0), P(0, 0), P(0, 0.01), P(1, 0.01)}},
        {"too far", Polyline{{P(5, 5), P(6, 6)}}, false, {P(0, 0), P(1, 0)}},
    };
    // Each case joins into a fresh copy of p, so one case's result never feeds the next.
    for (const auto& c : cases) {
        Polyline joined = p;
        EXPECT_EQ(JoinPolylines(joined, c.q, 0.1), c.joined) << c.name;
        EXPECT_TRUE(SamePoints(joined.ps, c.result)) << c.name;
        // EndsMeet is called on the untouched p with the same slack. This ties the two functions
        // together: JoinPolylines succeeds exactly when EndsMeet says some end pair is closer than
        // the slack.
        EXPECT_EQ(EndsMeet(p, c.q, 0.1), c.joined) << c.name;
    }
}

// --- Tolerance passes ---------------------------------------------------------------------------

TEST(Consolidation, EndsATenthApartJoinKeepingBothEnds) {
    // The fixture holds two polylines whose facing ends are a tenth apart.
    const Conversion run = dxftest::ParseFixture("consolidate/gap_0_1.dxf");
    EXPECT_EQ(run.result, 0);
    EXPECT_TRUE(Contains(run.trace,
                         "DxfLib::Parse() Before Consolidation plines.size() 2  "
                         "combinelastlines.size() 0\n"
                         "DxfLib::Parse() After Consolidation plines.size() 1  "
                         "combinelastlines.size() 0\n"))
        << run.trace;
    EXPECT_FALSE(Contains(run.trace, "ERROR")) << run.trace;
    ASSERT_EQ(run.plines.size(), 1u);
    // The joint keeps both (0,0) and (0.1,0) as separate points, so a join never merges near ends
    // into one. The whole path is shifted to run from -10 to 10.
    EXPECT_TRUE(SamePoints(run.plines[0].ps, {P(-10, 0), P(0, 0), P(0.1, 0), P(10, 0)}, 1e-12));
}

// The tolerance for pass n is 1e-7 × 2^(n-1): pass 2 tries 2e-7, pass 21 tries 1e-7 × 2^20 =
// 0.1048576, and pass 22 tries 0.2097152. A gap of 1.5e-7 is below 2e-7, so it joins on pass 2. A
// gap of 0.2097153 is above every tolerance, so the loop gives up at pass 22.
TEST(Consolidation, ToleranceDoublesFrom1e7UpTo0_2097152) {
    // A from (-5,0) to (0,0), B from (gap,0) to (gap+5,0).
    const struct {
        double gap;
        bool joined;
    } cases[] = {
        {1.5e-7, true},     // second pass, tolerance 2e-7
        {0.1, true},        // pass 21, tolerance 0.1048576
        {0.2097151, true},  // pass 22, tolerance 0.2097152, the last one tried
        {0.2097153, false}, {0.3, false},
    };
    for (const auto& c : cases) {
        const Conversion run = dxftest::ParseText(
            Drawing(LineEntity(-5, 0, 0, 0) + LineEntity(c.gap, 0, c.gap + 5, 0)));
        EXPECT_EQ(run.result, 0) << c.gap;
        EXPECT_EQ(run.plines.size(), c.joined ? 1u : 2u) << c.gap;
        // The give-up line at pass 22 appears exactly when no join happened. A joined pair never
        // reaches it.
        EXPECT_EQ(Contains(run.trace, GaveUp(22)), !c.joined) << c.gap << "\n" << run.trace;
        if (c.joined) {
            // Four points: two from each line, with the nearly coinciding ends both kept.
            EXPECT_EQ(run.plines[0].ps.size(), 4u) << c.gap;
        }
    }
}

// The gap of 0.3 is above the last tolerance, 0.2097152, so the paths stay apart. The trace shows
// the 3-point path swapped ahead of the 2-point one before the sizes are printed.
TEST(Consolidation, EndsThreeTenthsApartStaySeparateLongestFirst) {
    const Conversion run = dxftest::ParseFixture("consolidate/gap_0_3.dxf");
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(
        run.trace,
        "DxfEOF detected\n"
        "DxfLib::Parse() Before Consolidation plines.size() 2  combinelastlines.size() 0\n"
        "DxfLib::Parse() ERROR Loop gave up, i: 22 curslack: 0.419430\n"
        "DxfLib::Parse() After Consolidation plines.size() 2  combinelastlines.size() 0\n"
        "Swapping: 1\n"
        "plines[0] front[10.300000,0.000000,0.000000], back[20.000000,5.000000,0.000000] size: 3\n"
        "plines[1] front[0.000000,0.000000,0.000000], back[10.000000,0.000000,0.000000] size: 2\n"
        "plines[0].size() 3\n"
        "plines[1].size() 2\n");
    // The offset is (15.15, 2.5): the middle of the longer path's x range 10.3..20 and of its y
    // range 0..5. For example, (20,0) becomes (4.85,-2.5).
    ASSERT_EQ(run.plines.size(), 2u);
    // Centred on the longer path; the other moves by the same amount.
    EXPECT_TRUE(SamePoints(run.plines[0].ps, {P(-4.85, -2.5), P(4.85, -2.5), P(4.85, 2.5)}, 1e-12));
    // The shorter path moves by the same offset: (0,0) − (15.15,2.5) = (−15.15,−2.5).
    EXPECT_TRUE(SamePoints(run.plines[1].ps, {P(-15.15, -2.5), P(-5.15, -2.5)}, 1e-12));
}

// A and B a tenth apart, C far away, and `pieces` DASH pieces far from everything. Each piece
// is fed in after six failed passes and restarts the tolerance at 1e-7, so A and B join 20
// passes after the last feed and the loop gives up two passes later.
TEST(Consolidation, DashPiecesAreFedAfterSixFailedPassesAndRestartTheTolerance) {
    // The expected give-up pass is 23 + 6 × pieces, so 0 pieces gives up at 23 and 3 pieces at 41.
    // The final count is A+B joined, plus C, plus every piece, each fed piece staying its own
    // polyline.
    for (int pieces = 0; pieces <= 3; ++pieces) {
        std::string entities =
            LineEntity(-5, 0, 0, 0) + LineEntity(0.1, 0, 5, 0) + LineEntity(100, 100, 105, 100);
        for (int k = 0; k < pieces; ++k) {
            // The pieces stand 10 apart from x = 200 on, far from A, B, C and each other, so no
            // piece ever joins.
            entities += LineEntity(200 + 10 * k, 50, 200 + 10 * k, 55, "DASHED");
        }
        const Conversion run = dxftest::ParseText(Drawing(entities));
        EXPECT_EQ(run.result, 0) << pieces;
        EXPECT_TRUE(Contains(run.trace, GaveUp(23 + 6 * pieces))) << pieces << "\n" << run.trace;
        EXPECT_TRUE(Contains(run.trace, "After Consolidation plines.size() " +
                                            std::to_string(2 + pieces) +
                                            "  combinelastlines.size() 0\n"))
            << pieces << "\n"
            << run.trace;
        // Every piece has been moved out of combinelastlines by the time the loop ends.
        EXPECT_TRUE(run.combinelastlines.empty()) << pieces;
    }
}

// 10000 / 7 = 1428.57, so 1428 pieces are fed and 1500 − 1428 = 72 stay in combinelastlines. The
// path grows by 2 points per fed piece, the marker and the far end, because the shared joint is
// kept once: 2 + 1428 × 2 = 2858.
TEST(Consolidation, NeverRunsPass10000) {
    // A path ending at (0,0) and 1500 DASH pieces continuing it. Each piece takes seven
    // passes (six failed, one join), so 1428 are fed before pass 10000 ends the loop.
    std::string entities = LineEntity(-1, 0, 0, 0);
    for (int k = 0; k < 1500; ++k) entities += LineEntity(k, 0, k + 1, 0, "DASHED");
    const Conversion run = dxftest::ParseText(Drawing(entities));
    EXPECT_EQ(run.result, 0);
    EXPECT_TRUE(Contains(run.trace,
                         "DxfLib::Parse() ERROR Loop gave up, i: 10000 curslack: 0.000001\n"
                         "DxfLib::Parse() After Consolidation plines.size() 1  "
                         "combinelastlines.size() 72\n"))
        << run.trace.substr(0, 2000);
    EXPECT_TRUE(Contains(run.trace, "plines[0].size() 2858\n"));
    EXPECT_EQ(run.combinelastlines.size(), 72u);
    // Every fed piece ends the path with a jump, and the end trimming takes them all off.
    ASSERT_EQ(run.plines.size(), 1u);
    // Only the first line survives, centred: (-1,0)..(0,0) becomes (-0.5,0)..(0.5,0).
    EXPECT_TRUE(SamePoints(run.plines[0].ps, {P(-0.5, 0), P(0.5, 0)}));
}

// --- DOT and DASH pieces
// --------------------------------------------------------------------------

TEST(DashFeeding, SingleWaitingPieceIsLeftOut) {
    // A lone waiting piece is never fed. It stays in combinelastlines with its raw coordinates
    // (10,0) and (10,5), while the path is centred from (0,0)..(10,0) to (-5,0)..(5,0).
    const Conversion run = dxftest::ParseFixture("consolidate/dash_single_piece.dxf");
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(
        run.trace,
        "DxfEOF detected\n"
        "DxfLib::Parse() Before Consolidation plines.size() 1  combinelastlines.size() 1\n"
        "DxfLib::Parse() After Consolidation plines.size() 1  combinelastlines.size() 1\n"
        "plines[0] front[0.000000,0.000000,0.000000], back[10.000000,0.000000,0.000000] size: 2\n"
        "plines[0].size() 2\n");
    ASSERT_EQ(run.plines.size(), 1u);
    EXPECT_TRUE(SamePoints(run.plines[0].ps, {P(-5, 0), P(5, 0)}));  // direction kept
    ASSERT_EQ(run.combinelastlines.size(), 1u);
    EXPECT_TRUE(SamePoints(run.combinelastlines[0].ps, {P(10, 0), kDash, P(10, 5)}));
}

// The path grows to 4 points (two, then marker and far end) and ends at (10,5). The marker at
// ps[2] is then a jump at the end and is cut away, leaving the centred two-point path. The second
// piece stays raw at x = 20.
TEST(DashFeeding, FirstOfTwoPiecesJoinsAndIsTrimmedOffTheEnd) {
    const Conversion run = dxftest::ParseFixture("consolidate/dash_two_pieces.dxf");
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(
        run.trace,
        "DxfEOF detected\n"
        "DxfLib::Parse() Before Consolidation plines.size() 1  combinelastlines.size() 2\n"
        "DxfLib::Parse() After Consolidation plines.size() 1  combinelastlines.size() 1\n"
        "plines[0] front[0.000000,0.000000,0.000000], back[10.000000,5.000000,0.000000] size: 4\n"
        "plines[0].size() 4\n"
        "Jump/TieOff at plines[0].ps[2]\n"
        "DXF::Parse erasing a jump/autotie off the end\n");
    ASSERT_EQ(run.plines.size(), 1u);
    EXPECT_TRUE(SamePoints(run.plines[0].ps, {P(-5, 0), P(5, 0)}));
    ASSERT_EQ(run.combinelastlines.size(), 1u);
    EXPECT_TRUE(SamePoints(run.combinelastlines[0].ps, {P(20, 0), kDash, P(20, 5)}));
}

// The DASH piece links the end of one path to the start of the other, leaving 5 points with the
// marker at ps[2]. Because that jump is inside the path, it is kept. Centring over x 0..30 shifts
// everything by 15 except the marker.
TEST(DashFeeding, DashLineBridgesTwoPaths) {
    const Conversion run = dxftest::ParseFixture("consolidate/dash_bridges_two_paths.dxf");
    EXPECT_EQ(run.result, 0);
    EXPECT_TRUE(Contains(run.trace,
                         "DxfLib::Parse() Before Consolidation plines.size() 2  "
                         "combinelastlines.size() 1\n"
                         "DxfLib::Parse() After Consolidation plines.size() 1  "
                         "combinelastlines.size() 0\n"
                         "plines[0] front[0.000000,0.000000,0.000000], "
                         "back[30.000000,0.000000,0.000000] size: 5\n"
                         "plines[0].size() 5\n"
                         "Jump/TieOff at plines[0].ps[2]\n"))
        << run.trace;
    ASSERT_EQ(run.plines.size(), 1u);
    // (0,0) (10,0) marker (20,0) (30,0), centred; the marker does not move.
    EXPECT_TRUE(SamePoints(run.plines[0].ps, {P(-15, 0), P(-5, 0), kDash, P(5, 0), P(15, 0)}));
    EXPECT_TRUE(run.combinelastlines.empty());
}

}  // namespace
