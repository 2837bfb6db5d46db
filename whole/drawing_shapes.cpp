/*
 * Turns each visible entity into world-placed geometry: Add drops entities on hidden layers, Place
 * picks the handling by entity kind, and INSERT recurses through PlaceInsert into the block's
 * entities with each copy's transform composed onto the caller's. Lines and polylines without
 * bulges become points in the PieceTable straight_, while arcs, circles, ellipses, splines and
 * bulged polylines go into the CurveStore as records. A record's last flag closes its shape.
 * Circular arcs are stored as centre, radius and angles and rebuilt through PlacedCircular both
 * for the bounding box and whenever the store is visited. Every placement widens the low_/high_
 * box.
 */
#include "whole/drawing_shapes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/line_kind.h"
#include "curves/nurbs.h"

namespace {

// ARC angles and INSERT rotation come in degrees; 90 * kDegree gives pi/2.
constexpr double kDegree = M_PI / 180.0;

// The circular arc centre + r (cos t, sin t), t from start to end, placed by toworld.
Curve PlacedCircular(const Point& centre, double r, double start, double end,
                     const Affine& toworld) {
    // Equal axes {r,0,0} and {0,r,0} make the elliptic arc a circle in the object plane;
    // PlaceCircular and CurveOf both build through here, so the bounds and the curve visited later
    // come from the same computation.
    return Transformed(MakeEllipticArc(centre, {r, 0, 0}, {0, r, 0}, start, end), toworld);
}

}  // namespace

void CurveStore::AddCircular(const Point& centre, double radius, double start, double end,
                             const Affine& toworld) {
    // Block copies each bring a transform of their own; the entities of model space share one.
    if (transforms_.empty() || std::memcmp(&transforms_.back(), &toworld, sizeof(Affine)) != 0)
        transforms_.push_back(toworld);
    Record record;
    record.centre = centre;
    record.radius = radius;
    record.start = start;
    record.end = end;
    // The transform just pushed or reused is always the last one, so the record points at it.
    record.index = static_cast<std::uint32_t>(transforms_.size() - 1);
    record.circular = true;
    records_.push_back(record);
}

void CurveStore::Add(Curve curve) {
    Record record;
    // Taken before the push, so the index is where the curve lands in others_.
    record.index = static_cast<std::uint32_t>(others_.size());
    others_.push_back(std::move(curve));
    records_.push_back(record);
}

void CurveStore::EndShape(PieceKind kind) {
    // With no curve added since the last shape ended, nothing happens and no empty shape is
    // counted.
    if (records_.empty() || records_.back().last) return;
    records_.back().last = true;
    records_.back().kind = kind;
    ++shapes_;
}

Curve CurveStore::CurveOf(const Record& record) const {
    if (!record.circular) return others_[record.index];
    return PlacedCircular(record.centre, record.radius, record.start, record.end,
                          transforms_[record.index]);
}

std::vector<Shape> CurveStore::Shapes() const {
    std::vector<Shape> shapes;
    // The visit always returns true, so every shape is copied out.
    ForEach([&shapes](PieceKind kind, const std::vector<Curve>& curves) {
        shapes.push_back({curves, kind});
        return true;
    });
    return shapes;
}

std::vector<RoutePiece> ShapeCollector::straight() const {
    std::vector<RoutePiece> pieces(straight_.size());
    for (std::size_t k = 0; k < straight_.size(); ++k) {
        pieces[k].kind = straight_.Kind(k);
        for (std::size_t i = straight_.Begin(k); i < straight_.End(k); ++i)
            pieces[k].points.push_back({straight_.points()[i].x, straight_.points()[i].y, 0.0});
    }
    return pieces;
}

PieceKind PieceKindOf(const Entity& entity) {
    // Only LINE and ARC consult their line type; every other kind is stitched.
    if (entity.kind != EntityKind::kLine && entity.kind != EntityKind::kArc) {
        return PieceKind::kStitch;
    }
    return PieceKindOfLineType(entity.linetype);
}

void ShapeCollector::Extend(const Point& p) {
    low_ = {std::min(low_.x, p.x), std::min(low_.y, p.y), std::min(low_.z, p.z)};
    high_ = {std::max(high_.x, p.x), std::max(high_.y, p.y), std::max(high_.z, p.z)};
}

bool ShapeCollector::Add(const Entity& entity, DrawingError& error) {
    // Hidden entities inside blocks are counted in PlaceInsert, once per copy.
    if (context_.LayerHidden(entity.layer)) {
        ++hidden_;
        return true;
    }
    return Place(entity, Affine(), 0, error);
}

