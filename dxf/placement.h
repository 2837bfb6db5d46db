// The size and position rules of a converted path: a path larger than 100 units or smaller
// than 1 unit in both directions is scaled to width + height = 20, and the path's bounding
// box is centred on the origin. Both conversion modes place their paths by these rules.
#pragma once

#include <limits>

// Running extremes of a path's points. They start empty (at +-infinity), so that a path
// lies inside its extent wherever it lies.
struct Extent {
    static constexpr double kInfinity = std::numeric_limits<double>::infinity();
    double minx = kInfinity, maxx = -kInfinity, miny = kInfinity, maxy = -kInfinity;

    // Each extreme moves only for a value strictly beyond it (never for a NaN, nor for a
    // zero of the other sign), written as selections that need no branch.
    void Add(double x, double y) {
        minx = x < minx ? x : minx;
        maxx = x > maxx ? x : maxx;
        miny = y < miny ? y : miny;
        maxy = y > maxy ? y : maxy;
    }
};

// True with the factor 20 / (width + height) when the extent must be scaled; false when it
// keeps its size (or has no size at all).
bool SizeRuleFactor(const Extent& extent, double& factor);

// The extent that Add would find for the points of `extent`, each scaled by factor (x * factor,
// y * factor), when it can be told without them: true with it in scaled. Rounding is
// monotonic, so for a finite factor > 0 each extreme of the scaled points is the scaled
// extreme; only the sign of a zero extreme could depend on which point came first, so an
// extreme that is or becomes zero (below a factor of 1, a tiny one may) gives false, as do
// extremes that are not finite or
// overflow. scaled may be extent itself.
bool ScaledExtent(const Extent& extent, double factor, Extent& scaled);

// The shift that centres the extent's box on the origin.
void CentringShift(const Extent& extent, double& dx, double& dy);
