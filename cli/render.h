// What pvconv-cli render draws: the polylines of a pattern file or of a drawing converted in
// memory (cli/picture.h draws them).
#pragma once

#include <string>
#include <vector>

#include "dxf/geometry.h"

// The polylines to draw for INPUT: a pattern file (its one path, markers included) or a
// drawing converted in memory exactly as for saving (an SVG drawing, or a DXF drawing with
// whole set, as a whole drawing). -1 with error set when neither works.
int LoadRenderInput(const std::string& input, std::vector<Polyline>& plines, std::string& error,
                    bool whole = false);
