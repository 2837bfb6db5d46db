// A straight piece of a drawing as the entity handlers hand it on, and how one joins a
// polyline.
#pragma once

#include "base/line_kind.h"
#include "dxf/geometry.h"

// One straight piece handed to DxfLib::AddLine.
struct Segment {
    Point start;
    Point end;
    PieceKind kind = PieceKind::kStitch;
};

// Attaches the segment to an end of the polyline when one of its ends equals (1e-7) a
// segment end, reversing the polyline first when the match is at its front; an empty
// polyline takes any segment. DOT and DASH segments get their marker between the ends.
bool AppendSegment(Polyline& polyline, const Segment& segment);
