// Pictures of patterns for pvconv-cli render, drawn with cairo: the confirmation page's
// preview (same fit, margin and pen colours) with anti-aliased lines, the start and end marks
// of the stitching path and a legend of the colours shown. One drawing routine serves every
// format: PNG, SVG and PDF. Only the picture module (cli/picture_module.h) and the tests link
// this code and cairo; pvconv-cli loads that module when it draws a picture.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "cli/picture_options.h"
#include "dxf/geometry.h"

// Paints the width x height picture of plines into cr, whose user space is in pixels.
void DrawPicture(cairo_t* cr, const std::vector<Polyline>& plines, const PictureOptions& options);

// Writes the picture as a file of the given format. The file appears only once it is complete;
// an earlier file of that name stays as it was when writing fails. -1 with error set then.
int WritePicture(const std::vector<Polyline>& plines, const PictureOptions& options,
                 PictureFormat format, const std::string& path, std::string& error);
