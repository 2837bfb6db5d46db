/*
 * Builds one random DXF drawing text from a seed. A DrawingMaker first lays down a few anchor
 * points. It then writes a mix of ordinary entities, DOT/DASH pieces and ladder pieces in
 * interleaved order through a DxfText and returns its finished text. Every point starts from an
 * anchor and may be nudged around tolerance steps by Perturb, or set to NaN or infinity when
 * nonfinite_ is on for the drawing. All choices come from one SplitMix, so the text depends only
 * on the seed and the order of the draws.
 */
#include "tests/reference/random_drawing.h"

#include <cmath>
#include <limits>
#include <vector>

#include "support/generate.h"
#include "support/split_mix.h"

namespace {

// Three of the seven entries are empty, so Pick returns an empty linetype three times in seven.
const char* const kContinuousTypes[] = {"", "", "", "CONTINUOUS", "BYLAYER", "dashed", "dotted"};
const char* const kBrokenTypes[] = {"DOT", "DOTTED", "DOT2", "DASH", "DASHED", "DASHDOT"};

template <std::size_t N>
const char* Pick(const char* const (&names)[N], SplitMix& random) {
    // N comes from the array's reference type, so adding a name needs no separate count.
    return names[random.Below(N)];
}

class DrawingMaker {
public:
    explicit DrawingMaker(std::uint64_t seed) : random_(seed) {}

    std::string Make() {
        MakeAnchors();
        // How many DOT/DASH pieces: none, one, two or many.
        const std::size_t brokenmode = random_.Below(4);
        // Modes 0 to 2 give that many pieces, and mode 3 gives at least three; for example,
        // Below(10) returning 4 gives 7 pieces.
        std::size_t broken =
            brokenmode == 3 ? 3 + random_.Below(random_.Chance(0.2) ? 40 : 10) : brokenmode;
        nonfinite_ = random_.Chance(0.04);
        const std::size_t size = random_.Below(100);
        // There is always at least one entity; the spread grows from 14 to 60 to 200 as size
        // passes 70 and 95.
        const std::size_t entities = 1 + random_.Below(size < 70 ? 14 : size < 95 ? 60 : 200);
        // Rarely, enough DOT/DASH pieces end to end to run the loop into its pass limit.
        if (random_.Chance(0.002)) BrokenRun(1450 + random_.Below(300));

        const bool ladder = random_.Chance(0.2);
        std::size_t ladderleft = ladder ? 2 + random_.Below(5) : 0;
        // The loop ends only when entities, broken pieces and ladder pieces are all used up; e
        // counts entities alone.
        for (std::size_t e = 0; e < entities || broken > 0 || ladderleft > 0;) {
            // Interleave the parts so that the input order is mixed.
            const std::size_t pick = random_.Below(3);
            // A pick of a kind that is used up falls through to an entity while any remain, then
            // to a broken piece, then to a ladder piece.
            if (pick == 0 && broken > 0) {
                BrokenPiece();
                --broken;
            } else if (pick == 1 && ladderleft > 0) {
                LadderPiece();
                --ladderleft;
            } else if (e < entities) {
                Entity();
                ++e;
            } else if (broken > 0) {
                BrokenPiece();
                --broken;
            } else {
                // This branch is reached only with ladderleft above zero, since the loop condition
                // holds while entities and broken pieces are done.
                LadderPiece();
                --ladderleft;
            }
        }
        return text_.Finish();
    }

private:
    void MakeAnchors() {
        const std::size_t count = 2 + random_.Below(9);
        // Scale stretches a 5 by 4 grid of whole coordinates; at scale 40, x lies in {0, 40, 80,
        // 120, 160}.
        const double scale = random_.Chance(0.2) ? 0.001 : (random_.Chance(0.2) ? 40.0 : 1.0);
        for (std::size_t i = 0; i < count; ++i) {
            Point p{scale * static_cast<double>(random_.Below(5)),
                    scale * static_cast<double>(random_.Below(4)), 0.0};
            // Now and then a point far out, beyond the x where a pattern file keeps its markers.
            if (random_.Chance(0.03)) p.x = 10000.0 + static_cast<double>(random_.Below(3000));
            anchors_.push_back(p);
        }
    }

    // A tolerance step 1e-7 x 2^k (k from -2 to 23): exactly, or a hair above or below.
    double Step() {
        // k is Below(26) minus 2, from -2 to 23; k of 0 gives 1e-7, and k of 23 gives about 0.839.
        double step = std::ldexp(1e-7, static_cast<int>(random_.Below(26)) - 2);
        switch (random_.Below(4)) {
            case 0:
                step = std::nextafter(step, 0.0);
                break;
            case 1:
                step = std::nextafter(step, 1.0);
                break;
            case 2:
                // This scales the step by a relative amount of at most 5e-10.
                step *= 1.0 + 1e-9 * (random_.Unit() - 0.5);
                break;
            default:
                break;
        }
        return random_.Chance(0.5) ? step : -step;
    }

    double Perturb(double v) {
        // Only cases 0 to 4 move v, so seven calls in twelve return it unchanged.
        switch (random_.Below(12)) {
            case 0:
            case 1:
                return v + Step();
            case 2:
                return v + (random_.Unit() - 0.5) * 3e-7;  // around the equality tolerance
            case 3:
                return v + (random_.Unit() - 0.5) * 0.6;  // around the last joining steps
            case 4:
                // This moves v by one representable double, up or down.
                return std::nextafter(v, random_.Chance(0.5) ? 1e300 : -1e300);
            default:
                return v;
        }
    }

