// The spatial index the routing uses: nanoflann's static k-d tree over 2-D points. Searches
// take a filter, so points of runs already placed (or of the run asking) are passed over
// without taking them out of the tree; nanoflann's own result sets have no filter, hence the
// small ones here. A k-d tree is chosen over Boost.Geometry's R-tree because its k-nearest
// searches are several times faster on the hundreds of thousands of queries a large drawing
// asks, and removing points (the R-tree's advantage) is not needed with filters.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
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

class Index {
public:
    // The tree keeps a reference to the points: both live on the heap, so an Index may move.
    explicit Index(std::vector<std::array<double, 2>> points)
        : cloud_(std::make_unique<Cloud>(Cloud{std::move(points)})) {
        if (cloud_->points.empty()) return;
        tree_ = std::make_unique<Tree>(2, *cloud_, nanoflann::KDTreeSingleIndexAdaptorParams(16));
        tree_->buildIndex();
    }

    std::size_t size() const { return cloud_->points.size(); }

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
    struct Cloud {
        std::vector<std::array<double, 2>> points;
        std::size_t kdtree_get_point_count() const { return points.size(); }
        double kdtree_get_pt(std::size_t i, std::size_t dim) const { return points[i][dim]; }
        template <typename Box>
        bool kdtree_get_bbox(Box&) const {
            return false;
        }
    };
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

}  // namespace spatial
