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

    void Add(double x, double y) {
        if (x < minx) minx = x;
        if (x > maxx) maxx = x;
        if (y < miny) miny = y;
        if (y > maxy) maxy = y;
    }
};

// True with the factor 20 / (width + height) when the extent must be scaled; false when it
// keeps its size (or has no size at all).
bool SizeRuleFactor(const Extent& extent, double& factor);

// The shift that centres the extent's box on the origin.
void CentringShift(const Extent& extent, double& dx, double& dy);
