#include "routing/route.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>

#include "base/free_memory.h"
#include "routing/networks.h"
#include "routing/nodes.h"
#include "routing/order.h"
#include "routing/spatial.h"

namespace {

// Runs at least this large (in bytes) are made only after the memory freed before them goes
// back to the system.
constexpr std::size_t kReturnFreedRunBytes = std::size_t{16} << 20;

// A stretch of one piece between two nodes: the edge of the network.
// Kept small (there is one per edge, a million on a large drawing): the pieces are counted
// in int like the nodes, and a piece of more than four billion points cannot be held anyway.
struct Stretch {
    std::uint32_t piece = 0;
    std::uint32_t first = 0, last = 0;  // point indices within the piece
};

// A run that ends where it starts: it may be entered at any of its points.
bool Closed(const RunView& run) {
    return run.front().x == run.back().x && run.front().y == run.back().y;
}

bool Finite(const PlanePoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Drops what cannot be stitched: pieces with a point that is not a number, fewer than two
// distinct points, or no length; repeated points within a piece are stitched once. A DOT or
// DASH piece keeps only its two ends (its start may equal its end: a tie-off in place).
// distinct: no point of a piece equals the one before it; finite: every coordinate is a
// finite number (nothing to look for).
void Clean(PieceTable& pieces, bool distinct, bool finite) {
    pieces.Rewrite([distinct, finite](PieceKind kind, PlanePoint* first, PlanePoint* last) {
        if (last - first < 2 || (!finite && !std::all_of(first, last, Finite))) return first;
        if (kind != PieceKind::kStitch) {
            first[1] = last[-1];
            return first + 2;
        }
        if (!distinct) last = std::unique(first, last, SamePlace);
        return last - first < 2 ? first : last;
    });
}

double StretchLength(const PlanePoint* pts, std::size_t first, std::size_t last) {
    double length = 0;
    for (std::size_t i = first; i < last; ++i) length += spatial::Distance(pts[i], pts[i + 1]);
    return length;
}

// An end that touches a short stretch of a curve between two of its points (a line ending
// on an arc) becomes a point of that curve, so that the two meet. Only stretches up to a
// fiftieth of the drawing's size are searched, which keeps the search short on drawings of
// long crossing lines; curves come in short stretches.
// Within a block of points with a node near it, the few points looked at together before
// each is looked at on its own for a node to cut at.
constexpr std::size_t kFew = 4;

// Pieces of more than kListedPoints points have their blocks near a node listed: a short
// piece is a block or two, as cheap to look at again as to list (and a drawing of a million
// short pieces would hold a million blocks).
constexpr std::size_t kListedPoints = 64;

// near: the blocks of points (first and last point, after the insertions) of each piece
// marked in `listed` (those of more than kListedPoints points) that a node may lie within the
// tolerance of; every other point of such a piece lies farther than that from every node.
// Left empty, and false returned, when nothing was looked at.
bool AddTouchingEnds(PieceTable& pieces, const std::vector<PlanePoint>& nodes, double tolerance,
                     std::vector<std::pair<std::size_t, std::size_t>>& near,
                     std::vector<bool>& listed) {
    near.clear();
    listed.assign(pieces.size(), false);
    if (nodes.size() < 2) return false;
    for (std::size_t k = 0; k < pieces.size(); ++k) listed[k] = pieces.Count(k) > kListedPoints;
    double lox = INFINITY, loy = INFINITY, hix = -INFINITY, hiy = -INFINITY;
    for (const PlanePoint& p : nodes) {
        lox = std::min(lox, p.x), loy = std::min(loy, p.y);
        hix = std::max(hix, p.x), hiy = std::max(hiy, p.y);
    }
    const double longest = ((hix - lox) + (hiy - loy)) / 50;
    // Which nodes come back, not in what order, decides what is added (they are sorted along
    // the stretch): a grid finds the same ones as a tree, for less.
    const spatial::Grid<PlanePoint> index(nodes);
    std::vector<std::size_t> hits;
    std::vector<std::pair<double, std::size_t>> inside;  // place along the stretch, node
    std::vector<PieceTable::Insertion> added;
    const PlanePoints& pts = pieces.points();
    // The stretches go in blocks: one look at the grid around the whole block first, and only
    // a block with a node near it is searched stretch by stretch (curves far from any end, the
    // most of a drawing, cost one look per block).
    constexpr std::size_t kBlock = 32;
    auto reach = [tolerance, longest](const PlanePoint& a, const PlanePoint& b, double& length) {
        const double dx = b.x - a.x, dy = b.y - a.y;
        length = std::sqrt(dx * dx + dy * dy);
        return length > 2 * tolerance && length <= longest;
    };
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        if (pieces.Kind(k) != PieceKind::kStitch) continue;
        for (std::size_t b = pieces.Begin(k); b + 1 < pieces.End(k); b += kBlock) {
            const std::size_t e = std::min(b + kBlock, pieces.End(k) - 1);
            // A node that touches a stretch lies within the tolerance of it, so within the
            // box around the block's points grown by the tolerance. A block of one stretch
            // (a piece of one line) is searched as that stretch alone.
            if (e - b > 1) {
                double blox, bloy, bhix, bhiy;
                ReachBox(pts.data() + b, pts.data() + e + 1, tolerance, blox, bloy, bhix, bhiy);
                if (!index.AnyInBox(blox, bloy, bhix, bhiy)) continue;
            }
            if (listed[k]) near.emplace_back(b, e);
            for (std::size_t i = b; i < e; ++i) {
                const PlanePoint &a = pts[i], &c = pts[i + 1];
                const double dx = c.x - a.x, dy = c.y - a.y, length2 = dx * dx + dy * dy;
                double length = 0;
                inside.clear();
                if (reach(a, c, length)) {
                    const PlanePoint mid{(a.x + c.x) / 2, (a.y + c.y) / 2};
                    index.Within(mid, length / 2 + tolerance, hits);
                    for (std::size_t n : hits) {
                        const PlanePoint& p = nodes[n];
                        const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2;
                        // Strictly inside, by more than the tolerance from either end.
                        if (t * length <= tolerance || (1 - t) * length <= tolerance) continue;
                        const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
                        if (ex * ex + ey * ey <= tolerance * tolerance) inside.emplace_back(t, n);
                    }
                }
                std::sort(inside.begin(), inside.end());
                for (const auto& [t, n] : inside) {
                    (void)t;
                    added.push_back({i + 1, nodes[n]});
                }
            }
        }
    }
    pieces.Insert(added);
    // A point moves up by the points put in before it; those put in before a block's points
    // (after its first) fall inside it.
    for (std::size_t r = 0, j = 0, k = 0; r < near.size(); ++r) {
        while (j < added.size() && added[j].before <= near[r].first) ++j;
        while (k < added.size() && added[k].before <= near[r].second) ++k;
        near[r].first += j, near[r].second += k;
    }
    return true;
}

}  // namespace

