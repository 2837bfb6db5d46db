// The one rule for attaching a segment to a polyline, shared by every polyline
// representation of the reader (Line provides Empty, Front, Back, Reverse and Push, Push
// skipping a point equal to the current last one).
#pragma once

#include "base/line_kind.h"
#include "dxf/segment.h"

// An empty polyline takes any segment. Otherwise the ends are tested in the order
// front = start, front = end, back = start, back = end; a match at the front reverses the
// polyline first, so it always grows at its back and stays one chain. The marker and the
// far end are pushed, so a marker is never doubled and a zero-length segment adds nothing.
template <class Line>
bool AttachSegment(Line& line, const Point& start, const Point& end, const Point* marker) {
    if (line.Empty()) {
        line.Push(start);
        if (marker) line.Push(*marker);
        line.Push(end);
        return true;
    }
    const Point* far;
    if (PointsEqual(line.Front(), start)) {
        line.Reverse();
        far = &end;
    } else if (PointsEqual(line.Front(), end)) {
        line.Reverse();
        far = &start;
    } else if (PointsEqual(line.Back(), start)) {
        far = &end;
    } else if (PointsEqual(line.Back(), end)) {
        far = &start;
    } else {
        return false;
    }
    if (marker) line.Push(*marker);
    line.Push(*far);
    return true;
}

template <class Line>
bool AttachSegment(Line& line, const Segment& segment) {
    return AttachSegment(line, segment.start, segment.end, MarkerFor(segment.kind));
}
