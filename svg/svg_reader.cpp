#include "svg/svg_reader.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/free_memory.h"
#include "base/portable_math.h"
#include "curves/flatten.h"
#include "curves/nurbs.h"
#include "svg/svg_clip.h"
#include "svg/svg_path.h"
#include "svg/svg_path_reader.h"
#include "svg/svg_style.h"

namespace {

constexpr char kSvgNamespace[] = "http://www.w3.org/2000/svg";
constexpr double kPi = M_PI;
constexpr char kEntity[] = "<!ENTITY";

// Numbers added at the back and taken from the front, a record of a few at a time, held in
// blocks of a fixed size: what it holds never moves (grown by doubling, the numbers of a large
// drawing would be held twice while they move, beside the document), and each block goes as
// soon as it is read. A record that does not fit in the rest of a block starts the next one;
// taken in the same sizes as they were added, the records are found where they were put.
class NumberQueue {
public:
    // Room for the n numbers of a record, to be filled by the caller.
    double* Append(std::size_t n) {
        if (kBlock - back_ < n) {
            blocks_.emplace_back(new double[kBlock]);
            back_ = 0;
        }
        double* const at = blocks_.back().get() + back_;
        back_ += n;
        return at;
    }
    // The next record of n numbers.
    const double* Take(std::size_t n) {
        if (kBlock - front_ < n) {
            blocks_[first_++].reset();
            front_ = 0;
        }
        const double* const at = blocks_[first_].get() + front_;
        front_ += n;
        return at;
    }

private:
    static constexpr std::size_t kBlock = 8192;  // 64 KiB
    std::vector<std::unique_ptr<double[]>> blocks_;
    std::size_t first_ = 0;      // the block the front is in
    std::size_t front_ = 0;      // the next number to take in blocks_[first_]
    std::size_t back_ = kBlock;  // the next place to fill in blocks_.back()
};

// Collects the subpaths of one element at a time: straight ones go to the piece table as
// points, ones with curves become shapes. Coordinates arrive in the element's user units and
// leave in the world through toworld. (Final, so that the path reader, instantiated on it,
// calls it directly and takes its lines and Bézier curves inline.)
class ShapeBuilder final : public PathSink {
public:
    explicit ShapeBuilder(WholeShapes& out) : out_(out) {}

    // What becomes of a subpath with curves: kept as a shape, or stored in the world as a
    // compact list of segments (out's box grows as the kept shapes would grow it) for
    // FlattenStored to flatten once the box, and with it the tolerance, is known.
    enum class Mode { kKeep, kStore };
    void Store() { mode_ = Mode::kStore; }
    // Whether any curved subpath was stored.
    bool stored() const { return !subpaths_stored_.empty(); }

    // Starts an element: its map to the world, and whether its outline is filled (a filled
    // subpath is closed whether or not its data closes it).
    // clip: what of the element shows (in the world), when its pieces are made here.
    void Begin(const Affine& toworld, bool filled, const ClipRegion& clip) {
        toworld_ = toworld;
        filled_ = filled;
        clip_ = &clip;
        subpaths_ = 0;
        open_ = false;
    }
    // Ends the element; the number of subpaths it drew.
    std::size_t End() {
        EndSubpath();
        return subpaths_;
    }

    void MoveTo(double x, double y) override {
        EndSubpath();
        start_ = current_ = {x, y, 0.0};
    }
    [[gnu::always_inline]] void LineTo(double x, double y) override {
        Open();
        const Point to{x, y, 0.0};
        if (storing_) {
            const Point w[2] = {worldcurrent_, World(to)};
            Extend(w, 2);
            Record(kLine, w[1]);
            worldcurrent_ = w[1];
        } else if (curves_.empty()) {
            points_.push_back(to);
        } else {
            curves_.push_back(LineCurve{current_, to});
        }
        current_ = to;
    }
    [[gnu::always_inline]] void CubicTo(double x1, double y1, double x2, double y2, double x,
                                        double y) override {
        if (mode_ == Mode::kStore) {
            const Point controls[3] = {{x1, y1, 0.0}, {x2, y2, 0.0}, {x, y, 0.0}};
            StoreBezier<3>(kCubic, controls);
            return;
        }
        AddCurve(BezierCurve{3, {current_, {x1, y1, 0.0}, {x2, y2, 0.0}, {x, y, 0.0}}},
                 {x, y, 0.0});
    }
    [[gnu::always_inline]] void QuadTo(double x1, double y1, double x, double y) override {
        if (mode_ == Mode::kStore) {
            const Point controls[2] = {{x1, y1, 0.0}, {x, y, 0.0}};
            StoreBezier<2>(kQuadratic, controls);
            return;
        }
        AddCurve(BezierCurve{2, {current_, {x1, y1, 0.0}, {x, y, 0.0}}}, {x, y, 0.0});
    }
    // The endpoint arc as an elliptic arc through its centre (conversion from endpoint to
    // centre parameterisation, with out-of-range radii scaled up until the ends fit).
    void ArcTo(double rx, double ry, double rotation, bool large, bool sweep, double x,
               double y) override {
        const Point from = current_, to{x, y, 0.0};
        if (from.x == to.x && from.y == to.y) return;  // an arc to its own start is left out
        if (rx == 0.0 || ry == 0.0) {
            LineTo(x, y);
            return;
        }
        rx = std::fabs(rx);
        ry = std::fabs(ry);
        // fmod leaves a rotation below a full turn as it is, and most arcs have none: its
        // cosine is 1 and its sine the signed zero itself.
        const double phi =
            (std::fabs(rotation) < 360.0 ? rotation : std::fmod(rotation, 360.0)) * kPi / 180.0;
        const bool upright = phi == 0.0;
        const double c = upright ? 1.0 : portable::Cos(phi);
        const double s = upright ? phi : portable::Sin(phi);
        const double hx = (from.x - to.x) * 0.5, hy = (from.y - to.y) * 0.5;
        const double x1 = c * hx + s * hy, y1 = -s * hx + c * hy;
        const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
        if (lambda > 1.0) {
            const double scale = std::sqrt(lambda);
            rx *= scale;
            ry *= scale;
        }
        const double rx2 = rx * rx, ry2 = ry * ry;
        const double num = rx2 * ry2 - rx2 * y1 * y1 - ry2 * x1 * x1;
        const double den = rx2 * y1 * y1 + ry2 * x1 * x1;
        double coef = den > 0.0 ? std::sqrt(std::max(0.0, num / den)) : 0.0;
        if (large == sweep) coef = -coef;
        const double cx1 = coef * rx * y1 / ry, cy1 = -coef * ry * x1 / rx;
        const Point centre{c * cx1 - s * cy1 + (from.x + to.x) * 0.5,
                           s * cx1 + c * cy1 + (from.y + to.y) * 0.5, 0.0};
        const double ux = (x1 - cx1) / rx, uy = (y1 - cy1) / ry;
        const double vx = (-x1 - cx1) / rx, vy = (-y1 - cy1) / ry;
        double delta = portable::Atan2(ux * vy - uy * vx, ux * vx + uy * vy);
        if (!sweep && delta > 0.0) delta -= 2.0 * kPi;
        if (sweep && delta < 0.0) delta += 2.0 * kPi;
        const Point major{rx * c, rx * s, 0.0};
        Point minor{-ry * s, ry * c, 0.0};
        // The curves run with a growing parameter: a decreasing sweep runs the mirrored
        // parameter over the mirrored minor axis instead.
        const bool mirrored = delta < 0.0;
        if (mirrored) {
            minor = Scale(minor, -1.0);
            delta = -delta;
        }
        if (!std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(delta)) {
            LineTo(x, y);
            return;
        }
        // The start parameter is the angle of (ux, uy), mirrored with the sweep. A stored arc
        // keeps the vector instead: most arcs of a drawing take a single chord, which needs
        // no parameter, and the arc tangent is then never worked out.
        if (mode_ == Mode::kStore) {
            StoreArc(centre, major, minor, mirrored ? kMirroredArcFrom : kArcFrom, ux, uy, delta,
                     to);
            return;
        }
        const double theta = mirrored ? -portable::Atan2(uy, ux) : portable::Atan2(uy, ux);
        const EllipticArc arc{centre, major, minor, theta, theta + delta, from, to};
        AddCurve(arc, to);
    }
    void Close() override {
        if (open_ && (current_.x != start_.x || current_.y != start_.y)) LineTo(start_.x, start_.y);
        const bool drawn = open_;
        open_ = false;
        Flush(drawn);
        current_ = start_;
    }

