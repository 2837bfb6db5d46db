// The whole-drawing conversion: every stitchable curve of a drawing's model space (blocks
// expanded, hidden layers and paper space left out) in one stitching path. Jumps between
// runs are written as DASH markers, which every reader of pattern files already knows.
//
//   drawing -> shapes in world coordinates -> points within a chordal tolerance
//   -> size and position as the default conversion sets them -> routing -> one path
#pragma once

#include <cstddef>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "base/failure.h"
#include "drawing/drawing.h"
#include "drawing/group_reader.h"
#include "routing/route.h"
#include "whole/drawing_shapes.h"

struct WholeOptions {
    // Largest distance of a chord from its curve, in drawing units; 0: relativetolerance
    // times the drawing's width + height.
    double tolerance = 0.0;
    double relativetolerance = 1e-4;
    // Ends closer than this share of the drawing's width + height meet.
    double relativejoin = 1e-5;
    bool retrace = true;
    // Share of the routing's usual amount of work (RouteOptions::effort).
    double effort = 1.0;
    // Points of all flattened curves together; past it the conversion fails.
    std::size_t maxpoints = 20000000;
    DrawingLimits limits;
    ShapeLimits shapes;
};

struct WholeResult {
    // Why the conversion failed (kCannotOpen, kEntity for an unreadable drawing or a bound
    // exceeded, kNoPath for nothing to stitch); message says why, line where (0: no one line).
    Failure failure;
    // Runs separated by DASH markers, scaled and centred; empty on failure.
    std::vector<Point> path;
    RouteStats stats;
    std::map<std::string, std::size_t> skipped;  // entities left out, by type name
    std::size_t entities = 0;                    // stitchable entities placed
    std::size_t hidden = 0;                      // entities on layers that are off or frozen
    std::size_t paperspace = 0;                  // entities of paper space
    double tolerance = 0.0;                      // the chordal tolerance used (drawing units)
    double scale = 1.0;                          // factor of the size rule (1: none)
    // The drawing ended before the mark of its end (a DXF's EOF line): it may be cut short. A
    // format without such a mark (SVG, where a cut document is not well formed) never sets it.
    bool cutshort = false;

    bool ok() const { return failure.ok(); }
};

// Sets result's failure (code, message, the line where it was found, 0: no one line) and
// drops any path; returns -1, for the reader that found the fault to return.
int FailWhole(WholeResult& result, FailureCode code, const std::string& message, long line = 0);

// The same for a drawing that could not be opened or read: result starts afresh, and its
// failure says what (e.g. "cannot read the drawing") with the system's reason and keeps the
// error number.
int FailWholeSystem(WholeResult& result, FailureCode code, const std::string& what, int error);

// 0 and a path, or -1 with result.error set (unreadable drawing, a bound exceeded, or
// nothing to stitch).
int ConvertWholeDrawing(std::FILE* file, const WholeOptions& options, WholeResult& result);

// A drawing read into the plane, whatever its format: straight pieces, curved shapes waiting
// for the chordal tolerance, and a box around both (for curves, around their control polygons).
struct WholeShapes {
    PieceTable pieces;
    std::vector<Shape> curved;
    // Curved shapes in compact records (a DXF drawing's), flattened after those of curved.
    CurveStore stored;
    Point low{1e300, 1e300, 1e300};
    Point high{-1e300, -1e300, -1e300};
};
// The chordal tolerance of a drawing's curves: options.tolerance, or the relative tolerance
// of the box around shapes.
double WholeTolerance(const WholeShapes& shapes, const WholeOptions& options);
// Adds curves, joined end to end, flattened within tolerance as one piece of kind; false
// (the piece left open) when its points would pass what is left of budget, which they use up.
bool FlattenShape(const std::vector<Curve>& curves, PieceKind kind, double tolerance,
                  std::size_t& budget, PieceTable& pieces);
// "the drawing needs more than N points (...)": why a drawing past options.maxpoints fails.
std::string TooManyPoints(const WholeOptions& options);
// The second half of every whole-drawing conversion: flattening, size and place, routing.
// result already holds what the reader counted (skipped, entities, hidden); 0 and a path, or
// -1 with result.failure set.
int ConvertWholeShapes(WholeShapes& shapes, const WholeOptions& options, WholeResult& result);
int ConvertWholeFile(const std::string& path, const WholeOptions& options, WholeResult& result);
// The same with the reader of another format, which gets the opened file.
using WholeStreamReader = int (*)(std::FILE* file, const WholeOptions& options,
                                  WholeResult& result);
int ConvertWholeFileWith(WholeStreamReader read, const std::string& path,
                         const WholeOptions& options, WholeResult& result);
int ConvertWholeMemory(const void* data, std::size_t size, const WholeOptions& options,
                       WholeResult& result);

// "12 TEXT, 3 HATCH": the counts, largest first (names in order on a tie); empty for none.
std::string DescribeSkipped(const std::map<std::string, std::size_t>& skipped);

// "whole drawing: 3 runs, 1 jump, stitched 120.50, jumps 14.25, retraced 8.00; left out:
// 12 TEXT": the figures of a successful conversion as the command-line tool and the batch's
// status text show them; empty for a failed one.
std::string DescribeWholeResult(const WholeResult& result);
// The same text from the route's figures and what was left out, of a conversion that
// succeeded.
std::string DescribeWholeFigures(const RouteStats& stats,
                                 const std::map<std::string, std::size_t>& skipped);
