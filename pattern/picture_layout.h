// Where the parts of a pattern picture go, for every picture drawn in pixels (the GUI preview,
// pvconv-cli render): the start and end marks of the stitching path, which rows the legend
// shows, and the corner where the legend hides the least of the drawing. Geometry only; the
// colours and words are in pattern/picture_style.h.
#pragma once

#include <cstddef>
#include <vector>

#include "dxf/geometry.h"
#include "pattern/picture_style.h"
#include "pattern/preview.h"

struct PicturePoint {
    int x, y;
};

// The pixels of the first and the last real point of the stitching path (plines[0]) in the
// fitted picture; markers have no place in the picture. False when there is nothing to mark:
// no path, or no real point on it.
bool PathMarks(const std::vector<Polyline>& plines, const PreviewFit& fit, PicturePoint& start,
               PicturePoint& end);

// The radius the end's mark is drawn at: kMarkRadius, or kMarkRadius + kRingWidth where two
// marks of kMarkRadius at start and end would cover each other (a closed path), so that the
// end's mark, drawn first, rings the start's dot.
int EndMarkRadius(const PicturePoint& start, const PicturePoint& end);

// The rows of kLegend whose pen draws at least one of lines, in the legend's order. A picture
// without further paths (as in whole-drawing mode) has no "left out" row.
std::vector<LegendEntry> LegendRows(const std::vector<PreviewLine>& lines);

struct PictureBox {
    double left, top, width, height;
};

// Whether the line from (x1, y1) to (x2, y2) passes through box.
bool LineCrossesBox(const PictureBox& box, double x1, double y1, double x2, double y2);

// Where a legend of width x height goes in a picturewidth x pictureheight picture, margin
// pixels in from the edges: the corner whose box crosses the fewest lines and marks, the first
// of top left, top right, bottom left, bottom right on a tie. marks are the start's and then
// the end's (as PathMarks gives them); a mark counts within the radius it is drawn at of the
// box: kMarkRadius, the end's EndMarkRadius.
PictureBox PlaceLegend(double width, double height, int picturewidth, int pictureheight,
                       double margin, const std::vector<PreviewLine>& lines,
                       const std::vector<PicturePoint>& marks);

// The box of a legend of rows rows of text at most textwidth wide and rowheight high, placed
// by PlaceLegend kLegendPadding in from the edges. False when the picture is too small for it:
// a legend wider or taller than half the picture would hide most of the drawing.
bool LegendBox(std::size_t rows, double textwidth, double rowheight, int picturewidth,
               int pictureheight, const std::vector<PreviewLine>& lines,
               const std::vector<PicturePoint>& marks, PictureBox& box);
