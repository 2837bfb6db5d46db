// LINE, LWPOLYLINE and POLYLINE entities and the chaining of segments by AddLine and
// AppendSegment.
#include <string>
#include <vector>

#include "support/dxf_fixtures.h"

namespace {

using dxftest::Contains;
using dxftest::Conversion;
using dxftest::P;
using dxftest::RunHandler;
using dxftest::SamePoints;

using PointLists = std::vector<std::vector<Point>>;

// Builds a segment between two 2D points, with the piece kind taken from a line type name the same
// way the reader does. The default name gives an ordinary chained segment.
Segment S(double x1, double y1, double x2, double y2, const char* linetype = "CONTINUOUS") {
    return Segment{P(x1, y1), P(x2, y2), PieceKindOfLineType(linetype)};
}

// Marker points put between the two ends of a DASH or DOT segment. A plain segment gets none.
const Point kDash = P(11000, 11000, 11000);
const Point kDot = P(12000, 12000, 12000);

// The size check is an ASSERT, so a count mismatch returns before any index past the end is read.
void ExpectPolylines(const std::vector<Polyline>& actual, const PointLists& expected,
                     const std::string& what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_TRUE(SamePoints(actual[i].ps, expected[i])) << what << ", polyline " << i;
    }
}

// --- AppendSegment ------------------------------------------------------------------------------

TEST(AppendSegment, GrowsThePolylineAtTheMatchingEnd) {
    // A two-point polyline from (0,0) to (1,0). The non-empty cases attach at one of its ends.
    const std::vector<Point> ab = {P(0, 0), P(1, 0)};
    const struct {
        const char* name;
        std::vector<Point> before;
        Segment segment;
        bool attached;
        std::vector<Point> after;
    } cases[] = {
        {"empty takes any segment", {}, S(2, 2, 3, 3), true, {P(2, 2), P(3, 3)}},
        {"empty takes a DASH segment with its marker",
         {},
         S(2, 2, 3, 3, "DASH"),
         true,
         {P(2, 2), kDash, P(3, 3)}},
        {"empty takes a DOT segment with its marker",
         {},
         S(2, 2, 3, 3, "DOT"),
         true,
         {P(2, 2), kDot, P(3, 3)}},
        {"zero-length segment on an empty polyline", {}, S(2, 2, 2, 2), true, {P(2, 2)}},
        {"front meets start: reversed", ab, S(0, 0, 0, 1), true, {P(1, 0), P(0, 0), P(0, 1)}},
        {"front meets end: reversed", ab, S(0, 1, 0, 0), true, {P(1, 0), P(0, 0), P(0, 1)}},
        {"back meets start", ab, S(1, 0, 1, 1), true, {P(0, 0), P(1, 0), P(1, 1)}},
        {"back meets end", ab, S(1, 1, 1, 0), true, {P(0, 0), P(1, 0), P(1, 1)}},
        {"front is tested before back",
         {P(0, 0), P(1, 0), P(0, 0)},
         S(0, 0, 5, 5),
         true,
         {P(0, 0), P(1, 0), P(0, 0), P(5, 5)}},
        {"DASH segment at the back gets its marker",
         ab,
         S(1, 0, 2, 0, "DASH"),
         true,
         {P(0, 0), P(1, 0), kDash, P(2, 0)}},
        {"zero-length segment at the back adds nothing", ab, S(1, 0, 1, 0), true, ab},
        {"within 1e-7 counts as meeting", ab, S(1, 1e-7, 1, 1), true, {P(0, 0), P(1, 0), P(1, 1)}},
        {"2e-7 away does not meet", ab, S(1, 2e-7, 1, 1), false, ab},
        {"far away", ab, S(5, 5, 6, 6), false, ab},
    };
    // Each case starts from a new polyline. When the segment is not attached, the points must be
    // left exactly as before.
    for (const auto& c : cases) {
        Polyline polyline{c.before};
        EXPECT_EQ(AppendSegment(polyline, c.segment), c.attached) << c.name;
        EXPECT_TRUE(SamePoints(polyline.ps, c.after)) << c.name;
    }
}

// --- AddLine ------------------------------------------------------------------------------------

