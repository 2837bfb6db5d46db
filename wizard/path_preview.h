// Drawing a converted pattern for the confirmation page into any device context (a memory
// bitmap in the tests, the off-screen frame of the preview window).
#pragma once

#include <vector>

#include "dxf/geometry.h"
#include "pattern/preview.h"

class wxDC;

// Paints the w x h area of dc white and draws the lines of the preview picture of plines
// (see PreviewLines): the stitching path black, further polylines red, bridges across DASH
// markers cyan and across DOT markers green, each a single-pixel line. Each run of joined
// lines in one colour goes to the context in one call. Returns the lines drawn.
std::vector<PreviewLine> DrawPatternPreview(wxDC& dc, int w, int h,
                                            const std::vector<Polyline>& plines, bool simulating,
                                            int simposition);

// What the confirmation page adds on top of lines (as DrawPatternPreview returned them): a
// mark on the first point of the stitching path and, once the whole path is shown, on its
// last point (a ring around the first point's mark where the two meet, as on a closed
// path); and a legend naming the colours the picture uses, in the corner where it hides
// the least, placed as every other picture of a pattern places it (pattern/picture_layout.h).
void DrawPreviewMarks(wxDC& dc, int w, int h, const std::vector<Polyline>& plines,
                      const std::vector<PreviewLine>& lines, bool simulating, int simposition);