    double NonFinite() {
        switch (random_.Below(3)) {
            case 0:
                return std::numeric_limits<double>::quiet_NaN();
            case 1:
                return std::numeric_limits<double>::infinity();
            default:
                return -std::numeric_limits<double>::infinity();
        }
    }

    Point RandomPoint() {
        // MakeAnchors leaves at least two anchors, so it must run before any point is drawn.
        Point p = anchors_[random_.Below(anchors_.size())];
        if (random_.Chance(0.5)) p.x = Perturb(p.x);
        if (random_.Chance(0.3)) p.y = Perturb(p.y);
        if (nonfinite_ && random_.Chance(0.05)) {
            if (random_.Chance(0.5)) {
                p.x = NonFinite();
            } else {
                p.y = NonFinite();
            }
        }
        return p;
    }

    void Segment(const Point& a, const Point& b, const std::string& linetype) {
        if (random_.Chance(0.5)) {
            text_.Line(a, b, linetype);
        } else {
            text_.Line(b, a, linetype);
        }
    }

    void BrokenPiece() {
        const Point a = RandomPoint();
        // One piece in ten has both ends at the same point.
        const Point b = random_.Chance(0.1) ? a : RandomPoint();
        if (random_.Chance(0.15)) {
            // The arc has radius 1, a start angle of 0 to 270 and an end angle of 0 to 360, in
            // steps of 90.
            text_.Arc(a, 1.0, 90.0 * static_cast<double>(random_.Below(4)),
                      90.0 * static_cast<double>(random_.Below(5)), Pick(kBrokenTypes, random_));
        } else {
            Segment(a, b, Pick(kBrokenTypes, random_));
        }
    }

    void BrokenRun(std::size_t count) {
        Point at = RandomPoint();
        const char* linetype = Pick(kBrokenTypes, random_);
        for (std::size_t i = 0; i < count; ++i) {
            // Each segment starts where the last one ended, moving 0.5 right and 0.5 up or down.
            const Point next{at.x + 0.5, at.y + (random_.Chance(0.5) ? 0.5 : -0.5), 0.0};
            Segment(at, next, linetype);
            at = next;
        }
    }

    // Pieces along a line, each the last one moved on by a tolerance step, so that they
    // join one step of curslack after another.
    void LadderPiece() {
        // ladder_ lives across calls, so every ladder piece in a drawing extends one chain from a
        // single first point.
        if (ladder_.empty()) ladder_.push_back(RandomPoint());
        const Point start = ladder_.back();
        const Point end{start.x + 1.0, start.y, 0.0};
        Segment(start, end, random_.Chance(0.15) ? Pick(kBrokenTypes, random_) : "");
        // The next start is moved right by the step's absolute size, and sometimes up or down by a
        // signed step.
        ladder_.push_back(
            Point{end.x + std::fabs(Step()), end.y + (random_.Chance(0.3) ? Step() : 0.0), 0.0});
    }

    void Entity() {
        const std::size_t kind = random_.Below(100);
        if (kind < 50) {
            const Point a = RandomPoint();
            Segment(a, RandomPoint(), Pick(kContinuousTypes, random_));
        } else if (kind < 54) {
            const Point a = RandomPoint();
            Segment(a, a, Pick(kContinuousTypes, random_));  // zero length
        } else if (kind < 66) {
            // Below(5) gives 0 to 4 vertices, so empty polylines occur.
            std::vector<Point> vertices(random_.Below(5));
            for (Point& v : vertices) v = RandomPoint();
            text_.LwPolyline(vertices);
        } else if (kind < 78) {
            // POLYLINE: empty, one vertex, or a few.
            const std::size_t shape = random_.Below(4);
            std::vector<Point> vertices(shape == 0 ? 0 : shape == 1 ? 1 : 2 + random_.Below(3));
            for (Point& v : vertices) v = RandomPoint();
            // Repeating the last vertex adds a zero-length final step.
            if (!vertices.empty() && random_.Chance(0.2)) vertices.push_back(vertices.back());
            text_.Polyline(vertices);
        } else if (kind < 92) {
            const double radii[] = {0.5, 1.0, 2.0, 1e-6, 3e-7};
            const double angles[] = {0.0, 45.0, 90.0, 180.0, 270.0, 360.0, 30.0, 450.0};
            // The fixed angles include 360 and 450, at or past a full turn.
            const double start =
                random_.Chance(0.8) ? angles[random_.Below(8)] : 360.0 * random_.Unit();
            const double end =
                random_.Chance(0.8) ? angles[random_.Below(8)] : 360.0 * random_.Unit();
            text_.Arc(RandomPoint(), radii[random_.Below(5)], start, end,
                      Pick(kContinuousTypes, random_));
        } else if (kind < 95) {
            text_.Spline();
        } else {
            text_.Comment(random_.Chance(0.5) ? "Pattern by X" : "");
        }
    }

    SplitMix random_;
    DxfText text_;
    std::vector<Point> anchors_;
    std::vector<Point> ladder_;
    // Set once per drawing in Make, before any point is drawn.
    bool nonfinite_ = false;
};

}  // namespace

// A fresh maker for each call, so calls share no random state or text.
std::string RandomDrawing(std::uint64_t seed) { return DrawingMaker(seed).Make(); }
