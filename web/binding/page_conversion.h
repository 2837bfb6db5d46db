// What the web page asks of the core, in plain values: a drawing's bytes converted as the
// command-line tool converts it, a pattern's bytes protected, renamed, reversed or described.
// Toolkit-free and free of the browser, so it builds and is tested natively too.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/point.h"
#include "pattern/conversion_outcome.h"

struct PageOptions {
    bool whole = false;      // the whole-drawing mode (an SVG drawing is always converted so)
    double tolerance = 0.0;  // its chordal tolerance in drawing units; 0: relative to the size
    bool retrace = true;     // stitch back along lines instead of jumping
};

struct PageConversion {
    ConversionOutcome outcome = ConversionOutcome::kFailed;
    // The line `pvconv-cli convert` prints for the drawing, without what it says of saving:
    // "name.dxf: Successful Conversion, 120 points".
    std::string line;
    std::string reason;   // why it failed or gave no pattern; empty otherwise
    std::string hint;     // what the whole-drawing mode would add (the default mode only)
    std::string figures;  // "whole drawing: 3 runs, ..." (the whole-drawing mode only)
    std::size_t paths = 0;
    std::size_t points = 0;
    std::string patternname;
    // The stitching path and then the pieces left out of it, as the preview draws them.
    std::vector<std::vector<Point>> plines;
    std::string pattern;  // the pattern file's bytes; empty when there is no pattern
};

// Converts the drawing held in bytes, named name (its file name, which gives the pattern its
// name and says whether it is SVG), as the command-line tool converts the file.
PageConversion ConvertDrawingBytes(const std::string& name, std::string bytes,
                                   const PageOptions& options);

// The pattern in bytes under another name and/or with its points in the opposite order; false
// with reason set when bytes is not a well-formed pattern or the name does not fit.
bool RewritePattern(const std::string& bytes, const std::string& name, bool reverse,
                    std::string& out, std::string& reason);
