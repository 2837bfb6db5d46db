#include "routing/route.h"

#include <algorithm>
#include <array>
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

// An end that touches a short stretch of a curve between two of its points (a line ending
// on an arc) becomes a point of that curve, so that the two meet. Only stretches up to a
// fiftieth of the drawing's size are searched, which keeps the search short on drawings of
// long crossing lines; curves come in short stretches.
void AddTouchingEnds(std::vector<RoutePiece>& pieces, const std::vector<Point>& nodes,
                     double tolerance) {
    if (nodes.size() < 2) return;
    double lox = INFINITY, loy = INFINITY, hix = -INFINITY, hiy = -INFINITY;
    std::vector<std::array<double, 2>> where;
    where.reserve(nodes.size());
    for (const Point& p : nodes) {
        where.push_back({p.x, p.y});
        lox = std::min(lox, p.x), loy = std::min(loy, p.y);
        hix = std::max(hix, p.x), hiy = std::max(hiy, p.y);
    }
    const double longest = ((hix - lox) + (hiy - loy)) / 50;
    const spatial::Index index(std::move(where));
    std::vector<std::size_t> hits;
    std::vector<std::pair<double, std::size_t>> inside;  // place along the stretch, node
    for (RoutePiece& piece : pieces) {
        if (piece.kind != PieceKind::kStitch) continue;
        std::vector<Point>& pts = piece.points;
        std::vector<Point> out;
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
            const Point &a = pts[i], &b = pts[i + 1];
            const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
            const double length = std::sqrt(length2);
            inside.clear();
            if (length > 2 * tolerance && length <= longest) {
                const Point mid{(a.x + b.x) / 2, (a.y + b.y) / 2, 0};
                index.Within(mid, length / 2 + tolerance, hits);
                for (std::size_t n : hits) {
                    const Point& p = nodes[n];
                    const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2;
                    // Strictly inside, by more than the tolerance from either end.
                    if (t * length <= tolerance || (1 - t) * length <= tolerance) continue;
                    const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
                    if (ex * ex + ey * ey <= tolerance * tolerance) inside.emplace_back(t, n);
                }
            }
            if (!inside.empty() && out.empty()) out.assign(pts.begin(), pts.begin() + i + 1);
            std::sort(inside.begin(), inside.end());
            for (const auto& [t, n] : inside) {
                (void)t;
                out.push_back(nodes[n]);
            }
            if (!out.empty()) out.push_back(b);
        }
        if (!out.empty()) pts = std::move(out);
    }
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
    NodeGrouping nodes = GroupEnds(pieces, tolerance);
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
    if (tolerance > 0) AddTouchingEnds(pieces, nodes.position, tolerance);

    // The edges of the networks. A piece that passes through the end of another (a line
    // ending on a corner) is cut there, so the two meet: one network, walked in one run with
    // retracing, and never in more runs without (cutting only adds ways to go on).
    std::vector<Stretch> stretches;
    std::vector<NetworkEdge> edges;
    stretches.reserve(pieces.size());
    edges.reserve(pieces.size());
    const int nodecount = static_cast<int>(nodes.position.size());
    {
        // The index is only needed when some piece has points between its ends.
        std::unique_ptr<NodeIndex> index;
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
                const double length = stitch ? StretchLength(pts, first, last) : 0.0;
                // A stretch that snapping to a node shrank to nothing is not an edge.
                if (stitch && from == to && length == 0) {
                    first = last;
                    return;
                }
                Stretch s;
                s.piece = k, s.first = first, s.last = last;
                stretches.push_back(s);
                NetworkEdge e;
                e.a = from, e.b = to;
                e.length = length;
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

    // What is no longer needed goes before the runs are copied out: on a drawing of a million
    // lines these take as much memory as the runs.
    nodes = NodeGrouping();
    const NetworkWalks walks = WalkNetworks(nodecount, edges, options.retrace, deadline);
    route.stats.networks = walks.networks;
    route.stats.retracedlength = walks.retracedlength;
    // Every edge is walked once, some a second time.
    for (const NetworkEdge& e : edges) route.stats.stitchedlength += e.length;
    route.stats.stitchedlength += walks.retracedlength;
    edges = std::vector<NetworkEdge>();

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
            // Points that snapping made equal to their neighbour are stitched once.
            auto take = [&](const Point& p) {
                if (run.empty() || run.back().x != p.x || run.back().y != p.y ||
                    run.back().z != p.z)
                    run.push_back(p);
            };
            if (step.forward) {
                for (std::size_t i = s.first; i <= s.last; ++i) take(piece.points[i]);
            } else {
                for (std::size_t i = s.last + 1; i-- > s.first;) take(piece.points[i]);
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
