// Helpers shared by the DXF reader tests: running the reader on fixture files, on drawings
// held in memory and on single entity bodies, with every trace line captured, plus small
// builders for drawings and point comparisons.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "dxf/dxf_lib.h"

namespace dxftest {

// Trace lines of the two commonest failures of Parse.
inline constexpr char kNoEntities[] =
    "DxfLib::Parse() Unable to find the ENTITIES line, not a Dxf file\n";
inline constexpr char kNoPolylines[] =
    "DxfLib::Parse() plines.size()==0, no detected patter, aborting.\n";

// Everything a conversion leaves behind that callers may look at.
struct Conversion {
    int result = 0;   // the reader's status: 0 or -1
    Failure failure;  // what the reader returned
    std::vector<Polyline> plines;
    std::vector<Polyline> combinelastlines;
    std::string comments;
    std::string lasterror;
    std::string trace;
};

// Full path of a fixture below tests/data/dxf.
std::string FixturePath(const std::string& relative);
std::string ReadWholeFile(const std::string& path);

// DxfLib::Parse on a file, DxfLib::ParseMemory on text, each on a fresh reader.
Conversion ParseFile(const std::string& path);
Conversion ParseFixture(const std::string& relative);
Conversion ParseText(const std::string& text);
// The same on a reader that builds its path with builder's routines.
Conversion ParseText(const std::string& text, const PathBuilder& builder);
// DxfLib::ParseMemory on text, on a fresh reader the caller has set up.
Conversion ParseText(DxfLib& dxf, const std::string& text);

// Calls one entity handler of a fresh reader on body, the lines that follow the entity's
// keyword line.
using Handler = int (DxfLib::*)();
Conversion RunHandler(Handler handler, const std::string& body);

// Hands the segments to DxfLib::AddLine of a fresh reader, in order.
Conversion RunAddLine(const std::vector<Segment>& segments);

// Drawing builders. Numbers are written so that they read back exactly.
std::string Num(double value);
std::string Group(int code, const std::string& value);
// A LINE entity; linetype empty means no group 6.
std::string LineEntity(const std::string& x1, const std::string& y1, const std::string& x2,
                       const std::string& y2, const std::string& linetype = "");
std::string LineEntity(double x1, double y1, double x2, double y2,
                       const std::string& linetype = "");
std::string ArcEntity(const std::string& cx, const std::string& cy, const std::string& r,
                      const std::string& start, const std::string& end,
                      const std::string& linetype = "");
std::string ArcEntity(double cx, double cy, double r, double start, double end,
                      const std::string& linetype = "");
std::string LwPolylineEntity(const std::vector<std::pair<double, double>>& vertices);
std::string PolylineEntity(const std::vector<std::pair<double, double>>& vertices);
// Wraps entities into an ENTITIES section followed by an EOF line.
std::string Drawing(const std::string& entities);

Point P(double x, double y, double z = 0.0);
std::vector<Point> Points(const Polyline& polyline);

// Compares point lists coordinate by coordinate within tolerance (0: exactly equal) and
// prints both lists when they differ.
::testing::AssertionResult SamePoints(const std::vector<Point>& actual,
                                      const std::vector<Point>& expected, double tolerance = 0.0);
// The same, bit for bit (NaN equals NaN of the same bits, 0.0 differs from -0.0).
::testing::AssertionResult IdenticalPolylines(const std::vector<Polyline>& actual,
                                              const std::vector<Polyline>& expected);

std::string Describe(const std::vector<Point>& points);

inline bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace dxftest
