// Places the entities of a drawing in the world: each stitchable entity (blocks expanded,
// object coordinates and block transforms applied) becomes one shape, a sequence of curves
// that join end to end. Straight shapes go straight to points; curved ones wait for the
// chordal tolerance, which depends on the size of the whole drawing.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "curves/curve.h"
#include "drawing/drawing.h"
#include "drawing/group_reader.h"
#include "routing/route.h"

struct ShapeLimits {
    int maxdepth = 32;                     // blocks inside blocks
    std::size_t maxplacements = 20000000;  // entities placed, counting every block copy
};

// One entity's curves in world coordinates, joined end to end.
struct Shape {
    std::vector<Curve> curves;
    PieceKind kind = PieceKind::kStitch;
};

class ShapeCollector {
public:
    ShapeCollector(const DrawingContext& context, const ShapeLimits& limits)
        : context_(context), limits_(limits) {}

    // Places one model-space entity (and, for a block reference, everything in the block).
    // False with error set on a block cycle, too deep nesting or too many placements.
    bool Add(const Entity& entity, DrawingError& error);

    // Straight shapes, already as pieces in the plane (a LINE, a polyline without bulges).
    PieceTable& pieces() { return straight_; }
    // The same, each piece with points of its own (a copy, to look at; z = 0).
    std::vector<RoutePiece> straight() const;
    // Shapes with curves, waiting for flattening.
    std::vector<Shape>& curved() { return curved_; }
    // Entities left out, by type name ("TEXT", "HATCH", ...).
    const std::map<std::string, std::size_t>& skipped() const { return skipped_; }
    // Stitchable entities placed (block copies counted one by one).
    std::size_t placed() const { return placed_; }
    // Entities left out for their hidden layer (block copies counted one by one).
    std::size_t hidden() const { return hidden_; }
    // A box around every placed shape (for curves, around their control polygons).
    const Point& low() const { return low_; }
    const Point& high() const { return high_; }

private:
    bool Place(const Entity& entity, const Affine& toworld, int depth, DrawingError& error);
    bool PlaceInsert(const Entity& insert, const Affine& toworld, int depth, DrawingError& error);
    void PlacePolyline(const Entity& entity, const Affine& toworld, PieceKind kind);
    void PlaceCurve(Curve curve, PieceKind kind);
    void Skip(const std::string& what) { ++skipped_[what]; }
    void Extend(const Point& p);

    const DrawingContext& context_;
    ShapeLimits limits_;
    PieceTable straight_;
    std::vector<Shape> curved_;
    std::map<std::string, std::size_t> skipped_;
    std::vector<const Block*> open_;  // blocks being expanded, outermost first
    std::size_t placed_ = 0;
    std::size_t hidden_ = 0;
    std::size_t placements_ = 0;
    Point low_{1e300, 1e300, 1e300};
    Point high_{-1e300, -1e300, -1e300};
};

// The kind of piece an entity becomes: LINE and ARC entities whose own line type begins with
// DOT or DASH are tie-off and jump markers; everything else is stitched.
PieceKind PieceKindOf(const Entity& entity);