    // A whole ellipse about (cx, cy) with radii along the axes, as a closed subpath.
    void Ellipse(double cx, double cy, double rx, double ry) {
        EndSubpath();
        const Point centre{cx, cy, 0.0};
        EllipticArc arc = MakeEllipticArc(centre, {rx, 0.0, 0.0}, {0.0, ry, 0.0}, 0.0, 2.0 * kPi);
        start_ = current_ = arc.startpoint;
        AddCurve(arc, arc.endpoint);
        open_ = false;
        Flush(true);
    }

    // Flattens the stored subpaths, in the order they came, within tolerance into pieces:
    // each as the conversion of the kept shapes would flatten it, cut to its clip region.
    // False when the points would pass budget.
    bool FlattenStored(double tolerance, std::size_t budget, PieceTable& pieces) {
        std::vector<PlanePoint> world;  // one clipped subpath's points
        std::size_t op = 0;
        FreedMemory freed;
        for (const StoredSubpath& subpath : subpaths_stored_) {
            const bool clipped = subpath.clip != kNoClip;
            world.clear();
            // Without a clip the points go straight into the pieces.
            if (clipped) {
                if (!FlattenSubpath(subpath, op, tolerance, budget, [&world](const Point& p) {
                        world.push_back({p.x, p.y});
                    }))
                    return false;
                AddClipped(world, subpath.filled, clips_[subpath.clip], pieces);
            } else {
                if (!FlattenSubpath(subpath, op, tolerance, budget, [&pieces](const Point& p) {
                        pieces.Add({p.x, p.y});
                    }))
                    return false;
                pieces.EndPiece(PieceKind::kStitch);
            }
            // What is flattened goes, and its pages go back to the system every few
            // megabytes, so that the points grow where the numbers were.
            freed.Freed(subpath.numbers * sizeof(double));
        }
        return true;
    }

private:
    // The segments of a stored subpath, each with the numbers that follow it: a start (x y),
    // a line (x y), a quadratic (x1 y1 x y), a cubic (x1 y1 x2 y2 x y) and an arc (centre,
    // major axis, minor axis, two numbers for its parameters, its sweep, end point). An arc
    // gives its start and end parameter (its sweep unused); an arc from a vector gives the
    // vector (x y) whose angle is its start parameter, negated when mirrored, and its sweep.
    enum Op : unsigned char { kStart, kLine, kQuadratic, kCubic, kArc, kArcFrom, kMirroredArcFrom };
    static constexpr std::size_t kNoClip = static_cast<std::size_t>(-1);
    struct StoredSubpath {
        std::size_t end = 0;      // one past its last segment in ops_
        std::size_t numbers = 0;  // how many numbers its segments hold
        bool filled = false;
        std::size_t clip = kNoClip;  // its clip region in clips_
    };

    // The numbers each kind of segment holds.
    static constexpr std::size_t kNumbers[] = {2, 2, 4, 6, 11, 11, 11};

    // Flattens the stored subpath whose first segment is ops_[op], handing its points to
    // emit (a joint between two segments once) and moving op past it; false when the points
    // would pass budget, which counts down the points emitted.
    template <typename Emit>
    bool FlattenSubpath(const StoredSubpath& subpath, std::size_t& op, double tolerance,
                        std::size_t& budget, Emit&& emit) {
        const double* start = numbers_.Take(kNumbers[kStart]);
        Point last{start[0], start[1], 0.0};
        ++op;
        bool first = true;
        // The curve being flattened: each segment overwrites what it has (z stays 0).
        Point controls[4];
        EllipticArc arc;
        std::size_t count = 0;  // points emitted
        auto counted = [&emit, &count](const Point& p) {
            ++count;
            emit(p);
        };
        for (; op < subpath.end; ++op) {
            const Op kind = static_cast<Op>(ops_[op]);
            const double* v = numbers_.Take(kNumbers[kind]);
            if (kind == kLine) {
                // A line is its two ends.
                if (budget < 2) return false;
                const Point to{v[0], v[1], 0.0};
                if (first) emit(last);
                emit(to);
                budget -= std::min<std::size_t>(budget, first ? 2 : 1);
                last = to;
                first = false;
                continue;
            }
            count = 0;
            bool fits = true;
            if (kind >= kArc) {
                arc.centre = {v[0], v[1], 0.0};
                arc.major = {v[2], v[3], 0.0};
                arc.minor = {v[4], v[5], 0.0};
                arc.startpoint = last;
                arc.endpoint = {v[9], v[10], 0.0};
                // Its parameters only when its chords need them.
                double wanted = 1.0;
                if (kind == kArc) {
                    arc.startparam = v[6];
                    arc.endparam = v[7];
                    wanted = ArcSteps(arc, tolerance);
                } else if (!ArcTakesOneChord(arc.major, arc.minor, v[8], tolerance)) {
                    const double angle = portable::Atan2(v[7], v[6]);
                    arc.startparam = kind == kMirroredArcFrom ? -angle : angle;
                    arc.endparam = arc.startparam + v[8];
                    wanted = ArcSteps(arc, tolerance);
                }
                fits = EmitArcSteps(arc, wanted, budget, first, counted);
                last = arc.endpoint;
            } else if (kind == kCubic) {
                fits = EmitStoredBezier<3>(v, tolerance, budget, first, controls, last, counted);
            } else {
                fits = EmitStoredBezier<2>(v, tolerance, budget, first, controls, last, counted);
            }
            if (!fits) return false;
            // Consecutive segments share their end points exactly: the joint is kept once.
            budget -= std::min(budget, count);
            first = false;
        }
        return true;
    }

    // A stored Bézier curve of the given degree from last through the numbers v, flattened
    // with its degree known here; last becomes its end.
    template <int degree, typename Emit>
    [[gnu::always_inline]] static bool EmitStoredBezier(const double* v, double tolerance,
                                                        std::size_t budget, bool first,
                                                        Point* controls, Point& last, Emit& emit) {
        controls[0] = last;
        for (int i = 1; i <= degree; ++i) controls[i] = {v[2 * i - 2], v[2 * i - 1], 0.0};
        last = controls[degree];
        return EmitBezier(controls, degree, tolerance, budget, first, emit);
    }

