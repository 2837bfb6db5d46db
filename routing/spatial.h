// The spatial index the routing uses: nanoflann's static k-d tree over 2-D points. Searches
// take a filter, so points of runs already placed (or of the run asking) are passed over
// without taking them out of the tree; nanoflann's own result sets have no filter, hence the
// small ones here. A k-d tree is chosen over Boost.Geometry's R-tree because its k-nearest
// searches are several times faster on the hundreds of thousands of queries a large drawing
// asks, and removing points (the R-tree's advantage) is not needed with filters.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <nanoflann.hpp>
#include <utility>
#include <vector>

#include "base/point.h"

namespace spatial {

// Plain square root of the sum of squares: std::hypot guards against overflow that drawing
// coordinates never reach, and costs several times as much in the ordering's inner loops.
// Any point type with x and y (drawing points, plane points) will do.
template <typename P>
inline double Distance(const P& a, const P& b) {
    const double dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Squared distance and position in the index of a point found.
using Found = std::pair<double, std::size_t>;

// The points an index is built over: its own copy of them.
struct OwnedPoints {
    std::vector<std::array<double, 2>> points;
    std::size_t kdtree_get_point_count() const { return points.size(); }
    double kdtree_get_pt(std::size_t i, std::size_t dim) const { return points[i][dim]; }
    template <typename Box>
    bool kdtree_get_bbox(Box&) const {
        return false;
    }
};

// Points of any type with x and y, held elsewhere: they must outlive the index, unchanged.
template <typename P>
struct PointsView {
    const std::vector<P>* points;
    std::size_t kdtree_get_point_count() const { return points->size(); }
    double kdtree_get_pt(std::size_t i, std::size_t dim) const {
        return dim == 0 ? (*points)[i].x : (*points)[i].y;
    }
    template <typename Box>
    bool kdtree_get_bbox(Box&) const {
        return false;
    }
};

template <typename Cloud>
class BasicIndex {
public:
    // The tree keeps a reference to the points: both live on the heap, so an index may move.
    explicit BasicIndex(Cloud cloud) : cloud_(std::make_unique<Cloud>(std::move(cloud))) {
        if (size() == 0) return;
        tree_ = std::make_unique<Tree>(2, *cloud_, nanoflann::KDTreeSingleIndexAdaptorParams(16));
        tree_->buildIndex();
    }

    std::size_t size() const { return cloud_->kdtree_get_point_count(); }

    // The up to k points nearest to p that `accept` takes, nearest first.
    template <typename P, typename Accept>
    void Nearest(const P& p, std::size_t k, Accept accept, std::vector<Found>& out) const {
        out.clear();
        if (k == 0 || size() == 0) return;
        Nearest_<Accept> result{k, accept, out};
        const double q[2] = {p.x, p.y};
        tree_->findNeighbors(result, q, nanoflann::SearchParams());
    }

    // The point nearest to p that `accept` takes: its squared distance and position, or
    // position size() when there is none.
    template <typename P, typename Accept>
    Found Nearest(const P& p, Accept accept) const {
        return Nearest(p, accept, std::numeric_limits<double>::infinity());
    }
    // The same among the points whose squared distance is below `below`: the tree passes
    // over every branch farther than that, so a search that finds nothing near is short. What
    // it finds is what the search without the bound finds, when that lies below it.
    template <typename P, typename Accept>
    Found Nearest(const P& p, Accept accept, double below) const {
        Nearest1_<Accept> result{accept, {below, size()}};
        if (size() == 0) return result.best;
        const double q[2] = {p.x, p.y};
        tree_->findNeighbors(result, q, nanoflann::SearchParams());
        return result.best;
    }

    // The same, and the squared distance of the next nearest point that `accept` takes
    // (infinity when there is none): whether the nearest one is clear of the rest.
    template <typename P, typename Accept>
    std::pair<Found, double> NearestTwo(const P& p, Accept accept) const {
        Nearest2_<Accept> result{accept,
                                 {std::numeric_limits<double>::infinity(), size()},
                                 std::numeric_limits<double>::infinity()};
        if (size() > 0) {
            const double q[2] = {p.x, p.y};
            tree_->findNeighbors(result, q, nanoflann::SearchParams());
        }
        return {result.best, result.next};
    }

    // Every point within `radius` of p (the radius included; 0: points equal to p).
    template <typename P>
    void Within(const P& p, double radius, std::vector<std::size_t>& out) const {
        out.clear();
        if (size() == 0) return;
        const double radius2 = radius * radius;
        Within_ result{radius2, std::nextafter(radius2, std::numeric_limits<double>::infinity()),
                       out};
        const double q[2] = {p.x, p.y};
        tree_->findNeighbors(result, q, nanoflann::SearchParams());
    }

private:
    using Tree = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<double, Cloud>,
                                                     Cloud, 2, std::size_t>;

    template <typename Accept>
    struct Nearest_ {
        std::size_t k;
        Accept& accept;
        std::vector<Found>& out;
        double worstDist() const {
            return out.size() < k ? std::numeric_limits<double>::infinity() : out.back().first;
        }
        bool full() const { return out.size() == k; }
        std::size_t size() const { return out.size(); }
        bool addPoint(double d, std::size_t i) {
            if (!accept(i)) return true;
            const Found f{d, i};
            out.insert(std::upper_bound(out.begin(), out.end(), f), f);
            if (out.size() > k) out.pop_back();
            return true;
        }
    };

    template <typename Accept>
    struct Nearest1_ {
        Accept& accept;
        Found best;
        double worstDist() const { return best.first; }
        bool full() const { return true; }
        std::size_t size() const { return 1; }
        bool addPoint(double d, std::size_t i) {
            if (d < best.first && accept(i)) best = {d, i};
            return true;
        }
    };

    template <typename Accept>
    struct Nearest2_ {
        Accept& accept;
        Found best;
        double next;  // the second smallest squared distance so far
        // Points as near as the second one still come: one at the same distance as the
        // first must be seen to tell that the first is not alone.
        double worstDist() const { return next; }
        bool full() const { return true; }
        std::size_t size() const { return 1; }
        bool addPoint(double d, std::size_t i) {
            if (!accept(i)) return true;
            if (d < best.first) {
                next = best.first;
                best = {d, i};
            } else if (d < next) {
                next = d;
            }
            return true;
        }
    };

    struct Within_ {
        double radius2;
        // The tree hands over points strictly nearer than this: radius2 one step up, so that
        // the radius itself is included. Worked out once, as the tree asks at every node.
        double beyond;
        std::vector<std::size_t>& out;
        double worstDist() const { return beyond; }
        bool full() const { return true; }
        std::size_t size() const { return out.size(); }
        bool addPoint(double d, std::size_t i) {
            if (d <= radius2) out.push_back(i);
            return true;
        }
    };

    std::unique_ptr<Cloud> cloud_;
    std::unique_ptr<Tree> tree_;
};

// An index over its own copy of the points.
class Index : public BasicIndex<OwnedPoints> {
public:
    explicit Index(std::vector<std::array<double, 2>> points)
        : BasicIndex<OwnedPoints>(OwnedPoints{std::move(points)}) {}
};

// A uniform grid over points of any type with x and y, held elsewhere (they must outlive it,
// unchanged): about one point a cell where they spread evenly. Finding the points within a
// radius looks only at the cells the radius's box meets; on the many short searches around
// the lines and curves of a drawing that costs a fraction of building and searching a tree.
template <typename P>
class Grid {
public:
    explicit Grid(const std::vector<P>& points) : points_(&points) {
        const std::size_t n = points.size();
        if (n == 0) return;
        double hix = -INFINITY, hiy = -INFINITY;
        for (const P& p : points) {
            lox_ = std::min(lox_, p.x), loy_ = std::min(loy_, p.y);
            hix = std::max(hix, p.x), hiy = std::max(hiy, p.y);
        }
        const double w = hix - lox_, h = hiy - loy_;
        cell_ = std::sqrt(w * h / static_cast<double>(n));
        if (!(cell_ > 0)) cell_ = (w + h) / static_cast<double>(n);
        if (!(cell_ > 0) || !std::isfinite(cell_)) cell_ = 1;
        // Some four cells a point at most (a long, thin drawing would ask for more).
        const double most = 4.0 * static_cast<double>(n) + 16.0;
        while ((std::floor(w / cell_) + 1) * (std::floor(h / cell_) + 1) > most) cell_ *= 2;
        nx_ = static_cast<std::size_t>(std::floor(w / cell_)) + 1;
        ny_ = static_cast<std::size_t>(std::floor(h / cell_)) + 1;
        // The points cell by cell: where each cell's run begins in order_, then the runs.
        start_.assign(nx_ * ny_ + 1, 0);
        for (const P& p : points) ++start_[CellOf(p) + 1];
        for (std::size_t c = 0; c + 1 < start_.size(); ++c) start_[c + 1] += start_[c];
        order_.resize(n);
        std::vector<std::uint32_t> fill(start_.begin(), start_.end() - 1);
        for (std::size_t i = 0; i < n; ++i)
            order_[fill[CellOf(points[i])]++] = static_cast<std::uint32_t>(i);
    }

    // Every point within `radius` of p (the radius included), in no particular order.
    template <typename Q>
    void Within(const Q& p, double radius, std::vector<std::size_t>& out) const {
        out.clear();
        if (order_.empty()) return;
        const double radius2 = radius * radius;
        const std::size_t x0 = Column(p.x - radius), x1 = Column(p.x + radius);
        const std::size_t y0 = Row(p.y - radius), y1 = Row(p.y + radius);
        const std::vector<P>& points = *points_;
        for (std::size_t y = y0; y <= y1; ++y) {
            for (std::size_t c = y * nx_ + x0; c <= y * nx_ + x1; ++c) {
                for (std::uint32_t k = start_[c]; k < start_[c + 1]; ++k) {
                    const P& q = points[order_[k]];
                    const double dx = p.x - q.x, dy = p.y - q.y;
                    if (dx * dx + dy * dy <= radius2) out.push_back(order_[k]);
                }
            }
        }
    }

    // Whether some point lies in the box [lox, hix] x [loy, hiy] (its edges included).
    bool AnyInBox(double lox, double loy, double hix, double hiy) const {
        if (order_.empty() || !(lox <= hix) || !(loy <= hiy)) return false;
        const std::vector<P>& points = *points_;
        const std::size_t x0 = Column(lox), x1 = Column(hix);
        for (std::size_t y = Row(loy), y1 = Row(hiy); y <= y1; ++y) {
            for (std::uint32_t k = start_[y * nx_ + x0]; k < start_[y * nx_ + x1 + 1]; ++k) {
                const P& q = points[order_[k]];
                if (q.x >= lox && q.x <= hix && q.y >= loy && q.y <= hiy) return true;
            }
        }
        return false;
    }

    // Calls visit(i) for every point i in the cells that the box [lox, hix] x [loy, hiy]
    // meets: each point within the box, and some near it.
    template <typename Visit>
    void ForEachNearBox(double lox, double loy, double hix, double hiy, Visit visit) const {
        if (order_.empty() || !(lox <= hix) || !(loy <= hiy)) return;
        const std::size_t x0 = Column(lox), x1 = Column(hix);
        for (std::size_t y = Row(loy), y1 = Row(hiy); y <= y1; ++y)
            for (std::uint32_t k = start_[y * nx_ + x0]; k < start_[y * nx_ + x1 + 1]; ++k)
                visit(static_cast<std::size_t>(order_[k]));
    }

private:
    // The cell number along one axis, kept inside the grid (monotone in v, so a point
    // within a box lies in the cells between those of the box's corners).
    static std::size_t Along(double v, double low, double cell, std::size_t count) {
        const double at = std::floor((v - low) / cell);
        if (!(at > 0)) return 0;
        return at >= static_cast<double>(count - 1) ? count - 1 : static_cast<std::size_t>(at);
    }
    std::size_t Column(double x) const { return Along(x, lox_, cell_, nx_); }
    std::size_t Row(double y) const { return Along(y, loy_, cell_, ny_); }
    std::size_t CellOf(const P& p) const { return Row(p.y) * nx_ + Column(p.x); }

    const std::vector<P>* points_;
    double lox_ = INFINITY, loy_ = INFINITY;
    double cell_ = 1;
    std::size_t nx_ = 1, ny_ = 1;
    std::vector<std::uint32_t> start_;
    std::vector<std::uint32_t> order_;
};

}  // namespace spatial