TEST(AddLine, ChainsContinuousSegmentsAndRoutesDotAndDash) {
    // Each case lists segments fed to AddLine in order. It checks which ones are chained into
    // plines and which ones, DOT and DASH pieces, each become their own entry in combinelastlines.
    const struct {
        const char* name;
        std::vector<Segment> segments;
        PointLists plines;
        PointLists combinelastlines;
    } cases[] = {
        {"two lines in order", {S(0, 0, 1, 0), S(1, 0, 1, 1)}, {{P(0, 0), P(1, 0), P(1, 1)}}, {}},
        {"second line given backwards",
         {S(0, 0, 1, 0), S(1, 1, 1, 0)},
         {{P(0, 0), P(1, 0), P(1, 1)}},
         {}},
        {"line from the first point reverses the chain",
         {S(0, 0, 1, 0), S(0, 0, -1, 0)},
         {{P(1, 0), P(0, 0), P(-1, 0)}},
         {}},
        {"ends 2e-7 apart do not chain",
         {S(0, 0, 1, 0), S(1, 2e-7, 1, 1)},
         {{P(0, 0), P(1, 0)}, {P(1, 2e-7), P(1, 1)}},
         {}},
        {"zero-length line at the end adds nothing",
         {S(0, 0, 1, 0), S(1, 0, 1, 0)},
         {{P(0, 0), P(1, 0)}},
         {}},
        {"zero-length line alone is one point", {S(3, 3, 3, 3)}, {{P(3, 3)}}, {}},
        {"DASHED line goes to combinelastlines",
         {S(0, 0, 5, 0, "DASH")},
         {},
         {{P(0, 0), kDash, P(5, 0)}}},
        {"DOT pieces never chain with each other",
         {S(0, 0, 5, 0, "DOT"), S(5, 0, 5, 5, "DOT")},
         {},
         {{P(0, 0), kDot, P(5, 0)}, {P(5, 0), kDot, P(5, 5)}}},
        {"a DASH piece does not touch plines",
         {S(0, 0, 1, 0), S(1, 0, 2, 0, "DASH")},
         {{P(0, 0), P(1, 0)}},
         {{P(1, 0), kDash, P(2, 0)}}},
        {"the first polyline that fits takes the segment",
         {S(0, 0, 1, 0), S(2, 0, 3, 0), S(1, 0, 2, 0)},
         {{P(0, 0), P(1, 0), P(2, 0)}, {P(2, 0), P(3, 0)}},
         {}},
        {"later polylines grow too",
         {S(0, 0, 1, 0), S(5, 5, 6, 6), S(7, 7, 6, 6)},
         {{P(0, 0), P(1, 0)}, {P(5, 5), P(6, 6), P(7, 7)}},
         {}},
    };
    // Each case runs on a fresh reader, so polylines from one case never take segments from the
    // next.
    for (const auto& c : cases) {
        const Conversion run = dxftest::RunAddLine(c.segments);
        EXPECT_EQ(run.result, 0) << c.name;
        ExpectPolylines(run.plines, c.plines, std::string(c.name) + ": plines");
        ExpectPolylines(run.combinelastlines, c.combinelastlines,
                        std::string(c.name) + ": combinelastlines");
    }
}

// --- LINE ---------------------------------------------------------------------------------------

const char kLineCodes[] = "10\n0\n20\n0\n11\n5\n21\n0\n";

// The group 6 name picks the route by its leading characters. DASH as a prefix (DASHED, DASHDOT)
// gives the DASH marker, and DOT as a prefix (DOT, DOTTED, DOT2) gives the DOT marker. Any other
// name, including lower case or the three letters DAS, stays a plain chained line.
TEST(OnLine, LineTypeNameDecidesTheRouteByCaseSensitivePrefix) {
    const struct {
        const char* name;
        std::string body;
        const Point* marker;  // nullptr: CONTINUOUS
    } cases[] = {
        {"no group 6", kLineCodes, nullptr},
        {"DASHED", std::string("6\nDASHED\n") + kLineCodes, &kDash},
        {"DASHDOT", std::string("6\nDASHDOT\n") + kLineCodes, &kDash},
        {"DOTTED", std::string("6\nDOTTED\n") + kLineCodes, &kDot},
        {"DOT2", std::string("6\nDOT2\n") + kLineCodes, &kDot},
        {"DOT", std::string("6\nDOT\n") + kLineCodes, &kDot},
        {"lower-case dashed", std::string("6\ndashed\n") + kLineCodes, nullptr},
        {"DAS is not DASH", std::string("6\nDAS\n") + kLineCodes, nullptr},
        {"CENTER", std::string("6\nCENTER\n") + kLineCodes, nullptr},
        {"the last name before 10 wins", std::string("6\nDASHED\n6\nCONTINUOUS\n") + kLineCodes,
         nullptr},
        {"a name after 10 is not read", "10\n0\n6\nDASHED\n20\n0\n11\n5\n21\n0\n", nullptr},
    };
    for (const auto& c : cases) {
        // RunHandler runs only OnLine over the body, without a surrounding drawing. The result has
        // neither consolidation nor centring, so the raw coordinates (0,0) and (5,0) come back.
        const Conversion run = RunHandler(&DxfLib::OnLine, c.body);
        EXPECT_EQ(run.result, 0) << c.name;
        if (c.marker) {
            EXPECT_TRUE(run.plines.empty()) << c.name;
            ExpectPolylines(run.combinelastlines, {{P(0, 0), *c.marker, P(5, 0)}}, c.name);
        } else {
            ExpectPolylines(run.plines, {{P(0, 0), P(5, 0)}}, c.name);
            EXPECT_TRUE(run.combinelastlines.empty()) << c.name;
        }
        // A successful LINE writes nothing to the trace.
        EXPECT_EQ(run.trace, "") << c.name;
    }
}