    void Record(Op op, const Point& p) {
        ops_.push_back(op);
        double* const v = numbers_.Append(2);
        v[0] = p.x;
        v[1] = p.y;
        stored_numbers_ += 2;
    }
    // The open subpath becomes a stored one at its first curve: the straight points before
    // it are its first segments, and they count in the box as the lines they are.
    void BeginStored() {
        Open();
        if (storing_) return;
        storing_ = true;
        stored_numbers_ = 0;
        if (points_.size() >= 2)
            for (const Point& p : points_) Extend(World(p));
        Record(kStart, World(points_[0]));
        for (std::size_t i = 1; i < points_.size(); ++i) Record(kLine, World(points_[i]));
        worldcurrent_ = World(current_);
    }
    // A Bézier curve from the current point through n more control points; its control
    // points count in the box.
    // The points are placed and the box grown before anything is stored, so that the map
    // and the box stay in registers.
    template <std::size_t n>
    void StoreBezier(Op op, const Point* controls) {
        BeginStored();
        Point w[n + 1];
        w[0] = worldcurrent_;
        // (Loops of two or three steps, written out, so that the points stay in registers.)
#pragma GCC unroll 4
        for (std::size_t i = 0; i < n; ++i) w[i + 1] = World(controls[i]);
        Extend(w, n + 1);
        ops_.push_back(op);
        double* const v = numbers_.Append(2 * n);
        stored_numbers_ += 2 * n;
#pragma GCC unroll 4
        for (std::size_t i = 0; i < n; ++i) {
            v[2 * i] = w[i + 1].x;
            v[2 * i + 1] = w[i + 1].y;
        }
        current_ = controls[n - 1];
        worldcurrent_ = w[n];
    }
    // An elliptic arc (in user units) from the current point to its end point, placed in the
    // world as Transformed places it; the box grows as ExtendBounds grows it. a, b and sweep
    // give its parameters as op says.
    [[gnu::always_inline]] void StoreArc(const Point& usercentre, const Point& usermajor,
                                         const Point& userminor, Op op, double a, double b,
                                         double sweep, const Point& userend) {
        BeginStored();
        const Point centre = World(usercentre), end = World(userend);
        const Point major = WorldLinear(usermajor), minor = WorldLinear(userminor);
        const double rx = portable::Hypot(major.x, minor.x), ry = portable::Hypot(major.y, minor.y);
        const Point corners[2] = {{centre.x - rx, centre.y - ry, 0.0},
                                  {centre.x + rx, centre.y + ry, 0.0}};
        Extend(corners, 2);
        ops_.push_back(op);
        double* const v = numbers_.Append(11);
        stored_numbers_ += 11;
        v[0] = centre.x;
        v[1] = centre.y;
        v[2] = major.x;
        v[3] = major.y;
        v[4] = minor.x;
        v[5] = minor.y;
        v[6] = a;
        v[7] = b;
        v[8] = sweep;
        v[9] = end.x;
        v[10] = end.y;
        current_ = userend;
        worldcurrent_ = end;
    }
    // x and y of toworld_.Apply and ApplyLinear, the same operations in the same order,
    // inline: the reader places every point of a drawing through them (z is not used).
    [[gnu::always_inline]] Point WorldLinear(const Point& v) const {
        const auto& m = toworld_.m;
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
                m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z, 0.0};
    }
    [[gnu::always_inline]] Point World(const Point& p) const {
        const Point v = WorldLinear(p);
        return {v.x + toworld_.t[0], v.y + toworld_.t[1], 0.0};
    }
    void Open() {
        if (open_) return;
        // A segment after a close starts a new subpath at the closed one's start.
        open_ = true;
        storing_ = false;
        points_.clear();
        curves_.clear();
        points_.push_back(start_);
        current_ = start_;
    }
    void AddCurve(Curve curve, const Point& to) {
        if (mode_ == Mode::kStore) {
            const EllipticArc& arc = std::get<EllipticArc>(curve);
            StoreArc(arc.centre, arc.major, arc.minor, kArc, arc.startparam, arc.endparam, 0.0,
                     arc.endpoint);
            current_ = to;
            return;
        }
        Open();
        if (curves_.empty()) {
            for (std::size_t i = 1; i < points_.size(); ++i)
                curves_.push_back(LineCurve{points_[i - 1], points_[i]});
        }
        curves_.push_back(std::move(curve));
        current_ = to;
    }
    void EndSubpath() {
        if (!open_) return;
        if (filled_ && (current_.x != start_.x || current_.y != start_.y))
            LineTo(start_.x, start_.y);
        open_ = false;
        Flush(true);
    }
    void Flush(bool drawn) {
        if (!drawn) return;
        if (storing_) {
            storing_ = false;
            StoredSubpath subpath;
            subpath.end = ops_.size();
            subpath.numbers = stored_numbers_;
            subpath.filled = filled_;
            if (!clip_->empty()) {
                if (clips_.empty() || clips_.back().size() != clip_->size() ||
                    !std::equal(clip_->begin(), clip_->end(), clips_.back().begin(), SamePlace))
                    clips_.push_back(*clip_);
                subpath.clip = clips_.size() - 1;
            }
            subpaths_stored_.push_back(subpath);
            ++subpaths_;
        } else if (curves_.empty()) {
            if (points_.size() >= 2) {
                world_.clear();
                for (const Point& p : points_) {
                    const Point w = World(p);
                    Extend(w);
                    world_.push_back({w.x, w.y});
                }
                if (mode_ == Mode::kStore && !clip_->empty()) {
                    AddClipped(world_, filled_, *clip_, out_.pieces);
                } else {
                    for (const PlanePoint& p : world_) out_.pieces.Add(p);
                    out_.pieces.EndPiece(PieceKind::kStitch);
                }
                ++subpaths_;
            }
        } else {
            Shape shape;
            shape.curves.reserve(curves_.size());
            for (const Curve& curve : curves_) {
                shape.curves.push_back(Transformed(curve, toworld_));
                ExtendBounds(shape.curves.back(), out_.low, out_.high);
            }
            out_.curved.push_back(std::move(shape));
            ++subpaths_;
        }
        points_.clear();
        curves_.clear();
    }
    // The parts of a subpath's points that the clip region keeps, as pieces: the outline of
    // what shows of a filled shape, the stretches inside of a stroked one.
    static void AddClipped(const std::vector<PlanePoint>& points, bool filled,
                           const ClipRegion& clip, PieceTable& pieces) {
        auto add = [&pieces](const std::vector<PlanePoint>& part) {
            for (const PlanePoint& p : part) pieces.Add(p);
            pieces.EndPiece(PieceKind::kStitch);
        };
        if (filled) {
            const std::vector<PlanePoint> ring = ClipRing(points, clip);
            if (!ring.empty()) add(ring);
        } else {
            for (const std::vector<PlanePoint>& part : ClipPolyline(points, clip)) add(part);
        }
    }
    void Extend(const Point& p) { Extend(&p, 1); }
    // The box grown by count points in turn, held in locals meanwhile: out's box is reached
    // through a reference, and a store through any double pointer in between would make the
    // compiler read it again.
    [[gnu::always_inline]] void Extend(const Point* points, std::size_t count) {
        double lowx = out_.low.x, lowy = out_.low.y, highx = out_.high.x, highy = out_.high.y;
#pragma GCC unroll 4
        for (std::size_t i = 0; i < count; ++i) {
            lowx = std::min(lowx, points[i].x);
            lowy = std::min(lowy, points[i].y);
            highx = std::max(highx, points[i].x);
            highy = std::max(highy, points[i].y);
        }
        out_.low = {lowx, lowy, 0.0};
        out_.high = {highx, highy, 0.0};
    }

    WholeShapes& out_;
    Mode mode_ = Mode::kKeep;
    bool storing_ = false;  // the open subpath has a curve and is being stored
    const ClipRegion* clip_ = nullptr;
    std::vector<PlanePoint> world_;  // a straight subpath in the world
    Affine toworld_;
    bool filled_ = false;
    bool open_ = false;
    std::size_t subpaths_ = 0;
    Point start_, current_;
    Point worldcurrent_;              // current_ in the world, while storing
    std::size_t stored_numbers_ = 0;  // the numbers of the subpath being stored
    std::vector<Point> points_;       // the open subpath while it is straight
    std::vector<Curve> curves_;       // the open subpath once it has a curve (when keeping)
    // The stored subpaths: their segments, the segments' numbers, and the clip regions.
    std::vector<unsigned char> ops_;
    NumberQueue numbers_;
    std::vector<StoredSubpath> subpaths_stored_;
    std::vector<ClipRegion> clips_;
};

