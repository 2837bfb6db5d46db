// Places the entities of a drawing in the world: each stitchable entity (blocks expanded,
// object coordinates and block transforms applied) becomes one shape, a sequence of curves
// that join end to end. Straight shapes go straight to points; curved ones wait for the
// chordal tolerance, which depends on the size of the whole drawing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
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

// Curved shapes one after another in compact records. A circular arc (ARC, CIRCLE) keeps
// its centre, radius, angles and a transform shared with its neighbours, and is made into
// its elliptic arc again, bit for bit the same, when it is visited; any other curve is kept
// whole. A million arcs then take some 60 MB instead of the 190 MB of a vector of curves for
// each, and draining the store lets go of the records block by block while their points are
// made.
class CurveStore {
public:
    // The arc centre + radius (cos t, sin t), t from start to end (radians), placed in the
    // world by toworld: the next curve of the shape being built.
    void AddCircular(const Point& centre, double radius, double start, double end,
                     const Affine& toworld);
    // Any curve, in world coordinates: the next curve of the shape being built.
    void Add(Curve curve);
    // The curves added since the last shape ended become a shape of kind (none: no shape).
    void EndShape(PieceKind kind);

    std::size_t size() const { return shapes_; }
    bool empty() const { return shapes_ == 0; }

    // visit(kind, curves) for each shape in order; false as soon as a visit returns false.
    template <typename Visit>
    bool ForEach(Visit visit) const {
        std::vector<Curve> curves;
        for (const Record& record : records_) {
            curves.push_back(CurveOf(record));
            if (!record.last) continue;
            if (!visit(record.kind, curves)) return false;
            curves.clear();
        }
        return true;
    }
    // The same, letting go of each shape's records once it was visited; the store is empty
    // afterwards whatever the visits return. freed(bytes) hears of the memory let go.
    template <typename Visit, typename Freed>
    bool Drain(Visit visit, Freed freed) {
        std::vector<Curve> curves;
        bool going = true;
        while (going && !records_.empty()) {
            const Record record = records_.front();
            curves.push_back(CurveOf(record));
            if (!record.circular) others_[record.index] = Curve();
            records_.pop_front();
            freed(sizeof(Record));
            if (!record.last) continue;
            going = visit(record.kind, curves);
            curves.clear();
        }
        *this = CurveStore();
        return going;
    }
    // Every shape with its curves (a copy, to look at).
    std::vector<Shape> Shapes() const;

private:
    struct Record {
        Point centre;  // a circular arc's; the other fields too
        double radius = 0.0;
        double start = 0.0;
        double end = 0.0;
        std::uint32_t index = 0;  // circular: into transforms_; otherwise into others_
        bool circular = false;
        bool last = false;                    // the last curve of its shape
        PieceKind kind = PieceKind::kStitch;  // of its shape, on the last record
    };
    Curve CurveOf(const Record& record) const;

    std::deque<Record> records_;
    std::vector<Affine> transforms_;  // a new one only where it differs from the last
    std::vector<Curve> others_;
    std::size_t shapes_ = 0;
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
    CurveStore& curved() { return curved_; }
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
    void PlaceCircular(const Entity& entity, double start, double end, const Affine& toworld,
                       PieceKind kind);
    void Skip(const std::string& what) { ++skipped_[what]; }
    void Extend(const Point& p);

    const DrawingContext& context_;
    ShapeLimits limits_;
    PieceTable straight_;
    CurveStore curved_;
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