// A line is taken for a group code whenever its trimmed text equals the code. Because codes and
// values are not read as pairs, a value line reading "10" counts as code 10, and "010" is not a
// code at all.
TEST(OnLine, GroupCodesAreMatchedAsWholeLinesWithoutPairing) {
    const struct {
        const char* name;
        std::string body;
        std::vector<Point> segment;
    } cases[] = {
        {"z and other codes are ignored",
         "8\n0\n62\n3\n10\n1\n20\n2\n30\n9\n11\n3\n21\n4\n31\n9\n",
         {P(1, 2), P(3, 4)}},
        {"padded codes match after trimming",
         "  10\n1\n 20\n2\n 11\n3\n 21\n4\n",
         {P(1, 2), P(3, 4)}},
        // A layer value that reads "10" is taken for the code 10.
        {"value line equal to a code", "8\n10\n10\n1\n20\n2\n11\n3\n21\n4\n", {P(10, 2), P(3, 4)}},
        // Codes written with leading zeros are not codes: the handler reads on into the next
        // entity and takes its coordinates.
        {"zero-padded codes",
         "010\n1\n020\n2\n011\n3\n021\n4\n0\nLINE\n10\n5\n20\n6\n11\n7\n21\n8\n",
         {P(5, 6), P(7, 8)}},
        {"malformed numbers read as atof does",
         "10\n1.5abc\n20\nabc\n11\n  -2e1\n21\n.5\n",
         {P(1.5, 0), P(-20, 0.5)}},
    };
    for (const auto& c : cases) {
        const Conversion run = RunHandler(&DxfLib::OnLine, c.body);
        EXPECT_EQ(run.result, 0) << c.name;
        ExpectPolylines(run.plines, {c.segment}, c.name);
    }
}

// Each body stops before the group 21 value is read, either cut off or missing. The handler
// returns -1 with its trace line and adds no segment.
TEST(OnLine, EndOfFileInsideTheEntityAddsNothing) {
    const char* bodies[] = {
        "10\n0\n20\n0\n11\n5\n21\n0",  // the last value hits the end of the file
        "10\n0\n20\n0\n11\n5\n",       // no 21 at all
        "",
    };
    for (const char* body : bodies) {
        const Conversion run = RunHandler(&DxfLib::OnLine, body);
        EXPECT_EQ(run.result, -1) << '"' << body << '"';
        EXPECT_EQ(run.trace, "DxfLib::OnLine() Unexpected end of LINE segment\n");
        EXPECT_TRUE(run.plines.empty());
        EXPECT_TRUE(run.combinelastlines.empty());
    }
    // The same with a final line feed is a complete entity.
    EXPECT_EQ(RunHandler(&DxfLib::OnLine, "10\n0\n20\n0\n11\n5\n21\n0\n").result, 0);
}