// What an element inherits: whether it shows and how it is painted.
struct Paint {
    bool fill = true;
    bool stroke = false;
    bool strokewidth = true;  // false for a stroke width of 0
    bool visible = true;
    double fontsize = 16.0;  // in user units, for em and ex
    // The line height for lh: a factor of the font size (normal is 1.2), or with
    // lineabsolute a length in user units (a length or percentage is inherited as computed,
    // a factor as a factor).
    double lineheight = 1.2;
    bool lineabsolute = false;
    double LineHeight() const { return lineabsolute ? lineheight : lineheight * fontsize; }
    // The element's own transform and its origin, as attributes or style give them (not
    // inherited).
    std::string transform;
    std::string origin;
    // Whether a viewport clips what it holds (overflow hidden or scroll, as by default).
    bool clips = true;
};

// The size of the nearest viewport, in user units, for percentages.
struct ViewportSize {
    double width = 0.0;
    double height = 0.0;
};

bool IsSpace(char c) { return IsSvgSpace(c); }
std::string Trim(const std::string& text) { return TrimSvgSpace(text); }

// What the relative units of a length stand for, in user units. No font is read: the units
// measured on glyphs take the sizes CSS gives when the font's own cannot be had (ex and ch half
// an em, ic one em), and cap the cap height of common fonts, 0.7 em.
struct LengthBasis {
    double em = 16.0;           // the element's font size
    double rem = 16.0;          // the root element's font size
    double lh = 16.0 * 1.2;     // the element's line height
    double rlh = 16.0 * 1.2;    // the root element's line height
    double vw = 0.0, vh = 0.0;  // the outermost viewport's width and height (vi and vb too)
};

// A length with its unit in user units (CSS pixels); percent of reference. False when it is
// not a length (an unknown unit included).
bool ReadLength(const std::string& text, double reference, double& out,
                const LengthBasis& basis = LengthBasis()) {
    const std::string t = Trim(text);
    std::size_t pos = 0;
    double v = 0.0;
    if (!ScanSvgNumber(t, pos, v)) return false;
    const std::string_view unit = std::string_view(t).substr(pos);
    struct Unit {
        std::string_view name;
        double factor;
    };
    const Unit units[] = {
        {"", 1.0},
        {"px", 1.0},
        {"mm", 96.0 / 25.4},
        {"cm", 96.0 / 2.54},
        {"in", 96.0},
        {"pt", 96.0 / 72.0},
        {"pc", 16.0},
        {"Q", 96.0 / 101.6},  // a quarter millimetre
        {"em", basis.em},
        {"ex", basis.em * 0.5},
        {"ch", basis.em * 0.5},
        {"ic", basis.em},
        {"cap", basis.em * 0.7},
        {"rem", basis.rem},
        {"lh", basis.lh},
        {"rlh", basis.rlh},
        {"vw", basis.vw / 100.0},
        {"vh", basis.vh / 100.0},
        {"vi", basis.vw / 100.0},
        {"vb", basis.vh / 100.0},
        {"vmin", std::min(basis.vw, basis.vh) / 100.0},
        {"vmax", std::max(basis.vw, basis.vh) / 100.0},
        {"%", reference / 100.0},
    };
    const Unit* found = std::find_if(std::begin(units), std::end(units),
                                     [&unit](const Unit& u) { return unit == u.name; });
    if (found == std::end(units)) return false;
    out = v * found->factor;
    return std::isfinite(out);
}

// The map of a viewBox onto a viewport (x, y, width, height) as preserveAspectRatio says.
Affine ViewBoxMap(const double box[4], const std::string& aspect, double x, double y, double width,
                  double height) {
    double sx = width / box[2], sy = height / box[3];
    std::string align = "xMidYMid";
    bool slice = false;
    std::size_t pos = 0;
    const std::string text = Trim(aspect);
    std::vector<std::string> words;
    while (pos < text.size()) {
        while (pos < text.size() && IsSpace(text[pos])) ++pos;
        const std::size_t start = pos;
        while (pos < text.size() && !IsSpace(text[pos])) ++pos;
        if (pos > start) words.push_back(text.substr(start, pos - start));
    }
    std::size_t w = 0;
    if (w < words.size() && words[w] == "defer") ++w;
    if (w < words.size()) align = words[w++];
    if (w < words.size()) slice = words[w] == "slice";
    double tx = x - box[0] * sx, ty = y - box[1] * sy;
    if (align != "none") {
        const double scale = slice ? std::max(sx, sy) : std::min(sx, sy);
        sx = sy = scale;
        tx = x - box[0] * scale;
        ty = y - box[1] * scale;
        const double freex = width - box[2] * scale, freey = height - box[3] * scale;
        if (align.compare(0, 4, "xMid") == 0) tx += freex * 0.5;
        if (align.compare(0, 4, "xMax") == 0) tx += freex;
        if (align.size() >= 8 && align.compare(4, 4, "YMid") == 0) ty += freey * 0.5;
        if (align.size() >= 8 && align.compare(4, 4, "YMax") == 0) ty += freey;
    }
    return PlaneAffine(sx, 0, 0, sy, tx, ty);
}

// A viewBox attribute: four numbers with a positive width and height.
bool ReadViewBox(const std::string& text, double box[4]) {
    std::size_t pos = 0;
    SkipSvgSeparators(text, pos, false);
    for (int i = 0; i < 4; ++i) {
        if (i > 0) SkipSvgSeparators(text, pos, true);
        if (!ScanSvgNumber(text, pos, box[i])) return false;
    }
    return box[2] > 0.0 && box[3] > 0.0;
}

// Calls visit for each child of parent, and for the content of each internal entity a child
// refers to (an entity may hold elements); false as soon as visit says false.
template <typename Visit>
bool ForEachChild(xmlNodePtr parent, Visit visit) {
    for (xmlNodePtr child = parent->children; child != nullptr; child = child->next) {
        if (child->type == XML_ENTITY_REF_NODE) {
            xmlNodePtr decl = child->children;
            if (decl == nullptr || decl->type != XML_ENTITY_DECL) continue;
            for (xmlNodePtr inner = decl->children; inner != nullptr; inner = inner->next) {
                if (!visit(inner)) return false;
            }
            continue;
        }
        if (!visit(child)) return false;
    }
    return true;
}

class Reader {
public:
    Reader(xmlDocPtr doc, const SvgLimits& limits, SvgDrawing& drawing)
        : doc_(doc), limits_(limits), drawing_(drawing), builder_(drawing.shapes) {}

