#include "dxf/segment.h"

#include <algorithm>

#include "dxf/segment_append.h"

std::string LineTypeOf(const std::string& name) {
    if (name.compare(0, 3, "DOT") == 0) return "DOT";
    if (name.compare(0, 4, "DASH") == 0) return "DASH";
    return "CONTINUOUS";
}

namespace {

// A plain polyline seen through the interface AttachSegment works on.
struct PolylineEnds {
    Polyline& polyline;
    bool Empty() const { return polyline.ps.empty(); }
    const Point& Front() const { return polyline.ps.front(); }
    const Point& Back() const { return polyline.ps.back(); }
    void Reverse() { std::reverse(polyline.ps.begin(), polyline.ps.end()); }
    void Push(const Point& p) { polyline.Push(p); }
};

}  // namespace

bool AppendSegment(Polyline& polyline, const Segment& segment) {
    PolylineEnds ends{polyline};
    return AttachSegment(ends, segment);
}