Route RoutePieceTable(PieceTable pieces, const RouteOptions& options) {
    const double tolerance =
        std::isfinite(options.jointolerance) ? std::max(0.0, options.jointolerance) : 0.0;

    Route route;
    route.stats.pieces = pieces.size();
    Clean(pieces, options.distinct, options.finite);
    if (pieces.empty()) return route;

    // Ends that meet become one node, and every end moves onto its node exactly.
    NodeGrouping nodes = GroupEnds(pieces, tolerance);
    Point corner{INFINITY, INFINITY, 0};
    PlanePoints& pts = pieces.points();
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        // A straight piece whose two ends joined into one node through the ends of others
        // between them would shrink to nothing: it keeps its own ends, as a run of its own.
        if (pieces.Kind(k) == PieceKind::kStitch && pieces.Count(k) == 2 &&
            nodes.node[2 * k] == nodes.node[2 * k + 1]) {
            nodes.node[2 * k] = static_cast<int>(nodes.position.size());
            nodes.position.push_back(pieces.Front(k));
            nodes.node[2 * k + 1] = static_cast<int>(nodes.position.size());
            nodes.position.push_back(pieces.Back(k));
        }
        pts[pieces.Begin(k)] = nodes.position[nodes.node[2 * k]];
        pts[pieces.End(k) - 1] = nodes.position[nodes.node[2 * k + 1]];
    }
    {
        PlanePoint low{corner.x, corner.y}, high{-INFINITY, -INFINITY};
        WidenBox(pts.data(), pts.data() + pts.size(), low, high);
        corner.x = low.x, corner.y = low.y;
    }
    std::vector<std::pair<std::size_t, std::size_t>> near;
    std::vector<bool> listed;
    const bool looked =
        tolerance > 0 && AddTouchingEnds(pieces, nodes.position, tolerance, near, listed);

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
        for (std::size_t k = 0; k < pieces.size(); ++k)
            if (pieces.Kind(k) == PieceKind::kStitch && pieces.Count(k) > 2) {
                index = std::make_unique<NodeIndex>(nodes.position);
                break;
            }
        // Without it the node positions are not looked at again (every end sits on its node).
        if (!index) nodes.position = std::vector<PlanePoint>();
        // The points of the piece that cutting moved, with where they were.
        std::vector<std::pair<std::size_t, PlanePoint>> unsnapped;
        std::size_t nearat = 0;  // the first block of near not passed yet
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            PlanePoint* piece = pts.data() + pieces.Begin(k);
            const std::size_t count = pieces.Count(k);
            const bool stitch = pieces.Kind(k) == PieceKind::kStitch;
            std::size_t first = 0;
            int from = nodes.node[2 * k];
            auto add = [&](std::size_t last, int to) {
                const double length = stitch ? StretchLength(piece, first, last) : 0.0;
                // A stretch that snapping to a node shrank to nothing is not an edge.
                if (stitch && from == to && length == 0) {
                    first = last;
                    return;
                }
                Stretch s;
                s.piece = static_cast<std::uint32_t>(k);
                s.first = static_cast<std::uint32_t>(first);
                s.last = static_cast<std::uint32_t>(last);
                stretches.push_back(s);
                NetworkEdge e;
                e.a = from, e.b = to;
                e.length = length;
                e.retraceable = stitch;
                edges.push_back(e);
                first = last;
                from = to;
            };
            if (index && stitch && count > 2) {
                const std::size_t before = edges.size();
                bool cut = false;
                // The points between b and e (not e) that lie on a node cut the piece there.
                auto cutat = [&](std::size_t b, std::size_t e) {
                    for (std::size_t i = b; i < e; ++i) {
                        // A few points with no node near them have none to cut at.
                        if ((i - b) % kFew == 0 &&
                            !index->AnyNear(piece + i, piece + std::min(i + kFew, e), tolerance)) {
                            i = std::min(i + kFew, e) - 1;
                            continue;
                        }
                        const int node = index->Find(piece[i], tolerance);
                        if (node < 0) continue;
                        if (!cut) unsnapped.clear();
                        cut = true;
                        unsnapped.emplace_back(i, piece[i]);
                        piece[i] = nodes.position[node];
                        add(i, node);
                    }
                };
                if (looked && listed[k]) {
                    // Only the blocks the touching ends found a node near, in order (each
                    // point once: neighbouring blocks share a point).
                    const std::size_t at = pieces.Begin(k);
                    std::size_t next = 1;
                    for (; nearat < near.size() && near[nearat].first < at + count - 1; ++nearat) {
                        if (near[nearat].second < at + 1) continue;
                        const std::size_t b = std::max(next, near[nearat].first - at);
                        const std::size_t e = std::min(count - 1, near[nearat].second - at + 1);
                        if (b < e) cutat(b, e), next = e;
                    }
                } else {
                    // In blocks: a block with no node near it has no point to cut at.
                    constexpr std::size_t kBlock = 32;
                    for (std::size_t b = 1; b + 1 < count; b += kBlock) {
                        const std::size_t e = std::min(b + kBlock, count - 1);
                        if (index->AnyNear(piece + b, piece + e, tolerance)) cutat(b, e);
                    }
                }
                // A small curve near a node (a tiny circle) could lose every stretch to
                // the node: then it is not cut at all.
                if (cut && edges.size() == before && from == nodes.node[2 * k + 1] &&
                    StretchLength(piece, first, count - 1) == 0) {
                    for (const auto& [i, p] : unsnapped) piece[i] = p;
                    first = 0;
                    from = nodes.node[2 * k];
                }
            }
            add(count - 1, nodes.node[2 * k + 1]);
        }
    }

    // What is no longer needed goes before the runs are copied out: on a drawing of a million
    // lines these take as much memory as the runs.
    nodes = NodeGrouping();
    // Every edge is walked once, some a second time.
    for (const NetworkEdge& e : edges) route.stats.stitchedlength += e.length;
    NetworkWalks walks = WalkNetworks(nodecount, std::move(edges), options.retrace, options.effort);
    route.stats.networks = walks.networks;
    route.stats.retracedlength = walks.retracedlength;
    route.stats.stitchedlength += walks.retracedlength;

    // Each trail becomes a run of points; a DOT or DASH piece is its start, its marker, its end.
    // Room for the runs' points: each run its first point, then each step its points but the
    // one it shares with the step before; a DOT or DASH piece adds its marker and end.
    const std::size_t trails = walks.TrailCount();
    std::size_t room = trails;
    for (const WalkStep& step : walks.steps) {
        const Stretch& s = stretches[step.edge];
        room += pieces.Kind(s.piece) != PieceKind::kStitch ? 2 : s.last - s.first;
    }
    // Large runs are arrays of their own, which the blocks freed by the steps before (node
    // groups, edges, search trees) cannot serve: those go back to the system first, or a
    // drawing of a million arcs would hold both. Smaller ones leave the freed blocks with
    // the process, where what is made next (the pattern's bytes among them) finds them
    // without faulting fresh pages in: on a drawing of 100,000 segments, a third of its
    // page faults.
    if (room * sizeof(Point) >= kReturnFreedRunBytes) ReturnFreedMemory();
    // A path of one trail that does not end where it starts is the one run, which the order
    // of runs only turns round or not by where its two ends lie: decided from the ends before
    // it is written, it is written the right way round (instead of written, then reversed).
    std::vector<RunPlacement> placements;
    bool flipped = false;  // the one trail written from its last step to its first
    if (trails == 1) {
        auto endpoint = [&](const WalkStep& step, bool start) {
            const Stretch& s = stretches[step.edge];
            const PlanePoint& p =
                pts[pieces.Begin(s.piece) + (step.forward == start ? s.first : s.last)];
            return Point{p.x, p.y, 0};
        };
        const Point front = endpoint(walks.steps[walks.start[0]], true);
        const Point back = endpoint(walks.steps[walks.start[1] - 1], false);
        if (front.x != back.x || front.y != back.y) {
            RunTable ends;
            ends.points = {front, back};
            ends.EndRun();
            placements =
                OrderRuns(ends, corner, options.improve, options.effort, &route.stats.jumplength);
            flipped = placements.size() == 1 && placements[0].reversed;
        }
    }
    // Written through a cursor into room made up front: the steps add a point or more each,
    // hundreds of thousands on a long path.
    RunTable runs;
    runs.start.reserve(trails + 1);
    runs.points.reserve(room);
    OfferHugePages(runs.points.data(), room * sizeof(Point));
    runs.points.resize(room);
    Point* out = runs.points.data();
    // The points of one step, walked forward or back, after those of the run so far (begin).
    auto emit = [&](const WalkStep& step, bool forward, const Point* begin) {
        const Stretch& s = stretches[step.edge];
        const PlanePoint* piece = pts.data() + pieces.Begin(s.piece);
        const PieceKind kind = pieces.Kind(s.piece);
        if (kind != PieceKind::kStitch) {
            const PlanePoint& a = piece[forward ? s.first : s.last];
            const PlanePoint& b = piece[forward ? s.last : s.first];
            if (out == begin) *out++ = {a.x, a.y, 0};
            *out++ = *MarkerFor(kind);
            *out++ = {b.x, b.y, 0};
            return;
        }
        // Points that snapping made equal to their neighbour are stitched once. A run
        // never ends at a marker, so the last point is a drawing point (z = 0).
        auto take = [&](const PlanePoint& p) {
            if (out == begin || out[-1].x != p.x || out[-1].y != p.y) *out++ = {p.x, p.y, 0};
        };
        if (forward) {
            for (std::size_t i = s.first; i <= s.last; ++i) take(piece[i]);
        } else {
            for (std::size_t i = s.last + 1; i-- > s.first;) take(piece[i]);
        }
    };
    for (std::size_t t = 0; t < trails; ++t) {
        const Point* const begin = out;
        if (flipped) {
            for (std::size_t k = walks.start[t + 1]; k-- > walks.start[t];)
                emit(walks.steps[k], !walks.steps[k].forward, begin);
        } else {
            for (std::size_t k = walks.start[t]; k < walks.start[t + 1]; ++k)
                emit(walks.steps[k], walks.steps[k].forward, begin);
        }
        runs.start.push_back(static_cast<std::size_t>(out - runs.points.data()));
    }
    runs.points.resize(runs.start.back());
    walks = NetworkWalks();
    stretches = std::vector<Stretch>();
    pieces.Release();

    if (placements.empty())
        placements =
            OrderRuns(runs, corner, options.improve, options.effort, &route.stats.jumplength);
    route.stats.runs = placements.size();
    route.stats.jumps = placements.empty() ? 0 : placements.size() - 1;

    if (placements.size() == 1) {
        // One run: the table is that run, and becomes the path in place, without a copy of
        // the whole drawing.
        std::vector<Point>& run = runs.points;
        const std::size_t entry = placements[0].entry;
        if (Closed(runs[0])) {
            // Entered at `entry`: every point once from there round to it again.
            run.pop_back();
            std::rotate(run.begin(), run.begin() + static_cast<std::ptrdiff_t>(entry), run.end());
            run.push_back(run.front());
        } else if (placements[0].reversed && !flipped) {
            std::reverse(run.begin(), run.end());
        }
        route.path = std::move(run);
        return route;
    }
    route.path.reserve(placements.size() + runs.points.size());
    for (const RunPlacement& p : placements) {
        if (!route.path.empty()) route.path.push_back(kDashMarker);
        const RunView run = runs[p.run];
        const std::size_t n = run.size();
        if (Closed(run)) {
            for (std::size_t t = 0; t < n; ++t) route.path.push_back(run[(p.entry + t) % (n - 1)]);
        } else if (p.reversed) {
            route.path.insert(route.path.end(), std::make_reverse_iterator(run.end()),
                              std::make_reverse_iterator(run.begin()));
        } else {
            route.path.insert(route.path.end(), run.begin(), run.end());
        }
    }
    return route;
}

PieceTable TableOf(const std::vector<RoutePiece>& pieces) {
    std::size_t points = 0;
    for (const RoutePiece& piece : pieces) points += piece.points.size();
    PieceTable table;
    table.Reserve(pieces.size(), points);
    for (const RoutePiece& piece : pieces) {
        for (const Point& p : piece.points) table.Add({p.x, p.y});
        table.EndPiece(piece.kind);
    }
    return table;
}

Route RoutePieces(const std::vector<RoutePiece>& pieces, const RouteOptions& options) {
    return RoutePieceTable(TableOf(pieces), options);
}