    bool Read(std::string& message);
    ShapeBuilder& builder() { return builder_; }

private:
    bool IsSvg(xmlNodePtr node) const {
        if (node->type != XML_ELEMENT_NODE) return false;
        if (node->ns == nullptr || node->ns->href == nullptr) return true;
        const char* href = reinterpret_cast<const char*>(node->ns->href);
        return std::strcmp(href, kSvgNamespace) == 0 || href == rootnamespace_ ||
               (rootnamespace_ != nullptr && std::strcmp(href, rootnamespace_) == 0);
    }
    static std::string Name(xmlNodePtr node) { return reinterpret_cast<const char*>(node->name); }
    // The attribute without a namespace (for href, also xlink:href); false when absent.
    bool Attr(xmlNodePtr node, const char* name, std::string& value) const;
    // The same value without a copy where the document holds it as it is (else in scratch);
    // empty when absent.
    std::string_view AttrView(xmlNodePtr node, const char* name, std::string& scratch) const;
    static xmlAttrPtr FindAttr(xmlNodePtr node, const char* name);
    std::string Attr(xmlNodePtr node, const char* name) const {
        std::string value;
        Attr(node, name, value);
        return value;
    }
    // A length attribute; fallback when it is absent or not a length.
    double Length(xmlNodePtr node, const char* name, double reference, double fallback) const {
        std::string text;
        double value = fallback;
        if (Attr(node, name, text) && !ReadLength(text, reference, value, basis_)) return fallback;
        return value;
    }
    void Index(xmlNodePtr node, int depth);
    // Whether the element's conditions hold: no required extensions (none is supported) and,
    // where it names languages, English among them (a language matches by its first part, so
    // "en-GB" does).
    bool Holds(xmlNodePtr node) const;
    // The elements a switch chooses among.
    static bool IsSwitchable(const std::string& name) {
        static const char* const kSwitchable[] = {
            "svg",     "g",    "a",        "switch",  "use",  "path",  "rect",         "circle",
            "ellipse", "line", "polyline", "polygon", "text", "image", "foreignObject"};
        return std::find_if(std::begin(kSwitchable), std::end(kSwitchable),
                            [&name](const char* s) { return name == s; }) != std::end(kSwitchable);
    }
    // The style of node from its parent's: false when it is not displayed at all.
    bool StyleOf(xmlNodePtr node, const Paint& parent, Paint& paint) const;
    // toworld after the element's own transform about its origin.
    static Affine Placed(const Affine& toworld, const Paint& paint, const ViewportSize& viewport);
    bool Walk(xmlNodePtr node, const Affine& toworld, const Paint& parent,
              const ViewportSize& viewport, int depth);
    bool WalkChildren(xmlNodePtr node, const Affine& toworld, const Paint& paint,
                      const ViewportSize& viewport, int depth);
    bool Use(xmlNodePtr node, const Affine& toworld, const Paint& paint,
             const ViewportSize& viewport, int depth);
    // An svg or symbol element's content in its own viewport.
    bool EnterViewport(xmlNodePtr node, const Affine& toworld, const Paint& paint,
                       const ViewportSize& parent, double x, double y, double width, double height,
                       int depth);
    void DrawShape(xmlNodePtr node, const std::string& name, const Affine& toworld,
                   const Paint& paint, const ViewportSize& viewport);
    // The relative units of an element's lengths from its style.
    void SetBasis(const Paint& paint) {
        basis_.em = paint.fontsize;
        basis_.lh = paint.LineHeight();
    }
    void Skip(const std::string& what) { ++drawing_.skipped[what]; }
    bool Fail(const std::string& message) {
        error_ = message;
        return false;
    }

    xmlDocPtr doc_;
    SvgLimits limits_;
    SvgDrawing& drawing_;
    ShapeBuilder builder_;
    const char* rootnamespace_ = nullptr;
    StyleSheet sheet_;
    std::unordered_map<std::string, xmlNodePtr> ids_;
    std::vector<xmlNodePtr> chain_;  // the elements being walked, outermost first
    std::size_t placements_ = 0;
    std::string error_;
    LengthBasis basis_;  // the relative units of the element whose lengths are read
    ClipRegion clip_;    // what the viewports around the element being walked show
};

bool Reader::Attr(xmlNodePtr node, const char* name, std::string& value) const {
    const xmlAttrPtr found = FindAttr(node, name);
    if (found == nullptr) return false;
    xmlChar* text = xmlNodeListGetString(doc_, found->children, 1);
    value = text != nullptr ? reinterpret_cast<const char*>(text) : "";
    xmlFree(text);
    return true;
}

std::string_view Reader::AttrView(xmlNodePtr node, const char* name, std::string& scratch) const {
    const xmlAttrPtr found = FindAttr(node, name);
    if (found == nullptr) return {};
    // A value of one piece of text (no entity in it) is read where the document holds it.
    const xmlNodePtr text = found->children;
    if (text != nullptr && text->next == nullptr && text->type == XML_TEXT_NODE &&
        text->content != nullptr)
        return reinterpret_cast<const char*>(text->content);
    Attr(node, name, scratch);
    return scratch;
}

xmlAttrPtr Reader::FindAttr(xmlNodePtr node, const char* name) {
    const bool href = std::strcmp(name, "href") == 0;
    xmlAttrPtr found = nullptr;
    for (xmlAttrPtr a = node->properties; a != nullptr; a = a->next) {
        if (std::strcmp(reinterpret_cast<const char*>(a->name), name) != 0) continue;
        if (a->ns == nullptr) {
            found = a;
            break;
        }
        // xlink:href, also under a prefix whose namespace an entity spells.
        if (href && found == nullptr) found = a;
    }
    return found;
}

void Reader::Index(xmlNodePtr node, int depth) {
    if (node->type != XML_ELEMENT_NODE) return;
    std::string id;
    if (Attr(node, "id", id)) ids_.emplace(id, node);
    if (IsSvg(node) && Name(node) == "style") {
        xmlChar* text = xmlNodeGetContent(node);
        if (text != nullptr) sheet_.Add(reinterpret_cast<const char*>(text));
        xmlFree(text);
        return;
    }
    if (depth >= limits_.maxdepth) return;
    ForEachChild(node, [this, depth](xmlNodePtr child) {
        Index(child, depth + 1);
        return true;
    });
}

bool Reader::Holds(xmlNodePtr node) const {
    // One look at the names' first letters passes most elements, which have neither.
    xmlAttrPtr languages = nullptr;
    for (xmlAttrPtr a = node->properties; a != nullptr; a = a->next) {
        const char* name = reinterpret_cast<const char*>(a->name);
        if (a->ns != nullptr || (name[0] != 'r' && name[0] != 's')) continue;
        if (std::strcmp(name, "requiredExtensions") == 0) return false;
        if (std::strcmp(name, "systemLanguage") == 0) languages = a;
    }
    if (languages == nullptr) return true;
    xmlChar* value = xmlNodeListGetString(doc_, languages->children, 1);
    const std::string text = value != nullptr ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t comma = text.find(',', pos);
        if (comma == std::string::npos) comma = text.size();
        std::string language = Trim(text.substr(pos, comma - pos));
        pos = comma + 1;
        language = language.substr(0, language.find('-'));
        if (language.size() == 2 && (language[0] | 0x20) == 'e' && (language[1] | 0x20) == 'n')
            return true;
    }
    return false;
}

bool Reader::StyleOf(xmlNodePtr node, const Paint& parent, Paint& paint) const {
    paint = parent;
    paint.transform.clear();
    paint.origin.clear();
    paint.clips = true;
    // Presentation attributes, then the sheet's rules, then the style attribute: the last
    // word on each property wins.
    StyleDeclarations declared;
    static const char* const kProperties[] = {"display",          "visibility",   "fill",
                                              "stroke",           "stroke-width", "transform",
                                              "transform-origin", "font-size",    "overflow"};
    for (const char* property : kProperties) {
        std::string value;
        if (Attr(node, property, value)) declared.emplace_back(property, Trim(value));
    }
    if (!sheet_.empty()) {
        const StyleDeclarations matched =
            sheet_.Match(Name(node), Attr(node, "id"), Attr(node, "class"));
        declared.insert(declared.end(), matched.begin(), matched.end());
    }
    std::string style;
    if (Attr(node, "style", style)) {
        const StyleDeclarations own = ReadDeclarations(style);
        declared.insert(declared.end(), own.begin(), own.end());
    }
    bool displayed = true;
    std::string lineheight;  // read once the element's own font size is known
    for (const auto& [name, value] : declared) {
        if (value == "inherit") continue;
        if (name == "display") {
            displayed = value != "none";
        } else if (name == "visibility") {
            paint.visible = value != "hidden" && value != "collapse";
        } else if (name == "fill") {
            paint.fill = value != "none" && value != "transparent";
        } else if (name == "stroke") {
            paint.stroke = value != "none" && value != "transparent";
        } else if (name == "font-size") {
            // em and percentages are the parent's font size.
            LengthBasis inherited = basis_;
            inherited.em = parent.fontsize;
            inherited.lh = parent.LineHeight();
            double size = 0.0;
            if (ReadLength(value, parent.fontsize, size, inherited) && size > 0.0)
                paint.fontsize = size;
        } else if (name == "line-height") {
            lineheight = value;
        } else if (name == "transform") {
            paint.transform = value;
        } else if (name == "transform-origin") {
            paint.origin = value;
        } else if (name == "overflow") {
            paint.clips = value != "visible" && value != "auto";
        } else if (name == "stroke-width") {
            double width = 1.0;
            if (ReadLength(value, 0.0, width)) paint.strokewidth = width > 0.0;
        }
    }
    // normal or a number: a factor of the font size; a length or percentage: its value.
    if (lineheight == "normal") {
        paint.lineheight = 1.2;
        paint.lineabsolute = false;
    } else if (!lineheight.empty()) {
        std::size_t pos = 0;
        double number = 0.0;
        LengthBasis own = basis_;
        own.em = paint.fontsize;
        own.lh = parent.LineHeight();
        if (ScanSvgNumber(lineheight, pos, number) && pos == lineheight.size()) {
            if (number >= 0.0) {
                paint.lineheight = number;
                paint.lineabsolute = false;
            }
        } else if (ReadLength(lineheight, paint.fontsize, number, own) && number >= 0.0) {
            paint.lineheight = number;
            paint.lineabsolute = true;
        }
    }
    return displayed;
}