// The first LINE is complete and the second is cut off at the file's end. The parse still returns
// 0, and only the first line remains, centred from (0,0)..(10,0) to (-5,0)..(5,0).
TEST(OnLine, TruncatedLastLineOfAFileFailsOnlyItself) {
    const Conversion run =
        dxftest::ParseText("0\nSECTION\n2\nENTITIES\n" + dxftest::LineEntity(0, 0, 10, 0) +
                           "0\nLINE\n10\n0\n20\n5\n11\n10\n21\n5");
    EXPECT_EQ(run.result, 0);
    EXPECT_TRUE(Contains(run.trace, "DxfLib::OnLine() Unexpected end of LINE segment\n"));
    EXPECT_FALSE(Contains(run.trace, "Processing error"));
    ASSERT_EQ(run.plines.size(), 1u);
    EXPECT_TRUE(SamePoints(run.plines[0].ps, {P(-5, 0), P(5, 0)}));
}

// The path is centred, but the DASH piece in combinelastlines keeps its raw coordinates (0,0) to
// (5,0).
TEST(OnLine, DashedLineBesidePathStaysInCombinelastlinesUnscaled) {
    const Conversion run = dxftest::ParseFixture("entities/dashed_line_beside_path.dxf");
    EXPECT_EQ(run.result, 0);
    ExpectPolylines(run.plines, {{P(0, -5), P(0, 5)}}, "plines");
    ExpectPolylines(run.combinelastlines, {{P(0, 0, 0), kDash, P(5, 0, 0)}}, "combinelastlines");
}

// --- LWPOLYLINE ---------------------------------------------------------------------------------

const char kNo90[] = "DxfLib::OnLWPolyLine() Failed, could not find initial 90 marker";
// Both texts must match the handler's messages byte for byte, because lasterror and the trace are
// compared whole.
const char kCutShort[] = "DxfLib::OnLWPolyLine() Unexpectidly came to the end of a poly line";

// Group 90 gives the vertex count, and counts below 2 add nothing. Consecutive vertices become
// ordinary segments, so line type and bulges play no part. The closed flag 70 = 1 adds no closing
// segment. When the file ends early, the segments already added stay.
TEST(OnLWPolyLine, VerticesBecomeContinuousSegments) {
    const struct {
        const char* name;
        std::string body;
        int result;
        PointLists plines;
        const char* lasterror;
    } cases[] = {
        {"count 0 adds nothing", "8\n0\n90\n0\n70\n0\n", 0, {}, ""},
        {"count 1 adds nothing", "90\n1\n70\n0\n10\n3\n20\n4\n", 0, {}, ""},
        {"negative count adds nothing", "90\n-2\n10\n3\n20\n4\n", 0, {}, ""},
        {"three vertices",
         "90\n3\n70\n0\n10\n0\n20\n0\n10\n1\n20\n0\n10\n1\n20\n1\n",
         0,
         {{P(0, 0), P(1, 0), P(1, 1)}},
         ""},
        {"bulges and line type are not used",
         "6\nDASHED\n90\n2\n10\n0\n20\n0\n42\n1.0\n10\n5\n20\n0\n42\n0.5\n",
         0,
         {{P(0, 0), P(5, 0)}},
         ""},
        {"closed square stays open",
         "90\n4\n70\n1\n10\n0\n20\n0\n10\n10\n20\n0\n10\n10\n20\n10\n10\n0\n20\n10\n",
         0,
         {{P(0, 0), P(10, 0), P(10, 10), P(0, 10)}},
         ""},
        {"no 90 before the end of the file", "8\n0\n70\n1\n10\n0\n20\n0\n", -1, {}, kNo90},
        {"90 as the last line without line feed", "8\n0\n90", -1, {}, kNo90},
        {"file ends inside the vertices; earlier segments stay",
         "90\n3\n10\n0\n20\n0\n10\n1\n20\n0\n10\n1\n20\n1",
         -1,
         {{P(0, 0), P(1, 0)}},
         kCutShort},
        {"fewer vertices than counted",
         "90\n5\n10\n0\n20\n0\n10\n1\n20\n0\n",
         -1,
         {{P(0, 0), P(1, 0)}},
         kCutShort},
    };
    for (const auto& c : cases) {
        const Conversion run = RunHandler(&DxfLib::OnLWPolyLine, c.body);
        EXPECT_EQ(run.result, c.result) << c.name;
        ExpectPolylines(run.plines, c.plines, c.name);
        EXPECT_TRUE(run.combinelastlines.empty()) << c.name;
        EXPECT_EQ(run.lasterror, c.lasterror) << c.name;
        // The failure message appears in the trace only when lasterror is non-empty, on the line
        // after the handler's entry line.
        const std::string failure = *c.lasterror ? std::string(c.lasterror) + "\n" : "";
        EXPECT_EQ(run.trace, "Dxf::OnLWPolyLine()\n" + failure) << c.name;
    }
}

