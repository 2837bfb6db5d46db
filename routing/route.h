// Routing of the whole-drawing mode: turns the pieces of a drawing (polylines with exact
// shared ends) into one stitching path. Pieces whose ends meet join into chains and
// networks; each network is walked as one run where it can be (an Euler path, stitching back
// along already stitched edges instead of jumping), and the runs are ordered so that the
// jumps between them are few and short. The path starts at the run nearest the lower left
// corner of the drawing.
#pragma once

#include <cstddef>
#include <vector>

#include "base/point.h"
#include "routing/piece_table.h"

// One piece of the drawing: at least two points in final drawing coordinates (z = 0). Pieces
// that touch share their end points exactly (or within RouteOptions::jointolerance).
// kDot / kDash: a LINE or ARC whose own line type starts with DOT or DASH. It is written into
// the path as its start, kDotMarker / kDashMarker, its end, as the default mode does, and it
// is never stitched twice.
struct RoutePiece {
    std::vector<Point> points;
    PieceKind kind = PieceKind::kStitch;
};

struct RouteOptions {
    // Ends closer than this are one node (0: only exactly equal ends meet).
    double jointolerance = 0;
    // Walk each network in one run, stitching back along stitched edges where needed; when
    // off, every chain is its own run.
    bool retrace = true;
    // Improve the nearest-neighbour order of the runs (2-opt, Or-opt, loop entry points).
    bool improve = true;
    // Share of the usual amount of work for pairing the odd nodes of the retrace and for
    // improving the order (1: the usual; 0: none, the nearest-neighbour order and no pairing).
    // The work is counted, never timed: the route depends on the pieces and options alone.
    double effort = 1.0;
    // The pieces hold no point equal to the one before it (the whole-drawing conversion has
    // taken such steps out): the routing does not look for them again.
    bool distinct = false;
    // Every coordinate of the pieces is a finite number (the whole-drawing conversion found
    // so while it placed them): the routing does not look again.
    bool finite = false;
};

struct RouteStats {
    std::size_t pieces = 0;     // pieces given (zero-length ones included)
    std::size_t networks = 0;   // groups of pieces that touch
    std::size_t runs = 0;       // continuous stretches of the path
    std::size_t jumps = 0;      // runs - 1, or 0
    double stitchedlength = 0;  // length of the path without the jumps (retraced included)
    double retracedlength = 0;  // length stitched a second time
    double jumplength = 0;      // straight length of all jumps
};

struct Route {
    // Runs separated by kDashMarker: end of one run, marker, start of the next.
    std::vector<Point> path;
    RouteStats stats;
};

// The pieces are taken by value and let go of as soon as the routing has its own tables of
// them. Only x and y of the points count.
Route RoutePieceTable(PieceTable pieces, const RouteOptions& options);
// The same for pieces each with its own points.
Route RoutePieces(const std::vector<RoutePiece>& pieces, const RouteOptions& options);

// The pieces in one table, in the same order.
PieceTable TableOf(const std::vector<RoutePiece>& pieces);