Affine Reader::Placed(const Affine& toworld, const Paint& paint, const ViewportSize& viewport) {
    Affine own;
    if (paint.transform.empty() || !ReadTransformList(paint.transform, own)) return toworld;
    // The origin: keywords, lengths and percentages of the viewport, x first; one value
    // leaves the other axis centred.
    double origin[2] = {0.0, 0.0};
    if (!paint.origin.empty()) {
        double value[2] = {viewport.width * 0.5, viewport.height * 0.5};
        std::size_t pos = 0;
        int next = 0;
        const std::string& text = paint.origin;
        while (pos < text.size() && next < 2) {
            while (pos < text.size() && IsSpace(text[pos])) ++pos;
            const std::size_t start = pos;
            while (pos < text.size() && !IsSpace(text[pos])) ++pos;
            const std::string word = text.substr(start, pos - start);
            if (word.empty()) break;
            if (word == "left" || word == "right") {
                value[0] = word == "left" ? 0.0 : viewport.width;
            } else if (word == "top" || word == "bottom") {
                value[1] = word == "top" ? 0.0 : viewport.height;
                if (next == 0) next = 1;  // "top left": the x value may follow
                continue;
            } else if (word != "center") {
                double length = 0.0;
                if (!ReadLength(word, next == 0 ? viewport.width : viewport.height, length)) break;
                value[next] = length;
            }
            ++next;
        }
        origin[0] = value[0];
        origin[1] = value[1];
    }
    const Affine about = PlaneAffine(1, 0, 0, 1, origin[0], origin[1]);
    const Affine back = PlaneAffine(1, 0, 0, 1, -origin[0], -origin[1]);
    return toworld.After(about.After(own).After(back));
}

bool Reader::WalkChildren(xmlNodePtr node, const Affine& toworld, const Paint& paint,
                          const ViewportSize& viewport, int depth) {
    return ForEachChild(
        node, [&](xmlNodePtr child) { return Walk(child, toworld, paint, viewport, depth + 1); });
}

bool Reader::Walk(xmlNodePtr node, const Affine& toworld, const Paint& parent,
                  const ViewportSize& viewport, int depth) {
    if (!IsSvg(node)) return true;
    if (depth > limits_.maxdepth)
        return Fail("the drawing nests elements deeper than " + std::to_string(limits_.maxdepth) +
                    " levels");
    if (++placements_ > limits_.maxplacements)
        return Fail("the drawing places more than " + std::to_string(limits_.maxplacements) +
                    " elements (counting every used copy)");
    const std::string name = Name(node);
    if (!Holds(node)) return true;
    static const char* const kCounted[] = {"text", "image",  "clipPath",
                                           "mask", "marker", "pattern"};
    for (const char* counted : kCounted) {
        if (name == counted) {
            Skip(name);
            return true;
        }
    }
    static const char* const kDrawn[] = {"svg",     "g",    "a",        "switch",
                                         "use",     "path", "rect",     "circle",
                                         "ellipse", "line", "polyline", "polygon"};
    if (std::find_if(std::begin(kDrawn), std::end(kDrawn),
                     [&name](const char* drawn) { return name == drawn; }) == std::end(kDrawn))
        return true;  // defs, symbols, styles, gradients, metadata and the unknown: not drawn

    Paint paint;
    if (!StyleOf(node, parent, paint)) {
        Skip("hidden");
        return true;
    }
    const Affine here = Placed(toworld, paint, viewport);
    SetBasis(paint);
    chain_.push_back(node);
    bool ok = true;
    if (name == "g" || name == "a") {
        ok = WalkChildren(node, here, paint, viewport, depth);
    } else if (name == "switch") {
        // Only the first child that can show and whose conditions hold is drawn (whether it
        // is displayed or not): the others are alternatives to it.
        xmlNodePtr chosen = nullptr;
        ForEachChild(node, [this, &chosen](xmlNodePtr child) {
            if (!IsSvg(child) || !IsSwitchable(Name(child)) || !Holds(child)) return true;
            chosen = child;
            return false;
        });
        if (chosen != nullptr) ok = Walk(chosen, here, paint, viewport, depth + 1);
    } else if (name == "svg") {
        const double x = Length(node, "x", viewport.width, 0.0);
        const double y = Length(node, "y", viewport.height, 0.0);
        const double width = Length(node, "width", viewport.width, viewport.width);
        const double height = Length(node, "height", viewport.height, viewport.height);
        ok = EnterViewport(node, here, paint, viewport, x, y, width, height, depth);
    } else if (name == "use") {
        ok = Use(node, here, paint, viewport, depth);
    } else {
        DrawShape(node, name, here, paint, viewport);
    }
    chain_.pop_back();
    return ok;
}

bool Reader::EnterViewport(xmlNodePtr node, const Affine& toworld, const Paint& paint,
                           const ViewportSize& parent, double x, double y, double width,
                           double height, int depth) {
    (void)parent;
    if (!(width > 0.0) || !(height > 0.0)) {
        Skip("empty viewport");
        return true;
    }
    double box[4];
    ViewportSize inner{width, height};
    Affine map = PlaneAffine(1, 0, 0, 1, x, y);
    std::string viewbox;
    if (Attr(node, "viewBox", viewbox) && ReadViewBox(viewbox, box)) {
        map = ViewBoxMap(box, Attr(node, "preserveAspectRatio"), x, y, width, height);
        inner = {box[2], box[3]};
    }
    if (!paint.clips) return WalkChildren(node, toworld.After(map), paint, inner, depth);
    // The viewport's rectangle in the world, within the clip of the viewports around it.
    ClipRegion rectangle;
    for (const Point& corner : {Point{x, y, 0.0}, Point{x + width, y, 0.0},
                                Point{x + width, y + height, 0.0}, Point{x, y + height, 0.0}}) {
        const Point w = toworld.Apply(corner);
        rectangle.push_back({w.x, w.y});
    }
    ClipRegion outer = IntersectRegions(rectangle, clip_);
    std::swap(outer, clip_);
    const bool ok = WalkChildren(node, toworld.After(map), paint, inner, depth);
    std::swap(outer, clip_);
    return ok;
}

