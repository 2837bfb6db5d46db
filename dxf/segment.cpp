/*
 * Lets AppendSegment attach a segment to a plain Polyline by wrapping it in the Empty, Front,
 * Back, Reverse and Push view that AttachSegment expects.
 */
#include "dxf/segment.h"

#include <algorithm>

#include "dxf/segment_append.h"

namespace {

// A plain polyline seen through the interface AttachSegment works on.
struct PolylineEnds {
    Polyline& polyline;
    bool Empty() const { return polyline.ps.empty(); }
    const Point& Front() const { return polyline.ps.front(); }
    const Point& Back() const { return polyline.ps.back(); }
    // Reversal here takes time linear in the polyline's length, unlike a PointChain's flag.
    void Reverse() { std::reverse(polyline.ps.begin(), polyline.ps.end()); }
    void Push(const Point& p) { polyline.Push(p); }
};

}  // namespace

bool AppendSegment(Polyline& polyline, const Segment& segment) {
    PolylineEnds ends{polyline};
    return AttachSegment(ends, segment);
}