bool ShapeCollector::Place(const Entity& e, const Affine& toworld, int depth, DrawingError& error) {
    // Counted before anything else, so skipped entities and the INSERT itself count too: one
    // INSERT of a 3-entity block in a 2 by 2 array makes 1 + 12 = 13 placements.
    if (++placements_ > limits_.maxplacements) {
        error.message = "the drawing places more than " + std::to_string(limits_.maxplacements) +
                        " entities (counting every copy of a block)";
        error.line = e.line;
        return false;
    }
    const PieceKind kind = PieceKindOf(e);
    // Where the entity's object coordinates lie in the world: worked out only for the kinds
    // given in them (a line, the most common entity, is given in world coordinates).
    const auto ocs = [&] { return toworld.After(Affine::ObjectToWorld(e.extrusion)); };
    switch (e.kind) {
        case EntityKind::kLine: {
            // A line is given in world coordinates; its extrusion only gives it thickness.
            const Point a = toworld.Apply(e.p0), b = toworld.Apply(e.p1);
            ++placed_;
            Extend(a);
            Extend(b);
            straight_.Add({a.x, a.y});
            straight_.Add({b.x, b.y});
            straight_.EndPiece(kind);
            return true;
        }
        case EntityKind::kArc:
        case EntityKind::kCircle: {
            // A negative radius draws centre + r (cos t, sin t) all the same.
            if (!(e.radius != 0.0)) {
                Skip("empty " + e.type);
                return true;
            }
            // A CIRCLE runs the full turn 0 to 2pi; an ARC from 90 to 180 degrees becomes pi/2 to
            // pi.
            const double start = e.kind == EntityKind::kArc ? e.start * kDegree : 0.0;
            const double end = e.kind == EntityKind::kArc ? e.end * kDegree : 2.0 * M_PI;
            PlaceCircular(e, start, end, ocs(), kind);
            return true;
        }
        case EntityKind::kEllipse: {
            // Centre and major axis are world coordinates; the minor axis turns from the major
            // one about the extrusion direction.
            const Point major = e.p1;
            Point normal = e.extrusion;
            const double n = Length(normal);
            normal = n > 0.0 ? Scale(normal, 1.0 / n) : Point{0, 0, 1};
            const Point minor = Scale(Cross(normal, major), e.ratio);
            // The negated comparison skips a zero-length major axis and also a NaN length.
            if (!(Length(major) > 0.0)) {
                Skip("empty ELLIPSE");
                return true;
            }
            PlaceCurve(Transformed(MakeEllipticArc(e.p0, major, minor, e.start, e.end), toworld),
                       kind);
            return true;
        }
        case EntityKind::kLwPolyline:
        case EntityKind::kPolyline:
            // Mesh flags are checked only on POLYLINE; an LWPOLYLINE is always placed.
            if (e.kind == EntityKind::kPolyline &&
                (e.flags & (kPolygonMesh | kPolyfaceMesh)) != 0) {
                Skip("POLYLINE mesh");
                return true;
            }
            PlacePolyline(
                e,
                e.kind == EntityKind::kPolyline && (e.flags & kPolyline3d) != 0 ? toworld : ocs(),
                kind);
            return true;
        case EntityKind::kSpline: {
            NurbsCurve curve;
            // Control points are used when present; otherwise the curve is interpolated through
            // the fit points with their end tangents and closure.
            if (!e.controlpoints.empty()) {
                curve.degree = e.degree;
                curve.controlpoints = e.controlpoints;
                curve.knots = e.knots;
                curve.weights = e.weights;
            } else {
                FitEnds ends;
                ends.hasstart = e.hasstarttangent;
                ends.hasend = e.hasendtangent;
                ends.start = e.starttangent;
                ends.end = e.endtangent;
                ends.closed = (e.flags & kSplineClosed) != 0;
                curve = InterpolateFitPoints(e.fitpoints, ends);
            }
            std::string why;
            // A spline that cannot be normalised is counted as skipped rather than failing the
            // drawing.
            if (!NormaliseNurbs(curve, why)) {
                Skip("unreadable SPLINE");
                return true;
            }
            PlaceCurve(Transformed(curve, toworld), kind);
            return true;
        }
        case EntityKind::kInsert:
            // A false from the block's expansion stops the whole placement.
            return PlaceInsert(e, toworld, depth, error);
        case EntityKind::kOther:
            Skip(e.type);
            return true;
    }
    return true;
}

