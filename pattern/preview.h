// The picture of a converted pattern as the confirmation page shows it, as plain geometry:
// line segments in pixel coordinates with their pen. The GUI draws them into a device
// context, the command-line tool into SVG or PNG, so both show exactly the same picture.
#pragma once

#include <vector>

#include "dxf/geometry.h"

enum class PreviewPen {
    kBlack,  // the stitching path (first polyline)
    kRed,    // every further polyline
    kCyan,   // a bridge across a DASH marker
    kGreen,  // a bridge across a DOT marker
};

struct PreviewLine {
    int x1, y1, x2, y2;
    PreviewPen pen;
};

// How drawing coordinates map to the pixels of a width x height picture: the real points'
// bounding box (markers left out) with a 5% margin, scaled to fit and centred, y pointing up.
struct PreviewFit {
    bool empty = true;  // no point qualified for the bounding box
    double ox = 0.0, oy = 0.0, scale = 0.0;
    int offx = 0, offy = 0, height = 0;

    int X(const Point& p) const;
    int Y(const Point& p) const;
};

PreviewFit FitPreview(const std::vector<Polyline>& plines, int width, int height);

// The lines of plines fitted into a width x height picture with a 5% margin, y pointing up.
// While simulating, the first polyline shows only the segments ending at points
// 1..simposition. No lines when no point qualifies for the bounding box (all are markers).
std::vector<PreviewLine> PreviewLines(const std::vector<Polyline>& plines, int width, int height,
                                      bool simulating = false, int simposition = 0);

// One tick of the stitching simulation over path: shows 1 to 5 more points, stopping at the
// first point at least 0.25 away from the end of the drawn part; ends the simulation
// (simulating = false) once the whole path was drawn.
void AdvanceSimulation(const Polyline& path, int& simposition, bool& simulating);
