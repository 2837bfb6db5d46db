/*
 * Turns polylines into pixel line segments. FitPreview derives one mapping from the real points'
 * bounding box. PreviewLines applies that mapping to every segment and picks a pen by polyline and
 * by the marker a segment bridges. AdvanceSimulation moves the position that PreviewLines uses to
 * cut the first polyline short while a stitching simulation runs.
 */
#include "pattern/preview.h"

#include <cmath>
#include <cstddef>

namespace {

// The minimum starts above the maximum, so the test after the scan sees maxx < minx as long as no
// real point has moved them.
constexpr double kInitialMinimum = 100000.0;
constexpr double kInitialMaximum = -100000.0;
// The origin moves back by 5% of each span, and the scale is cut to 90% after the centring offsets
// have been taken from the full scale.
constexpr double kMarginFactor = -0.05;
constexpr double kFillFactor = 0.9;
constexpr double kSimulationStep = 0.25;
constexpr int kSimulationMaxAdvance = 4;  // beyond the first point: at most 5 per tick

// Truncation toward zero into the pixel range a device context takes. Degenerate scales
// would otherwise overflow the conversion.
int ToPixel(double v) {
    constexpr double kLimit = 1 << 30;
    // NaN is what a zero span times an infinite scale gives; mapping it to 0 keeps the conversion
    // defined.
    if (std::isnan(v)) return 0;
    if (v > kLimit) return static_cast<int>(kLimit);
    if (v < -kLimit) return -static_cast<int>(kLimit);
    return static_cast<int>(v);
}

}  // namespace

int PreviewFit::X(const Point& p) const { return ToPixel((p.x - ox) * scale) + offx; }

// Pixel rows grow downward, so the scaled distance is taken from height to make y point up.
int PreviewFit::Y(const Point& p) const { return height - ToPixel((p.y - oy) * scale) - offy; }

PreviewFit FitPreview(const std::vector<Polyline>& plines, int width, int height) {
    PreviewFit fit;
    fit.height = height;
    double minx = kInitialMinimum, miny = kInitialMinimum;
    double maxx = kInitialMaximum, maxy = kInitialMaximum;
    for (const Polyline& polyline : plines) {
        for (const Point& p : polyline.ps) {
            if (IsMarker(p)) continue;
            if (p.x < minx) minx = p.x;
            if (p.x > maxx) maxx = p.x;
            if (p.y < miny) miny = p.y;
            if (p.y > maxy) maxy = p.y;
        }
    }
    if (maxx < minx || maxy < miny) return fit;  // nothing to fit

    // Example: a 100 x 50 picture with points spanning 0..10 both ways gives scale min(10, 5) = 5,
    // offx (100 - 50) / 2 = 25, offy 0, ox -0.5 and a final scale of 4.5, so (0, 0) maps to (27,
    // 48). A single point has both spans 0, an infinite scale and offsets of half the picture.
    const double spanx = maxx - minx;
    const double spany = maxy - miny;
    fit.ox = minx + spanx * kMarginFactor;
    fit.oy = miny + spany * kMarginFactor;
    // A zero span gives an infinite quotient, so the other direction decides.
    double scale = static_cast<double>(width) / spanx;
    if (static_cast<double>(height) / spany < scale) scale = static_cast<double>(height) / spany;
    fit.offx = (width - ToPixel(spanx * scale)) / 2;
    fit.offy = (height - ToPixel(spany * scale)) / 2;
    fit.scale = scale * kFillFactor;
    fit.empty = false;
    return fit;
}

std::vector<PreviewLine> PreviewLines(const std::vector<Polyline>& plines, int width, int height,
                                      bool simulating, int simposition) {
    std::vector<PreviewLine> lines;
    const PreviewFit fit = FitPreview(plines, width, height);
    if (fit.empty) return lines;
    const auto mapx = [&](const Point& p) { return fit.X(p); };
    const auto mapy = [&](const Point& p) { return fit.Y(p); };

    for (std::size_t k = 0; k < plines.size(); ++k) {
        const std::vector<Point>& ps = plines[k].ps;
        // The first polyline is the stitching path; all others are drawn red.
        const PreviewPen pen = k == 0 ? PreviewPen::kBlack : PreviewPen::kRed;
        for (std::size_t i = 1; i < ps.size(); ++i) {
            // While simulating, the first polyline keeps only segments ending at index simposition
            // or below; a negative position counts as 0 and draws none of them.
            if (k == 0 && simulating &&
                static_cast<std::size_t>(simposition < 0 ? 0 : simposition) < i) {
                break;
            }
            PreviewPen linepen = pen;
            bool bridge = false;
            if (IsCopyOf(ps[i], kDashMarker)) {
                linepen = PreviewPen::kCyan;
                bridge = true;
            } else if (IsCopyOf(ps[i], kDotMarker)) {
                linepen = PreviewPen::kGreen;
                bridge = true;
            }
            if (bridge) {
                // Bridge from the point before the marker to the point after it; a marker
                // at the very end has nothing to bridge to.
                ++i;
                if (i >= ps.size()) break;
            }
            // After a bridge, i already points past the marker, so the segment runs from ps[i - 2]
            // across it.
            const Point& from = bridge ? ps[i - 2] : ps[i - 1];
            lines.push_back({mapx(from), mapy(from), mapx(ps[i]), mapy(ps[i]), linepen});
        }
    }
    return lines;
}

void AdvanceSimulation(const Polyline& path, int& simposition, bool& simulating) {
    const int n = static_cast<int>(path.ps.size());
    // A negative position counts as 0; once the position reaches the point count, the simulation
    // ends without moving.
    const int a = simposition < 0 ? 0 : simposition;
    if (a >= n) {
        simulating = false;
        return;
    }
    simposition = a + 1;
    // Distances are measured from point a, where this tick began. With every point on the same
    // spot, the limit stops it at a + 5; with points 0.1 apart in a line, it stops at a + 3, the
    // first point at least 0.25 from a.
    while (simposition < n && Distance(path.ps[a], path.ps[simposition]) < kSimulationStep &&
           simposition - a <= kSimulationMaxAdvance) {
        ++simposition;
    }
}