bool ShapeCollector::PlaceInsert(const Entity& insert, const Affine& toworld, int depth,
                                 DrawingError& error) {
    const Block* block = context_.FindBlock(insert.block);
    if (!block) {
        Skip("INSERT of a missing block");
        return true;
    }
    // open_ holds the blocks being expanded, so meeting one again is a cycle; the message also
    // names the innermost open block when the cycle runs through another.
    if (std::find(open_.begin(), open_.end(), block) != open_.end()) {
        error.message = "block \"" + block->name + "\" contains itself";
        if (open_.back() != block) error.message += " (through \"" + open_.back()->name + "\")";
        error.line = insert.line;
        return false;
    }
    // A model-space entity is at depth 0 and each block level adds one, so an INSERT met at
    // maxdepth fails.
    if (depth >= limits_.maxdepth) {
        error.message = "blocks nested more than " + std::to_string(limits_.maxdepth) +
                        " levels deep (block \"" + block->name + "\")";
        error.line = insert.line;
        return false;
    }
    const Affine ocs = toworld.After(Affine::ObjectToWorld(insert.extrusion));
    const Affine rotation = Affine::RotationZ(insert.rotation * kDegree);
    // Block points are moved so the block's base sits at the origin, then scaled, then rotated.
    const Affine shape =
        rotation.After(Affine::Scaling(insert.scale.x, insert.scale.y, insert.scale.z))
            .After(Affine::Translation(-block->base.x, -block->base.y, -block->base.z));
    // Zero or negative row and column counts place a single copy.
    const long columns = std::max(1L, insert.columns);
    const long rows = std::max(1L, insert.rows);
    // Pushed before the copies and popped on each way out, so open_ stays balanced even after an
    // error.
    open_.push_back(block);
    for (long row = 0; row < rows; ++row) {
        for (long column = 0; column < columns; ++column) {
            // Grid cells step along the rotated, unscaled axes of the reference.
            const Point step =
                rotation.ApplyLinear({static_cast<double>(column) * insert.columnspacing,
                                      static_cast<double>(row) * insert.rowspacing, 0.0});
            const Affine cell =
                ocs.After(Affine::Translation(insert.p0.x + step.x, insert.p0.y + step.y,
                                              insert.p0.z + step.z))
                    .After(shape);
            for (const Entity& entity : block->entities) {
                if (context_.LayerHidden(entity.layer)) {
                    ++hidden_;
                    continue;
                }
                if (!Place(entity, cell, depth + 1, error)) {
                    open_.pop_back();
                    return false;
                }
            }
        }
    }
    open_.pop_back();
    return true;
}

void ShapeCollector::PlacePolyline(const Entity& e, const Affine& toworld, PieceKind kind) {
    // Every polyline but a 3D one is flat, and its vertices take the entity's elevation as z.
    const bool flat = !(e.kind == EntityKind::kPolyline && (e.flags & kPolyline3d) != 0);
    const std::size_t count = e.vertices.size();
    if (count == 0) {
        Skip("empty " + e.type);
        return;
    }
    auto position = [&](std::size_t i) {
        Point p = e.vertices[i].position;
        if (flat) p.z = e.elevation;
        return p;
    };
    // A closed polyline of one vertex counts as open; four closed vertices give four edges,
    // visiting points 0,1,2,3,0.
    const bool closed = (e.flags & kPolylineClosed) != 0 && count > 1;
    const std::size_t edges = closed ? count : count - 1;
    bool bulges = false;
    // Bulges count only in flat polylines and only on vertices that start an edge, so the last
    // bulge of an open polyline is ignored.
    for (std::size_t i = 0; flat && i < edges; ++i) bulges = bulges || e.vertices[i].bulge != 0.0;
    ++placed_;
    if (!bulges) {
        // A point that repeats the one before exactly (z too) is left out.
        Point last;
        for (std::size_t i = 0; i <= edges; ++i) {
            const Point p = toworld.Apply(position(i % count));
            // Repeats are judged after the transform, and last is read only from the second point
            // on.
            if (i == 0 || p.x != last.x || p.y != last.y || p.z != last.z)
                straight_.Add({p.x, p.y});
            last = p;
            Extend(p);
        }
        straight_.EndPiece(kind);
        return;
    }
    for (std::size_t i = 0; i < edges; ++i) {
        const Point a = position(i), b = position((i + 1) % count);
        EllipticArc arc;
        // When MakeBulgeArc gives no arc, the edge becomes a straight line curve between the
        // transformed ends.
        Curve curve = MakeBulgeArc(a, b, e.vertices[i].bulge, arc)
                          ? Transformed(arc, toworld)
                          : Curve(LineCurve{toworld.Apply(a), toworld.Apply(b)});
        ExtendBounds(curve, low_, high_);
        curved_.Add(std::move(curve));
    }
    // All edges of the polyline form one shape of the entity's kind.
    curved_.EndShape(kind);
}

void ShapeCollector::PlaceCurve(Curve curve, PieceKind kind) {
    ++placed_;
    ExtendBounds(curve, low_, high_);
    curved_.Add(std::move(curve));
    curved_.EndShape(kind);
}

void ShapeCollector::PlaceCircular(const Entity& e, double start, double end, const Affine& toworld,
                                   PieceKind kind) {
    ++placed_;
    // The bounds come from the same arc CurveOf will later rebuild from the record.
    ExtendBounds(PlacedCircular(e.p0, e.radius, start, end, toworld), low_, high_);
    curved_.AddCircular(e.p0, e.radius, start, end, toworld);
    curved_.EndShape(kind);
}
