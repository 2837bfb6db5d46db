// A straight piece of a drawing as the entity handlers hand it on, and how one joins a
// polyline.
#pragma once

#include <string>

#include "dxf/geometry.h"

// One straight piece handed to DxfLib::AddLine. linetype is "CONTINUOUS", "DOT" or "DASH".
struct Segment {
    Point start;
    Point end;
    std::string linetype = "CONTINUOUS";
};

// The reader's line type for a DXF line type name: "DOT" for names starting with DOT,
// "DASH" for names starting with DASH, "CONTINUOUS" for everything else (case-sensitive).
std::string LineTypeOf(const std::string& name);

// Attaches the segment to an end of the polyline when one of its ends equals (1e-7) a
// segment end, reversing the polyline first when the match is at its front; an empty
// polyline takes any segment. DOT and DASH segments get their marker between the ends.
bool AppendSegment(Polyline& polyline, const Segment& segment);
