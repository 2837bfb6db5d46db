// Viewports clip what they hold: the geometry of clipping pieces of a drawing by a convex
// region of the plane (a viewport's rectangle after any affine map is a parallelogram, and
// the intersection of nested ones stays convex).
#pragma once

#include <vector>

#include "routing/piece_table.h"

// A convex polygon, its corners in either turning direction. Empty: nothing is clipped; fewer
// than three corners otherwise: a region that holds nothing.
using ClipRegion = std::vector<PlanePoint>;

// The part of region that lies in clip (both convex); empty when they do not overlap.
ClipRegion IntersectRegions(const ClipRegion& region, const ClipRegion& clip);

// The parts of an open polyline inside clip, each a polyline of at least two points, in
// order along the line.
std::vector<std::vector<PlanePoint>> ClipPolyline(const std::vector<PlanePoint>& line,
                                                  const ClipRegion& clip);

// The outline of the part of a closed ring (its last point equal to its first, or not) that
// lies in clip, as a closed ring whose last point is its first; empty when nothing is inside.
// A concave ring cut in two comes back as one ring joined along the clip's edge.
std::vector<PlanePoint> ClipRing(const std::vector<PlanePoint>& ring, const ClipRegion& clip);
