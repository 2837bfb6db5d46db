// Pictures of patterns for pvconv-cli render, drawn with cairo: the confirmation page's
// preview (same fit, margin and pen colours) with anti-aliased lines, the start and end marks
// of the stitching path and a legend of the colours shown. One drawing routine serves every
// format: PNG, SVG and PDF.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "dxf/geometry.h"

enum class PictureFormat { kPng, kSvg, kPdf };

// The format a picture file is written in, from its extension in any letter case
// (.png, .svg, .pdf). False when the name has none of them.
bool PictureFormatFor(const std::string& path, PictureFormat& format);

struct PictureOptions {
    int width = 800;
    int height = 600;
    bool legend = true;  // the legend of the pens shown, in the top left corner
};

// Paints the width x height picture of plines into cr, whose user space is in pixels.
void DrawPicture(cairo_t* cr, const std::vector<Polyline>& plines, const PictureOptions& options);

// Writes the picture as a file of the given format. The file appears only once it is complete;
// an earlier file of that name stays as it was when writing fails. -1 with error set then.
int WritePicture(const std::vector<Polyline>& plines, const PictureOptions& options,
                 PictureFormat format, const std::string& path, std::string& error);
