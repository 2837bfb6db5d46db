#include "dxf/placement.h"

namespace {

constexpr double kLargeSize = 100.0;
constexpr double kSmallSize = 1.0;
constexpr double kTargetSize = 20.0;

}  // namespace

bool SizeRuleFactor(const Extent& extent, double& factor) {
    const double width = extent.maxx - extent.minx;
    const double height = extent.maxy - extent.miny;
    if ((width > kLargeSize || height > kLargeSize ||
         (width < kSmallSize && height < kSmallSize)) &&
        width + height != 0.0) {
        factor = kTargetSize / (width + height);
        return true;
    }
    return false;
}

void CentringShift(const Extent& extent, double& dx, double& dy) {
    dx = -(extent.maxx - extent.minx) * 0.5 - extent.minx;
    dy = -(extent.maxy - extent.miny) * 0.5 - extent.miny;
}
