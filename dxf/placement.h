// The size and position rules of a converted path: a path larger than 100 units or smaller
// than 1 unit in both directions is scaled to width + height = 20, and the path's bounding
// box is centred on the origin. Both conversion modes place their paths by these rules.
#pragma once

// Running extremes of a path's points; they start at +-100000, so an empty path keeps them.
struct Extent {
    double minx = 100000.0, maxx = -100000.0, miny = 100000.0, maxy = -100000.0;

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
