// How a line is stitched, one enum for both readers and the routing: a CONTINUOUS line is
// stitched along, a DOT or DASH line is bridged by its marker between its two ends.
#pragma once

#include <string_view>

#include "base/point.h"

enum class PieceKind : unsigned char { kStitch, kDot, kDash };

// The kind a DXF line type name stands for: kDot for names starting with DOT, kDash for
// names starting with DASH, kStitch for everything else (case-sensitive: "dashed" is
// stitched).
constexpr PieceKind PieceKindOfLineType(std::string_view name) {
    if (name.substr(0, 3) == "DOT") return PieceKind::kDot;
    if (name.substr(0, 4) == "DASH") return PieceKind::kDash;
    return PieceKind::kStitch;
}

// The marker that stands between the ends of a DOT or DASH line; none for a stitched one.
constexpr const Point* MarkerFor(PieceKind kind) {
    if (kind == PieceKind::kDot) return &kDotMarker;
    if (kind == PieceKind::kDash) return &kDashMarker;
    return nullptr;
}
