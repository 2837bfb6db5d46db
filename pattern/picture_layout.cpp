/*
 * Places the overlays of a pattern picture in pixels. The start and end dots come from the first
 * polyline's real points through the same fit the lines use, and the end dot grows into a ring
 * when the two would cover each other. The legend's rows are the pens actually drawn, its size
 * comes from the text, and its corner is the one whose box covers the fewest preview lines and
 * marks, counted by one clipping test.
 */
#include "pattern/picture_layout.h"

#include <algorithm>
#include <array>

bool PathMarks(const std::vector<Polyline>& plines, const PreviewFit& fit, PicturePoint& start,
               PicturePoint& end) {
    if (fit.empty || plines.empty()) return false;
    const Point* first = nullptr;
    const Point* last = nullptr;
    // Markers are skipped so both marks land on drawn points; first stays at the first real point
    // while last keeps moving to the latest one.
    for (const Point& p : plines[0].ps) {
        if (IsMarker(p)) continue;
        if (!first) first = &p;
        last = &p;
    }
    if (!first) return false;
    start = {fit.X(*first), fit.Y(*first)};
    end = {fit.X(*last), fit.Y(*last)};
    return true;
}

int EndMarkRadius(const PicturePoint& start, const PicturePoint& end) {
    const int dx = start.x - end.x, dy = start.y - end.y;
    // The dots overlap when their centres are closer than two radii, compared as squares: start
    // (10,10) and end (13,14) give 9 + 16 = 25 < 36, so the end is drawn at radius 6.
    const bool overlap = dx * dx + dy * dy < 4 * kMarkRadius * kMarkRadius;
    return overlap ? kMarkRadius + kRingWidth : kMarkRadius;
}

std::vector<LegendEntry> LegendRows(const std::vector<PreviewLine>& lines) {
    // Records which pens occur, so repeated pens give one row each, in kLegend's order rather than
    // the order of lines.
    std::array<bool, kLegend.size()> used{};
    for (const PreviewLine& line : lines) {
        for (std::size_t i = 0; i < kLegend.size(); ++i) {
            if (kLegend[i].pen == line.pen) used[i] = true;
        }
    }
    std::vector<LegendEntry> rows;
    for (std::size_t i = 0; i < kLegend.size(); ++i) {
        if (used[i]) rows.push_back(kLegend[i]);
    }
    return rows;
}

// Liang-Barsky clipping: the part of the line inside the box is not empty.
bool LineCrossesBox(const PictureBox& box, double x1, double y1, double x2, double y2) {
    const double dx = x2 - x1, dy = y2 - y1;
    // Each pair bounds t from one side: a negative p enters the box and raises t0, a positive p
    // leaves and lowers t1, a zero p runs parallel to that side and is outside when q is negative.
    // A single point, with dx and dy both 0, counts as crossing exactly when it lies inside the
    // box or on its edge.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - box.left, box.left + box.width - x1, y1 - box.top,
                         box.top + box.height - y1};
    double t0 = 0.0, t1 = 1.0;
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
        if (t0 > t1) return false;
    }
    return true;
}

PictureBox PlaceLegend(double width, double height, int picturewidth, int pictureheight,
                       double margin, const std::vector<PreviewLine>& lines,
                       const std::vector<PicturePoint>& marks) {
    const double right = picturewidth - margin - width;
    const double bottom = pictureheight - margin - height;
    const PictureBox corners[] = {{margin, margin, width, height},
                                  {right, margin, width, height},
                                  {margin, bottom, width, height},
                                  {right, bottom, width, height}};
    // Only with exactly two marks is the second treated as the end and given its possibly enlarged
    // radius.
    std::vector<int> radii(marks.size(), kMarkRadius);
    if (marks.size() == 2) radii[1] = EndMarkRadius(marks[0], marks[1]);
    const PictureBox* best = &corners[0];
    // Starts above any count; the strict comparison keeps the earlier corner on a tie, and a
    // corner that hides nothing ends the search.
    std::size_t fewest = static_cast<std::size_t>(-1);
    for (const PictureBox& corner : corners) {
        std::size_t hidden = 0;
        for (const PreviewLine& l : lines) hidden += LineCrossesBox(corner, l.x1, l.y1, l.x2, l.y2);
        for (std::size_t i = 0; i < marks.size(); ++i) {
            const double r = radii[i];
            // The mark is tested as a point against the box grown by its radius on every side, so
            // it is counted whenever its dot overlaps the legend.
            const PictureBox around{corner.left - r, corner.top - r, corner.width + 2 * r,
                                    corner.height + 2 * r};
            hidden += LineCrossesBox(around, marks[i].x, marks[i].y, marks[i].x, marks[i].y);
        }
        if (hidden < fewest) {
            fewest = hidden;
            best = &corner;
        }
        if (fewest == 0) break;
    }
    return *best;
}

bool LegendBox(std::size_t rows, double textwidth, double rowheight, int picturewidth,
               int pictureheight, const std::vector<PreviewLine>& lines,
               const std::vector<PicturePoint>& marks, PictureBox& box) {
    if (rows == 0) return false;
    // For example, textwidth 60 with 3 rows of 14 gives 12 + 18 + 6 + 60 = 96 wide by 12 + 42 = 54
    // high.
    const double width = 2 * kLegendPadding + kLegendStroke + kLegendGap + textwidth;
    const double height = 2 * kLegendPadding + rowheight * static_cast<double>(rows);
    if (width > picturewidth / 2.0 || height > pictureheight / 2.0) return false;
    box = PlaceLegend(width, height, picturewidth, pictureheight, kLegendPadding, lines, marks);
    return true;
}
