/*
 * Runs the DXF reader on files, on text in memory, on a single entity handler or on AddLine, and
 * copies what the reader leaves behind into a Conversion. Each run makes a reader, points its
 * trace callback at a local string, calls the reader, then Collect or CollectParse copies the
 * reader's fields and the captured trace. The builders write DXF group-code text that the reader
 * parses, and the comparisons return gtest assertion results that print both point lists on a
 * mismatch.
 */
#include "support/dxf_fixtures.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <locale>
#include <sstream>

namespace dxftest {

namespace {

void CaptureTrace(DxfLib& dxf, std::string& out) {
    // The lambda holds a reference to out, so out must outlive every call the reader makes; each
    // caller sets this up before the reader's first call so that no trace line is lost.
    dxf.trace = [&out](const std::string& text) { out += text; };
}

Conversion Collect(int result, const DxfLib& dxf, std::string trace) {
    Conversion c;
    c.result = result;
    c.plines = dxf.plines;
    c.combinelastlines = dxf.combinelastlines;
    c.comments = dxf.comments;
    c.lasterror = dxf.lasterror;
    c.trace = std::move(trace);
    return c;
}

// A parse's result: a failure's message is the line the reader logged for it, and it says
// where reading stopped.
Conversion CollectParse(Failure failure, const DxfLib& dxf, std::string trace) {
    // Checks that the message is logged as a whole trace line and that the reported line is the
    // one the reader stopped on.
    if (failure.failed()) {
        EXPECT_FALSE(failure.message.empty());
        EXPECT_NE(trace.find(failure.message + "\n"), std::string::npos) << failure.message;
        EXPECT_EQ(failure.line, dxf.linenumber);
    }
    Conversion c = Collect(failure.status(), dxf, std::move(trace));
    c.failure = std::move(failure);
    return c;
}

}  // namespace

std::string FixturePath(const std::string& relative) {
    // For example "arcs/a.dxf" becomes PVCONV_TEST_DATA followed by "/dxf/arcs/a.dxf".
    return std::string(PVCONV_TEST_DATA) + "/dxf/" + relative;
}

std::string ReadWholeFile(const std::string& path) {
    // A file that cannot be opened inserts no characters, so the result is empty.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

Conversion ParseFile(const std::string& path) {
    DxfLib dxf;
    std::string trace;
    CaptureTrace(dxf, trace);
    Failure failure = dxf.Parse(path);
    return CollectParse(std::move(failure), dxf, trace);
}

Conversion ParseFixture(const std::string& relative) { return ParseFile(FixturePath(relative)); }

Conversion ParseText(const std::string& text) { return ParseText(text, PathBuilder()); }

Conversion ParseText(const std::string& text, const PathBuilder& builder) {
    DxfLib dxf(builder);
    return ParseText(dxf, text);
}

// The callback set here replaces any trace callback the caller gave the reader.
Conversion ParseText(DxfLib& dxf, const std::string& text) {
    std::string trace;
    CaptureTrace(dxf, trace);
    Failure failure = dxf.ParseMemory(text.data(), text.size());
    return CollectParse(std::move(failure), dxf, trace);
}

Conversion RunHandler(Handler handler, const std::string& body) {
    DxfLib dxf;
    std::string trace;
    CaptureTrace(dxf, trace);
    // The stream is opened only for reading, so the const_cast buffer is never written; body must
    // outlive the handler call.
    dxf.dxffile = fmemopen(const_cast<char*>(body.data()), body.size(), "r");
    EXPECT_NE(dxf.dxffile, nullptr);
    // When fmemopen fails, the EXPECT above records the failure and the caller gets a default
    // Conversion with result 0.
    if (!dxf.dxffile) return Conversion{};
    const int result = (dxf.*handler)();
    // The stream is closed and the pointer cleared before the reader is destroyed, so the reader
    // never holds a closed FILE*.
    std::fclose(dxf.dxffile);
    dxf.dxffile = nullptr;
    return Collect(result, dxf, trace);
}

Conversion RunAddLine(const std::vector<Segment>& segments) {
    DxfLib dxf;
    std::string trace;
    CaptureTrace(dxf, trace);
    int result = 0;
    for (const Segment& segment : segments) {
        // One failing segment makes the result -1, but the remaining segments are still added.
        if (dxf.AddLine(segment) != 0) result = -1;
    }
    return Collect(result, dxf, trace);
}

std::string Num(double value) {
    std::ostringstream out;
    // The classic locale keeps '.' as the decimal point, and 17 significant digits read back as
    // the same double, e.g. 0.1 is written as 0.10000000000000001.
    out.imbue(std::locale::classic());
    out << std::setprecision(17) << value;
    return out.str();
}

std::string Group(int code, const std::string& value) {
    // Group(8, "0") gives "8\n0\n": the code line, then the value line.
    return std::to_string(code) + "\n" + value + "\n";
}

std::string LineEntity(const std::string& x1, const std::string& y1, const std::string& x2,
                       const std::string& y2, const std::string& linetype) {
    std::string s = Group(0, "LINE") + Group(8, "0");
    if (!linetype.empty()) s += Group(6, linetype);
    // The start and end get a z of 0.0, whatever the x and y are.
    s += Group(10, x1) + Group(20, y1) + Group(30, "0.0");
    s += Group(11, x2) + Group(21, y2) + Group(31, "0.0");
    return s;
}

std::string LineEntity(double x1, double y1, double x2, double y2, const std::string& linetype) {
    return LineEntity(Num(x1), Num(y1), Num(x2), Num(y2), linetype);
}

std::string ArcEntity(const std::string& cx, const std::string& cy, const std::string& r,
                      const std::string& start, const std::string& end,
                      const std::string& linetype) {
    // Every arc carries the same fixed group 5 value.
    std::string s = Group(0, "ARC") + Group(5, "2F") + Group(8, "0");
    if (!linetype.empty()) s += Group(6, linetype);
    s += Group(10, cx) + Group(20, cy) + Group(30, "0.0") + Group(40, r);
    s += Group(50, start) + Group(51, end);
    return s;
}

std::string ArcEntity(double cx, double cy, double r, double start, double end,
                      const std::string& linetype) {
    return ArcEntity(Num(cx), Num(cy), Num(r), Num(start), Num(end), linetype);
}

std::string LwPolylineEntity(const std::vector<std::pair<double, double>>& vertices) {
    std::string s = Group(0, "LWPOLYLINE") + Group(8, "0");
    // Group 90 holds the vertex count; only x and y are written for each vertex.
    s += Group(90, std::to_string(vertices.size())) + Group(70, "0");
    for (const auto& [x, y] : vertices) s += Group(10, Num(x)) + Group(20, Num(y));
    return s;
}

std::string PolylineEntity(const std::vector<std::pair<double, double>>& vertices) {
    // With no vertices, SEQEND follows the header directly.
    std::string s = Group(0, "POLYLINE") + Group(8, "0") + Group(66, "1");
    s += Group(10, "0.0") + Group(20, "0.0") + Group(30, "0.0");
    for (const auto& [x, y] : vertices) {
        s += Group(0, "VERTEX") + Group(8, "0") + Group(10, Num(x)) + Group(20, Num(y)) +
             Group(30, "0.0");
    }
    return s + Group(0, "SEQEND");
}

std::string Drawing(const std::string& entities) {
    return Group(0, "SECTION") + Group(2, "ENTITIES") + entities + Group(0, "ENDSEC") +
           Group(0, "EOF");
}

Point P(double x, double y, double z) { return Point{x, y, z}; }

std::vector<Point> Points(const Polyline& polyline) { return polyline.ps; }

// For example "2 points: (0, 0, 0) (1, 2, 0)".
std::string Describe(const std::vector<Point>& points) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::setprecision(17) << points.size() << " points:";
    for (const Point& p : points) out << " (" << p.x << ", " << p.y << ", " << p.z << ")";
    return out.str();
}

::testing::AssertionResult SamePoints(const std::vector<Point>& actual,
                                      const std::vector<Point>& expected, double tolerance) {
    bool same = actual.size() == expected.size();
    for (size_t i = 0; same && i < actual.size(); ++i) {
        for (int c = 0; c < 3; ++c) {
            const double a = actual[i][c];
            const double e = expected[i][c];
            // Both tests are negated so that a NaN counts as different; e.g. with tolerance 1e-9,
            // 1.0 and 1.0000000005 are the same.
            if (tolerance == 0.0 ? !(a == e) : !(std::fabs(a - e) <= tolerance)) same = false;
        }
    }
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "\n  actual:   " << Describe(actual) << "\n  expected: " << Describe(expected)
           << "\n  tolerance " << tolerance;
}

::testing::AssertionResult IdenticalPolylines(const std::vector<Polyline>& actual,
                                              const std::vector<Polyline>& expected) {
    if (actual.size() != expected.size()) {
        return ::testing::AssertionFailure()
               << actual.size() << " polylines, expected " << expected.size();
    }
    for (size_t i = 0; i < actual.size(); ++i) {
        const auto& a = actual[i].ps;
        const auto& e = expected[i].ps;
        // Empty lists skip memcmp, whose data() pointers may be null; the failure names the first
        // polyline that differs.
        if (a.size() != e.size() ||
            (!a.empty() && std::memcmp(a.data(), e.data(), a.size() * sizeof(Point)) != 0)) {
            return ::testing::AssertionFailure()
                   << "polyline " << i << " differs\n  actual:   " << Describe(a)
                   << "\n  expected: " << Describe(e);
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace dxftest
