#include "whole/whole_conversion.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "base/c_locale.h"
#include "base/free_memory.h"
#include "curves/flatten.h"
#include "drawing/drawing_reader.h"
#include "dxf/placement.h"

int FailWhole(WholeResult& result, FailureCode code, const std::string& message, long line) {
    result.failure = MakeFailure(code, message);
    result.failure.line = line;
    result.path.clear();
    return -1;
}

int FailWholeSystem(WholeResult& result, FailureCode code, const std::string& what, int error) {
    result = WholeResult();
    FailWhole(result, code, what + ": " + std::strerror(error));
    result.failure.syserror = error;
    return -1;
}

bool FlattenShape(const std::vector<Curve>& curves, PieceKind kind, double tolerance,
                  std::size_t& budget, PieceTable& pieces) {
    std::vector<Point> points;
    Point last;  // the piece's last point so far, z included
    for (const Curve& curve : curves) {
        points.clear();
        if (!Flatten(curve, tolerance, budget, points)) return false;
        // Consecutive curves share their end points exactly: the joint is kept once.
        std::size_t first = 0;
        if (pieces.Open() > 0 && !points.empty() && last.x == points[0].x &&
            last.y == points[0].y && last.z == points[0].z) {
            first = 1;
        }
        for (std::size_t i = first; i < points.size(); ++i) pieces.Add({points[i].x, points[i].y});
        if (!points.empty()) last = points.back();
        budget -= std::min(budget, points.size() - first);
    }
    pieces.EndPiece(kind);
    return true;
}

double WholeTolerance(const WholeShapes& shapes, const WholeOptions& options) {
    // The tolerance follows the size of the drawing; the box around the control polygons is
    // close enough to it for that.
    const double size = (shapes.high.x - shapes.low.x) + (shapes.high.y - shapes.low.y);
    double tolerance = options.tolerance;
    if (!(tolerance > 0.0)) tolerance = size > 0.0 ? size * options.relativetolerance : 1e-9;
    return tolerance;
}

std::string TooManyPoints(const WholeOptions& options) {
    return "the drawing needs more than " + std::to_string(options.maxpoints) +
           " points (lower the precision with a larger tolerance)";
}

namespace {

// How many points flattening the shapes adds at most (a joint between two curves counts
// twice); false when they would pass the budget.
bool CountShapePoints(const std::vector<Shape>& shapes, const CurveStore& stored, double tolerance,
                      std::size_t budget, std::size_t& count) {
    std::vector<Point> points;
    count = 0;
    auto add = [&](PieceKind, const std::vector<Curve>& curves) {
        for (const Curve& curve : curves) {
            points.clear();
            if (!Flatten(curve, tolerance, budget, points)) return false;
            count += points.size();
            budget -= std::min(budget, points.size());
        }
        return true;
    };
    for (const Shape& shape : shapes) {
        if (!add(shape.kind, shape.curves)) return false;
    }
    return stored.ForEach(add);
}

// Flattens each curved shape into one piece, those of shapes before those of stored; false
// when the points would pass the cap.
bool FlattenShapes(std::vector<Shape>& shapes, CurveStore& stored, double tolerance,
                   std::size_t& budget, PieceTable& pieces) {
    // Counted first, the points go into one allocation of their size: grown by doubling,
    // the table would hold the old and the new array at once, with the shapes still there.
    std::size_t most = 0;
    if (CountShapePoints(shapes, stored, tolerance, budget, most)) {
        pieces.Reserve(pieces.size() + shapes.size() + stored.size(),
                       pieces.points().size() + most);
    }
    FreedMemory freed;
    for (Shape& shape : shapes) {
        if (!FlattenShape(shape.curves, shape.kind, tolerance, budget, pieces)) return false;
        const std::size_t bytes = shape.curves.capacity() * sizeof(Curve);
        shape.curves = std::vector<Curve>();
        freed.Freed(bytes);
    }
    shapes = std::vector<Shape>();
    return stored.Drain(
        [&](PieceKind kind, const std::vector<Curve>& curves) {
            return FlattenShape(curves, kind, tolerance, budget, pieces);
        },
        [&freed](std::size_t bytes) { freed.Freed(bytes); });
}

// The box around every point: the choices of Extent::Add (a point that is not a number
// passed over).
Extent BoxOf(const PieceTable& pieces) {
    Extent box;
    PlanePoint low{box.minx, box.miny}, high{box.maxx, box.maxy};
    const PlanePoints& points = pieces.points();
    WidenBox(points.data(), points.data() + points.size(), low, high);
    box.minx = low.x, box.miny = low.y, box.maxx = high.x, box.maxy = high.y;
    return box;
}

// Moves each point p to (p - low) * factor + shift (without factor when not scaled), x and y
// side by side through the same operations, each rounded as on its own; tells whether every
// coordinate moved is a finite number, found in the same walk (a sum of each times 0, NaN
// once one was a NaN or an infinity).
bool MovePoints(PlanePoints& points, const PlanePoint& low, bool scaled, double factor,
                const PlanePoint& shift) {
    const XYPair lo = PairOf(low), by = {factor, factor}, to = PairOf(shift);
    XYPair nonfinite = {0.0, 0.0};
    auto move = [&](auto place) {
        for (PlanePoint& p : points) {
            const XYPair xy = place(PairOf(p));
            nonfinite = nonfinite + xy * 0.0;
            p = {xy[0], xy[1]};
        }
    };
    if (scaled) {
        move([&](XYPair xy) { return (xy - lo) * by + to; });
    } else {
        move([&](XYPair xy) { return (xy - lo) + to; });
    }
    return nonfinite[0] == 0.0 && nonfinite[1] == 0.0;
}

// "nothing to stitch: " and what the drawing holds instead.
std::string NothingToStitch(const WholeResult& result, const std::string& first) {
    std::string held = first;
    auto add = [&held](const std::string& part) {
        if (part.empty()) return;
        if (!held.empty()) held += ", ";
        held += part;
    };
    add(DescribeSkipped(result.skipped));
    if (result.hidden > 0) add(std::to_string(result.hidden) + " on hidden layers");
    if (result.paperspace > 0) add(std::to_string(result.paperspace) + " in paper space");
    return "nothing to stitch: " + (held.empty() ? std::string("the drawing is empty") : held);
}

}  // namespace