bool Reader::Use(xmlNodePtr node, const Affine& toworld, const Paint& paint,
                 const ViewportSize& viewport, int depth) {
    const std::string href = Trim(Attr(node, "href"));
    if (href.empty()) return true;
    if (href[0] != '#') {
        Skip("linked file");
        return true;
    }
    const auto found = ids_.find(href.substr(1));
    if (found == ids_.end()) {
        Skip("missing reference");
        return true;
    }
    xmlNodePtr target = found->second;
    if (std::find(chain_.begin(), chain_.end(), target) != chain_.end())
        return Fail("the drawing's use of '" + href + "' refers back to itself");
    const double x = Length(node, "x", viewport.width, 0.0);
    const double y = Length(node, "y", viewport.height, 0.0);
    const Affine placed = toworld.After(PlaneAffine(1, 0, 0, 1, x, y));
    if (!IsSvg(target)) return true;
    const std::string name = Name(target);
    if (name != "symbol" && name != "svg") return Walk(target, placed, paint, viewport, depth + 1);

    // A symbol or svg gets the use's width and height where the use gives them.
    Paint own;
    if (!StyleOf(target, paint, own)) {
        Skip("hidden");
        return true;
    }
    if (depth + 1 > limits_.maxdepth)
        return Fail("the drawing nests elements deeper than " + std::to_string(limits_.maxdepth) +
                    " levels");
    // A symbol's own transform is not one: the use that places it says where it goes.
    const Affine here = name == "symbol" ? placed : Placed(placed, own, viewport);
    double width = Length(target, "width", viewport.width, viewport.width);
    double height = Length(target, "height", viewport.height, viewport.height);
    width = Length(node, "width", viewport.width, width);
    height = Length(node, "height", viewport.height, height);
    const double tx = name == "svg" ? Length(target, "x", viewport.width, 0.0) : 0.0;
    const double ty = name == "svg" ? Length(target, "y", viewport.height, 0.0) : 0.0;
    chain_.push_back(target);
    const bool ok = EnterViewport(target, here, own, viewport, tx, ty, width, height, depth + 1);
    chain_.pop_back();
    return ok;
}

void Reader::DrawShape(xmlNodePtr node, const std::string& name, const Affine& toworld,
                       const Paint& paint, const ViewportSize& viewport) {
    if (!paint.visible) {
        Skip("hidden");
        return;
    }
    // A line has no inside: only its stroke shows.
    const bool stroked = paint.stroke && paint.strokewidth;
    const bool filled = paint.fill && name != "line";
    if (!stroked && !filled) {
        Skip("unpainted");
        return;
    }
    const double w = viewport.width, h = viewport.height;
    const double diagonal = std::sqrt((w * w + h * h) * 0.5);
    builder_.Begin(toworld, filled, clip_);
    if (name == "path") {
        std::string scratch;
        const std::string_view data = AttrView(node, "d", scratch);
        // The value ends in a '\0' where the document or the scratch string holds it.
        const PathDataError error =
            data.empty() ? PathDataError()
                         : svg_scan::ReadPath<true>(data.data(), data.size(), builder_);
        if (!error.ok) Skip("path cut short");
    } else if (name == "rect") {
        const double x = Length(node, "x", w, 0.0), y = Length(node, "y", h, 0.0);
        const double width = Length(node, "width", w, 0.0);
        const double height = Length(node, "height", h, 0.0);
        if (!(width > 0.0) || !(height > 0.0)) {
            Skip("empty rect");
            return;
        }
        std::string text;
        double rx = -1.0, ry = -1.0;
        if (Attr(node, "rx", text) && !ReadLength(text, w, rx, basis_)) rx = -1.0;
        if (Attr(node, "ry", text) && !ReadLength(text, h, ry, basis_)) ry = -1.0;
        if (rx < 0.0) rx = ry;
        if (ry < 0.0) ry = rx;
        rx = std::min(std::max(rx, 0.0), width * 0.5);
        ry = std::min(std::max(ry, 0.0), height * 0.5);
        builder_.MoveTo(x + rx, y);
        builder_.LineTo(x + width - rx, y);
        builder_.ArcTo(rx, ry, 0, false, true, x + width, y + ry);
        builder_.LineTo(x + width, y + height - ry);
        builder_.ArcTo(rx, ry, 0, false, true, x + width - rx, y + height);
        builder_.LineTo(x + rx, y + height);
        builder_.ArcTo(rx, ry, 0, false, true, x, y + height - ry);
        builder_.LineTo(x, y + ry);
        builder_.ArcTo(rx, ry, 0, false, true, x + rx, y);
        builder_.Close();
    } else if (name == "circle" || name == "ellipse") {
        const double cx = Length(node, "cx", w, 0.0), cy = Length(node, "cy", h, 0.0);
        double rx = 0.0, ry = 0.0;
        if (name == "circle") {
            rx = ry = Length(node, "r", diagonal, 0.0);
        } else {
            rx = Length(node, "rx", w, -1.0);
            ry = Length(node, "ry", h, -1.0);
            if (rx < 0.0) rx = ry;  // one radius given: the other is the same ("auto")
            if (ry < 0.0) ry = rx;
        }
        if (!(rx > 0.0) || !(ry > 0.0)) {
            Skip("empty " + name);
            return;
        }
        builder_.Ellipse(cx, cy, rx, ry);
    } else if (name == "line") {
        builder_.MoveTo(Length(node, "x1", w, 0.0), Length(node, "y1", h, 0.0));
        builder_.LineTo(Length(node, "x2", w, 0.0), Length(node, "y2", h, 0.0));
    } else {  // polyline, polygon
        std::vector<double> xy;
        if (!ReadPointList(Attr(node, "points"), xy)) Skip("points cut short");
        for (std::size_t i = 0; i + 1 < xy.size(); i += 2) {
            if (i == 0) {
                builder_.MoveTo(xy[0], xy[1]);
            } else {
                builder_.LineTo(xy[i], xy[i + 1]);
            }
        }
        if (name == "polygon" && xy.size() >= 4) builder_.Close();
    }
    if (builder_.End() > 0) ++drawing_.placed;
}

bool Reader::Read(std::string& message) {
    xmlNodePtr root = xmlDocGetRootElement(doc_);
    if (root == nullptr) {
        message = "not an SVG drawing: the document has no root element";
        return false;
    }
    if (Name(root) != "svg") {
        message = "not an SVG drawing: its root element is <" + Name(root) + ">";
        return false;
    }
    if (root->ns != nullptr) rootnamespace_ = reinterpret_cast<const char*>(root->ns->href);
    Index(root, 0);
    if (!Holds(root)) return true;

    // The outermost viewport: its width and height (a percentage of the viewBox, which has
    // no surroundings to measure against) in CSS pixels, then millimetres with y up.
    double box[4] = {0, 0, 0, 0};
    const bool hasbox = ReadViewBox(Attr(root, "viewBox"), box);
    const double width = Length(root, "width", hasbox ? box[2] : 0.0, hasbox ? box[2] : 0.0);
    const double height = Length(root, "height", hasbox ? box[3] : 0.0, hasbox ? box[3] : 0.0);
    const Affine toworld = PlaneAffine(kMillimetresPerPixel, 0, 0, -kMillimetresPerPixel, 0, 0);
    Paint paint;
    if (!StyleOf(root, paint, paint)) {
        Skip("hidden");
        return true;
    }
    // The outermost viewport is the whole drawing: everything in it is stitched, also what
    // lies beyond its edges.
    paint.clips = false;
    ViewportSize viewport{width, height};
    const Affine here = Placed(toworld, paint, viewport);
    const bool fitted = hasbox && width > 0.0 && height > 0.0;
    if (!fitted && hasbox) viewport = {box[2], box[3]};
    // The root's font and the outermost viewport measure rem, rlh and the viewport units.
    basis_.rem = paint.fontsize;
    basis_.rlh = paint.LineHeight();
    basis_.vw = viewport.width;
    basis_.vh = viewport.height;
    SetBasis(paint);
    bool ok = true;
    chain_.push_back(root);
    if (fitted) {
        ok = EnterViewport(root, here, paint, viewport, 0.0, 0.0, width, height, 0);
    } else {
        ok = WalkChildren(root, here, paint, viewport, 0);
    }
    chain_.pop_back();
    if (!ok) message = error_;
    return ok;
}

std::string Trimmed(const char* text) {
    std::string s = text != nullptr ? text : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

}  // namespace

namespace {

// The bounds on a document's size; false with message set when size passes them.
bool SizeFits(std::size_t size, const SvgLimits& limits, std::string& message) {
    if (size > limits.maxbytes) {
        message = "the drawing is larger than " + std::to_string(limits.maxbytes) + " bytes";
        return false;
    }
    if (size > static_cast<std::size_t>(INT32_MAX)) {
        message = "the drawing is too large to read";
        return false;
    }
    return true;
}

// A parser context for one document; null with message set when out of memory.
xmlParserCtxtPtr NewContext(std::string& message) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { xmlInitParser(); });
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (context == nullptr) message = "cannot read the drawing: out of memory";
    return context;
}

