/*
 * Derives the size rule's factor, the extent of the scaled points without visiting them, and the
 * centring shift, each from an Extent alone.
 */
#include "dxf/placement.h"

#include <cmath>

namespace {

constexpr double kLargeSize = 100.0;
constexpr double kSmallSize = 1.0;
constexpr double kTargetSize = 20.0;

}  // namespace

bool SizeRuleFactor(const Extent& extent, double& factor) {
    const double width = extent.maxx - extent.minx;
    const double height = extent.maxy - extent.miny;
    // For width 200 and height 50 the factor is 20 / 250 = 0.08; a single point (width + height 0)
    // keeps its size.
    if ((width > kLargeSize || height > kLargeSize ||
         (width < kSmallSize && height < kSmallSize)) &&
        width + height != 0.0) {
        factor = kTargetSize / (width + height);
        return true;
    }
    return false;
}

bool ScaledExtent(const Extent& extent, double factor, Extent& scaled) {
    // The negated test also refuses a NaN factor.
    if (!(factor > 0.0) || !std::isfinite(factor)) return false;
    const double extremes[4] = {extent.minx, extent.maxx, extent.miny, extent.maxy};
    double products[4];
    for (int e = 0; e < 4; ++e) {
        if (!std::isfinite(extremes[e])) return false;
        products[e] = extremes[e] * factor;
        if (!std::isfinite(products[e])) return false;
        if (products[e] == 0.0 && (factor < 1.0 || extremes[e] != 0.0)) return false;
    }
    scaled.minx = products[0];
    scaled.maxx = products[1];
    scaled.miny = products[2];
    scaled.maxy = products[3];
    return true;
}

void CentringShift(const Extent& extent, double& dx, double& dy) {
    // With minx 2 and maxx 6, dx = -2 - 2 = -4, which moves the box to -2..2.
    dx = -(extent.maxx - extent.minx) * 0.5 - extent.minx;
    dy = -(extent.maxy - extent.miny) * 0.5 - extent.miny;
}