std::string DescribeSkipped(const std::map<std::string, std::size_t>& skipped) {
    std::vector<std::pair<std::string, std::size_t>> counts(skipped.begin(), skipped.end());
    std::stable_sort(counts.begin(), counts.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    std::string text;
    for (const auto& [name, count] : counts) {
        if (!text.empty()) text += ", ";
        text += std::to_string(count) + " " + name;
    }
    return text;
}

int ConvertWholeDrawing(std::FILE* file, const WholeOptions& options, WholeResult& result) {
    result = WholeResult();
    DrawingContext context;
    ShapeCollector collector(context, options.shapes);
    DrawingError error;
    const int read = ReadDrawing(
        file, options.limits, context,
        [&collector](Entity& entity, DrawingError& failure) {
            return collector.Add(entity, failure);
        },
        error);
    result.skipped = collector.skipped();
    result.entities = collector.placed();
    result.hidden = collector.hidden();
    result.paperspace = context.paperspace;
    result.cutshort = !context.eofline;
    if (read != 0) return FailWhole(result, FailureCode::kEntity, error.message, error.line);

    WholeShapes shapes;
    shapes.pieces = std::move(collector.pieces());
    shapes.stored = std::move(collector.curved());
    shapes.low = collector.low();
    shapes.high = collector.high();
    return ConvertWholeShapes(shapes, options, result);
}

int ConvertWholeShapes(WholeShapes& shapes, const WholeOptions& options, WholeResult& result) {
    PieceTable pieces = std::move(shapes.pieces);
    std::vector<Shape>& curved = shapes.curved;
    if (pieces.empty() && curved.empty() && shapes.stored.empty())
        return FailWhole(result, FailureCode::kNoPath, NothingToStitch(result, ""));

    const double tolerance = WholeTolerance(shapes, options);
    if (!std::isfinite(tolerance))
        return FailWhole(result, FailureCode::kNotFinite,
                         "the drawing's coordinates are out of range");
    result.tolerance = tolerance;

    std::size_t budget = options.maxpoints;
    budget -= std::min(budget, pieces.points().size());
    if (budget == 0 || !FlattenShapes(curved, shapes.stored, tolerance, budget, pieces)) {
        return FailWhole(result, FailureCode::kEntity, TooManyPoints(options));
    }

    // Size and position by the default conversion's rules, applied to the whole drawing
    // before routing, so that no drawing point can pass for a marker. The drawing's own box
    // decides the size, and its lower left corner moves to the origin before scaling: a small
    // drawing far from the origin keeps its digits instead of losing them to the scale.
    const Extent box = BoxOf(pieces);
    if (!std::isfinite(box.maxx - box.minx) || !std::isfinite(box.maxy - box.miny))
        return FailWhole(result, FailureCode::kNotFinite,
                         "the drawing's coordinates are out of range");
    double factor = 1.0;
    const bool scaled = SizeRuleFactor(box, factor);
    if (scaled && !std::isfinite(factor))
        return FailWhole(result, FailureCode::kNotFinite, "the drawing is too small to be scaled");
    // Each coordinate moves by a map that never reverses an order (a subtraction, then a
    // positive factor, each rounded), so the moved box is the box's own corners moved: the
    // points are moved once, to their final place.
    auto scale = [&](double v, double low) { return scaled ? (v - low) * factor : v - low; };
    Extent placed;
    placed.minx = scale(box.minx, box.minx), placed.maxx = scale(box.maxx, box.minx);
    placed.miny = scale(box.miny, box.miny), placed.maxy = scale(box.maxy, box.miny);
    double dx = 0, dy = 0;
    CentringShift(placed, dx, dy);
    const bool finite = MovePoints(pieces.points(), {box.minx, box.miny}, scaled, factor, {dx, dy});
    // Steps that vanished in the placement (or were never there) are not stitches.
    pieces.Rewrite([](PieceKind, PlanePoint* first, PlanePoint* last) {
        last = std::unique(first, last, SamePlace);
        return last - first < 2 ? first : last;
    });
    if (pieces.empty())
        return FailWhole(result, FailureCode::kNoPath,
                         NothingToStitch(result, "every curve has zero length"));
    result.scale = scaled ? factor : 1.0;

    RouteOptions route;
    const double placedsize = (placed.maxx - placed.minx) + (placed.maxy - placed.miny);
    route.jointolerance = placedsize * options.relativejoin;
    route.retrace = options.retrace;
    route.effort = options.effort;
    route.distinct = true;  // the steps of no length went above
    route.finite = finite;
    Route routed = RoutePieceTable(std::move(pieces), route);
    result.path = std::move(routed.path);
    result.stats = routed.stats;
    if (result.path.size() < 2)
        return FailWhole(result, FailureCode::kNoPath, "nothing to stitch: the route is empty");
    return 0;
}

int ConvertWholeFile(const std::string& path, const WholeOptions& options, WholeResult& result) {
    return ConvertWholeFileWith(ConvertWholeDrawing, path, options, result);
}

int ConvertWholeFileWith(WholeStreamReader read, const std::string& path,
                         const WholeOptions& options, WholeResult& result) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        const int error = errno;
        return FailWholeSystem(result, FailureCode::kCannotOpen, "cannot open the drawing", error);
    }
    const int status = read(file, options, result);
    std::fclose(file);
    return status;
}

int ConvertWholeMemory(const void* data, std::size_t size, const WholeOptions& options,
                       WholeResult& result) {
    std::FILE* file = OpenMemoryStream(data, size);
    if (!file) {
        result = WholeResult();
        return FailWhole(result, FailureCode::kCannotOpen, "cannot read the drawing from memory");
    }
    const int status = ConvertWholeDrawing(file, options, result);
    std::fclose(file);
    return status;
}

std::string DescribeWholeResult(const WholeResult& result) {
    if (!result.ok()) return std::string();
    return DescribeWholeFigures(result.stats, result.skipped);
}

std::string DescribeWholeFigures(const RouteStats& stats,
                                 const std::map<std::string, std::size_t>& skipped) {
    const std::size_t runs = stats.runs, jumps = stats.jumps;
    std::string text =
        FormatC("whole drawing: %zu %s, %zu %s, stitched %.2f, jumps %.2f, retraced %.2f", runs,
                runs == 1 ? "run" : "runs", jumps, jumps == 1 ? "jump" : "jumps",
                stats.stitchedlength, stats.jumplength, stats.retracedlength);
    const std::string leftout = DescribeSkipped(skipped);
    if (!leftout.empty()) text += "; left out: " + leftout;
    return text;
}
