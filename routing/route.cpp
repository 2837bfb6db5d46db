#include "routing/route.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

#include "routing/networks.h"
#include "routing/nodes.h"
#include "routing/order.h"
#include "routing/spatial.h"

namespace {

using Clock = std::chrono::steady_clock;

// A stretch of one piece between two nodes: the edge of the network.
struct Stretch {
    std::size_t piece = 0;
    std::size_t first = 0, last = 0;  // point indices within the piece
};

bool Finite(const Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Drops what cannot be stitched: pieces with a point that is not a number, fewer than two
// distinct points, or no length; repeated points within a piece are stitched once. A DOT or
// DASH piece keeps only its two ends (its start may equal its end: a tie-off in place).
void Clean(std::vector<RoutePiece>& pieces) {
    std::size_t kept = 0;
    for (RoutePiece& piece : pieces) {
        auto& pts = piece.points;
        if (pts.size() < 2 || !std::all_of(pts.begin(), pts.end(), Finite)) continue;
        for (Point& p : pts) p.z = 0;
        if (piece.kind != PieceKind::kStitch) {
            pts = {pts.front(), pts.back()};
        } else {
            pts.erase(std::unique(
                          pts.begin(), pts.end(),
                          [](const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }),
                      pts.end());
            if (pts.size() < 2) continue;
        }
        if (&pieces[kept] != &piece) pieces[kept] = std::move(piece);
        ++kept;
    }
    pieces.resize(kept);
}

double StretchLength(const std::vector<Point>& pts, std::size_t first, std::size_t last) {
    double length = 0;
    for (std::size_t i = first; i < last; ++i) length += spatial::Distance(pts[i], pts[i + 1]);
    return length;
}

}  // namespace

Route RoutePieces(std::vector<RoutePiece> pieces, const RouteOptions& options) {
    const double budget =
        std::isfinite(options.timebudgetseconds) ? std::max(0.0, options.timebudgetseconds) : 0.0;
    const Clock::time_point deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(std::min(budget, 1e6)));
    const double tolerance =
        std::isfinite(options.jointolerance) ? std::max(0.0, options.jointolerance) : 0.0;

    Route route;
    route.stats.pieces = pieces.size();
    Clean(pieces);
    if (pieces.empty()) return route;

    // Ends that meet become one node, and every end moves onto its node exactly.
    std::vector<Point> ends;
    ends.reserve(2 * pieces.size());
    for (const RoutePiece& piece : pieces) {
        ends.push_back(piece.points.front());
        ends.push_back(piece.points.back());
    }
    NodeGrouping nodes = GroupPoints(ends, tolerance);
    ends.clear();
    ends.shrink_to_fit();
    Point corner{INFINITY, INFINITY, 0};
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        auto& pts = pieces[k].points;
        const Point& a = nodes.position[nodes.node[2 * k]];
        const Point& b = nodes.position[nodes.node[2 * k + 1]];
        pts.front().x = a.x, pts.front().y = a.y;
        pts.back().x = b.x, pts.back().y = b.y;
        for (const Point& p : pts)
            corner.x = std::min(corner.x, p.x), corner.y = std::min(corner.y, p.y);
    }

    // The edges of the networks. When walking networks in one run, a piece that passes
    // through the end of another (a line ending on a corner) is cut there, so the two meet.
    std::vector<Stretch> stretches;
    std::vector<NetworkEdge> edges;
    stretches.reserve(pieces.size());
    edges.reserve(pieces.size());
    const int nodecount = static_cast<int>(nodes.position.size());
    {
        // The index is only needed when some piece has points between its ends.
        std::unique_ptr<NodeIndex> index;
        if (options.retrace)
            for (const RoutePiece& piece : pieces)
                if (piece.kind == PieceKind::kStitch && piece.points.size() > 2) {
                    index = std::make_unique<NodeIndex>(nodes.position);
                    break;
                }
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            auto& pts = pieces[k].points;
            const bool stitch = pieces[k].kind == PieceKind::kStitch;
            std::size_t first = 0;
            int from = nodes.node[2 * k];
            auto add = [&](std::size_t last, int to) {
                Stretch s;
                s.piece = k, s.first = first, s.last = last;
                stretches.push_back(s);
                NetworkEdge e;
                e.a = from, e.b = to;
                e.length = stitch ? StretchLength(pts, first, last) : 0.0;
                e.retraceable = stitch;
                edges.push_back(e);
                first = last;
                from = to;
            };
            if (index && stitch) {
                for (std::size_t i = 1; i + 1 < pts.size(); ++i) {
                    const int node = index->Find(pts[i], tolerance);
                    if (node < 0) continue;
                    pts[i].x = nodes.position[node].x, pts[i].y = nodes.position[node].y;
                    add(i, node);
                }
            }
            add(pts.size() - 1, nodes.node[2 * k + 1]);
        }
    }

    const NetworkWalks walks = WalkNetworks(nodecount, edges, options.retrace, deadline);
    route.stats.networks = walks.networks;
    route.stats.retracedlength = walks.retracedlength;

    // Each trail becomes a run of points; a DOT or DASH piece is its start, its marker, its end.
    std::vector<std::vector<Point>> runs;
    runs.reserve(walks.trails.size());
    for (const auto& trail : walks.trails) {
        std::vector<Point> run;
        for (const WalkStep& step : trail) {
            const Stretch& s = stretches[step.edge];
            const RoutePiece& piece = pieces[s.piece];
            if (piece.kind != PieceKind::kStitch) {
                const Point& a = piece.points[step.forward ? s.first : s.last];
                const Point& b = piece.points[step.forward ? s.last : s.first];
                if (run.empty()) run.push_back(a);
                run.push_back(piece.kind == PieceKind::kDot ? kDotMarker : kDashMarker);
                run.push_back(b);
                continue;
            }
            route.stats.stitchedlength += edges[step.edge].length;
            if (step.forward) {
                for (std::size_t i = s.first + (run.empty() ? 0 : 1); i <= s.last; ++i)
                    run.push_back(piece.points[i]);
            } else {
                for (std::size_t i = s.last + 1 - (run.empty() ? 0 : 1); i-- > s.first;)
                    run.push_back(piece.points[i]);
            }
        }
        runs.push_back(std::move(run));
    }
    pieces.clear();
    pieces.shrink_to_fit();

    const std::vector<RunPlacement> placements = OrderRuns(runs, corner, options.improve, deadline);
    route.stats.runs = placements.size();
    route.stats.jumps = placements.empty() ? 0 : placements.size() - 1;
    route.stats.jumplength = JumpLength(runs, placements);

    std::size_t total = placements.size();
    for (const auto& run : runs) total += run.size();
    route.path.reserve(total);
    for (const RunPlacement& p : placements) {
        if (!route.path.empty()) route.path.push_back(kDashMarker);
        std::vector<Point>& run = runs[p.run];
        const std::size_t n = run.size();
        const bool closed = run.front().x == run.back().x && run.front().y == run.back().y;
        if (closed) {
            for (std::size_t t = 0; t < n; ++t) route.path.push_back(run[(p.entry + t) % (n - 1)]);
        } else if (p.reversed) {
            route.path.insert(route.path.end(), run.rbegin(), run.rend());
        } else {
            route.path.insert(route.path.end(), run.begin(), run.end());
        }
        run.clear();
        run.shrink_to_fit();
    }
    return route;
}