// No network, no external DTD and no entity substitution by the parser (internal entities
// are expanded, within the parser's own bounds, when an attribute is read). A document that
// declares entities keeps every one of the parser's limits; one that declares none cannot
// amplify itself, and may hold path data longer than the parser's default limit of 10 MB for
// one attribute (a drawing of a million segments does).
int ParserOptions(const char* data, std::size_t size) {
    const bool entities = std::string_view(data, size).find(kEntity) != std::string_view::npos;
    return XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING |
           (entities ? 0 : XML_PARSE_HUGE);
}

// True when context parsed a well-formed document into doc; otherwise message and line say
// why, and doc and context are freed.
bool Parsed(xmlParserCtxtPtr context, xmlDocPtr doc, std::string& message, long& line) {
    if (doc != nullptr && context->wellFormed) return true;
    const xmlError* error = xmlCtxtGetLastError(context);
    if (error != nullptr && error->code == XML_ERR_ENTITY_LOOP) {
        message = "not an SVG drawing: its entities expand without bound";
    } else {
        message = "not an SVG drawing: the XML is not well formed";
        if (error != nullptr && error->message != nullptr)
            message += " (" + Trimmed(error->message) + ")";
    }
    line = error != nullptr ? error->line : 0;
    if (doc != nullptr) xmlFreeDoc(doc);
    xmlFreeParserCtxt(context);
    return false;
}

// The drawing in the parsed document doc of size bytes, which it frees.
bool ReadDocument(xmlDocPtr doc, std::size_t size, const SvgLimits& limits, SvgDrawing& drawing,
                  std::string& message, const WholeOptions* flatten) {
    bool ok = true;
    if (flatten == nullptr) {
        Reader reader(doc, limits, drawing);
        ok = reader.Read(message);
        xmlFreeDoc(doc);
        return ok;
    }
    // The tolerance follows the box around the whole drawing. One walk makes the straight
    // pieces and stores each curved subpath compactly in the world while the box grows;
    // then, with the document freed, the stored subpaths are flattened at the box's
    // tolerance. The pieces come in the order the conversion of kept shapes gives them: the
    // straight ones first, then the curved ones.
    Reader reader(doc, limits, drawing);
    ShapeBuilder& builder = reader.builder();
    builder.Store();
    ok = reader.Read(message);
    xmlFreeDoc(doc);
    // The document was held in many small blocks: their pages go back to the system before
    // the points are made.
    FreedMemory(kSvgReturnFreedBytes).Freed(size);
    if (!ok) {
        // What was read up to the fault is not the drawing: only the counts of what was left
        // out stay.
        drawing.shapes = WholeShapes();
        drawing.placed = 0;
        return false;
    }
    if (!builder.stored()) return true;
    WholeShapes& shapes = drawing.shapes;
    const double tolerance = WholeTolerance(shapes, *flatten);
    if (!std::isfinite(tolerance)) {
        // No tolerance to flatten at: a curved shape without curves stands for the stored
        // ones, and the conversion refuses the drawing's coordinates.
        shapes.curved.emplace_back();
        return true;
    }
    // The curved pieces follow the straight ones in the same table.
    if (!builder.FlattenStored(tolerance, flatten->maxpoints, shapes.pieces)) {
        message = TooManyPoints(*flatten);
        return false;
    }
    return true;
}

// The bytes of a file handed to the parser, keeping the system's error number of a failed
// read (libxml2's own reports may overwrite errno before the caller looks).
struct FileSource {
    std::FILE* file;
    int error = 0;
};

int ReadFromFile(void* context, char* buffer, int length) {
    auto* source = static_cast<FileSource*>(context);
    const std::size_t got =
        std::fread(buffer, 1, static_cast<std::size_t>(std::max(length, 0)), source->file);
    if (got == 0 && std::ferror(source->file) != 0) {
        source->error = errno != 0 ? errno : EIO;
        return -1;
    }
    return static_cast<int>(got);
}

}  // namespace

bool ReadSvgDrawing(const char* data, std::size_t size, const SvgLimits& limits,
                    SvgDrawing& drawing, std::string& message, long& line,
                    const WholeOptions* flatten, const std::function<void()>& read) {
    drawing = SvgDrawing();
    line = 0;
    if (!SizeFits(size, limits, message)) return false;
    xmlParserCtxtPtr context = NewContext(message);
    if (context == nullptr) return false;
    xmlDocPtr doc = xmlCtxtReadMemory(context, data, static_cast<int>(size), "drawing.svg", nullptr,
                                      ParserOptions(data, size));
    if (!Parsed(context, doc, message, line)) return false;
    xmlFreeParserCtxt(context);
    // The document holds what it needs of the bytes.
    if (read) read();
    return ReadDocument(doc, size, limits, drawing, message, flatten);
}

bool ReadSvgDrawingFile(std::FILE* file, std::size_t expected, const SvgLimits& limits,
                        SvgDrawing& drawing, std::string& message, long& line, int& readerror,
                        const WholeOptions* flatten) {
    drawing = SvgDrawing();
    line = 0;
    readerror = 0;
    xmlParserCtxtPtr context = NewContext(message);
    if (context == nullptr) return false;
    FileSource source{file};
    xmlParserInputBufferPtr buffer =
        xmlParserInputBufferCreateIO(ReadFromFile, nullptr, &source, XML_CHAR_ENCODING_NONE);
    if (buffer == nullptr) {
        message = "cannot read the drawing: out of memory";
        xmlFreeParserCtxt(context);
        return false;
    }
    // The whole file goes into the parser's buffer before the parse starts (up to one byte
    // past the bound, so that a larger file is refused without being read to its end): the
    // parse then runs as on a document in memory, whose long attribute values it reads in one
    // go, and the parser's requests for more find the end of the file.
    std::size_t size = 0;
    while (size <= limits.maxbytes) {
        const std::size_t want = std::min<std::size_t>(
            std::max<std::size_t>(expected >= size ? expected + 1 - size : 0, 65536),
            std::size_t{1} << 30);
        const int got = xmlParserInputBufferGrow(buffer, static_cast<int>(want));
        if (got < 0) {
            if (source.error != 0) {
                readerror = source.error;
            } else {
                message = "cannot read the drawing: out of memory";
            }
            xmlFreeParserInputBuffer(buffer);
            xmlFreeParserCtxt(context);
            return false;
        }
        if (got == 0) break;
        size += static_cast<std::size_t>(got);
    }
    if (!SizeFits(size, limits, message)) {
        xmlFreeParserInputBuffer(buffer);
        xmlFreeParserCtxt(context);
        return false;
    }
    const int options =
        ParserOptions(reinterpret_cast<const char*>(xmlBufContent(buffer->buffer)), size);
    // As xmlCtxtReadMemory does it, from this buffer.
    xmlCtxtReset(context);
    xmlParserInputPtr input = xmlNewIOInputStream(context, buffer, XML_CHAR_ENCODING_NONE);
    if (input == nullptr) {
        message = "cannot read the drawing: out of memory";
        xmlFreeParserInputBuffer(buffer);
        xmlFreeParserCtxt(context);
        return false;
    }
    inputPush(context, input);
    xmlCtxtUseOptions(context, options);
    if (input->filename == nullptr)
        input->filename =
            reinterpret_cast<char*>(xmlStrdup(reinterpret_cast<const xmlChar*>("drawing.svg")));
    xmlParseDocument(context);
    xmlDocPtr doc = context->myDoc;
    context->myDoc = nullptr;
    if (!Parsed(context, doc, message, line)) return false;
    // The parser's buffer of the file's bytes goes with the context.
    xmlFreeParserCtxt(context);
    return ReadDocument(doc, size, limits, drawing, message, flatten);
}