// The closed square becomes four corners with no segment back to the first, centred to ±5.
TEST(OnLWPolyLine, ClosedSquareConvertsToAnOpenU) {
    const Conversion run = dxftest::ParseFixture("entities/closed_lwpolyline_square.dxf");
    EXPECT_EQ(run.result, 0);
    ExpectPolylines(run.plines, {{P(-5, -5), P(5, -5), P(5, 5), P(-5, 5)}}, "square");
}

// --- POLYLINE -----------------------------------------------------------------------------------

TEST(OnPolyLine, VerticesAreTakenAtTheirGroup20) {
    // A vertex is taken when its group 20 is read, using the last x seen. So a vertex without 10
    // reuses the previous x, and a vertex without 20 is dropped. A repeated vertex is stored once.
    const struct {
        const char* name;
        std::string body;
        int result;
        std::vector<Point> points;
    } cases[] = {
        {"header point skipped, repeated vertex kept once",
         "8\n0\n66\n1\n10\n7\n20\n7\n30\n0\n0\nVERTEX\n10\n0\n20\n0\n0\nVERTEX\n10\n1\n20\n0\n"
         "0\nVERTEX\n10\n1\n20\n0\n0\nSEQEND\n0\nEOF\n",
         0,
         {P(0, 0), P(1, 0)}},
        {"vertex without 10 keeps the last x",
         "0\nVERTEX\n10\n2\n20\n0\n0\nVERTEX\n20\n5\n0\nSEQEND\n0\nEOF\n",
         0,
         {P(2, 0), P(2, 5)}},
        {"vertex without 20 is not taken",
         "0\nVERTEX\n10\n2\n20\n0\n0\nVERTEX\n10\n9\n0\nSEQEND\n0\nEOF\n",
         0,
         {P(2, 0)}},
        {"no vertices gives an empty polyline", "0\nVERTEX\n0\nSEQEND\n0\nEOF\n", 0, {}},
        {"no SEQEND before the end of the file keeps the vertices",
         "0\nVERTEX\n10\n2\n20\n0\n0\nVERTEX\n10\n3\n20\n0\n",
         -1,
         {P(2, 0), P(3, 0)}},
    };
    for (const auto& c : cases) {
        const Conversion run = RunHandler(&DxfLib::OnPolyLine, c.body);
        EXPECT_EQ(run.result, c.result) << c.name;
        // Every case, even one with no vertices, leaves exactly one polyline. The handler always
        // writes only its entry line to the trace.
        ExpectPolylines(run.plines, {c.points}, c.name);
        EXPECT_EQ(run.trace, "Dxf::OnPolyLine()\n") << c.name;
    }
}

TEST(OnPolyLine, RepeatedVertexKeptOnceInTheConversion) {
    const Conversion run = dxftest::ParseFixture("entities/polyline_repeated_vertex.dxf");
    EXPECT_EQ(run.result, 0);
    ExpectPolylines(run.plines, {{P(-5, -5), P(5, -5), P(5, 5)}}, "polyline");
}

// A POLYLINE never attaches to an existing polyline, but a LINE read after it can grow it. The
// trace count before consolidation is 1 when the line comes second and 2 when it comes first.
// Either way the result is one 3-point path.
TEST(OnPolyLine, IsNeverChainedButLaterLinesAttachToIt) {
    const std::string polyline = dxftest::PolylineEntity({{0, 0}, {10, 0}});
    const std::string line = dxftest::LineEntity(10, 0, 10, 10);
    const struct {
        const char* name;
        std::string entities;
        int polylines_read;
    } cases[] = {
        {"line after polyline attaches at read time", polyline + line, 1},
        {"polyline after line starts its own polyline", line + polyline, 2},
    };
    for (const auto& c : cases) {
        const Conversion run = dxftest::ParseText(dxftest::Drawing(c.entities));
        EXPECT_EQ(run.result, 0) << c.name;
        EXPECT_TRUE(Contains(run.trace, "Before Consolidation plines.size() " +
                                            std::to_string(c.polylines_read) + "  "))
            << c.name << "\n"
            << run.trace;
        ASSERT_EQ(run.plines.size(), 1u) << c.name;
        EXPECT_EQ(run.plines[0].ps.size(), 3u) << c.name;
    }
}

}  // namespace
