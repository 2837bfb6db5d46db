// Drawing a converted pattern for the confirmation page into any device context (a memory
// bitmap in the tests, the off-screen frame of the preview window).
#pragma once

#include <vector>

#include "dxf/geometry.h"

class wxDC;

// Paints the w x h area of dc white and draws the lines of the preview picture of plines
// (see PreviewLines): the stitching path black, further polylines red, bridges across DASH
// markers cyan and across DOT markers green, each a single-pixel line.
void DrawPatternPreview(wxDC& dc, int w, int h, const std::vector<Polyline>& plines,
                        bool simulating, int simposition);
