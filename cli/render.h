// Pictures of patterns for pvconv-cli render: what the confirmation page's preview draws
// (same fit, margin and colours), plus a green dot at the start and a red dot at the end of
// the stitching path.
#pragma once

#include <string>
#include <vector>

#include "dxf/geometry.h"

// The polylines to draw for INPUT: a pattern file (its one path, markers included) or a DXF
// drawing converted in memory exactly as for saving. -1 with error set when neither works.
int LoadRenderInput(const std::string& input, std::vector<Polyline>& plines, std::string& error);

// An SVG document of the picture.
std::string RenderSvg(const std::vector<Polyline>& plines, int width, int height);

// The picture as 8-bit RGB pixels, row by row from the top.
std::vector<unsigned char> RenderPixels(const std::vector<Polyline>& plines, int width, int height);

// Writes the picture as a PNG file. -1 with error set on failure.
int WritePng(const std::vector<Polyline>& plines, int width, int height, const std::string& path,
             std::string& error);
