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
#include <type_traits>
#include <utility>
#include <vector>

#include "base/point.h"

namespace spatial {

// Plain square root of the sum of squares: std::hypot guards against overflow that drawing
// coordinates never reach, and costs several times as much in the ordering's inner loops.
// Any point types with x and y (drawing points, plane points) will do.
template <typename P, typename Q>
inline double Distance(const P& a, const Q& b) {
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

// The k-d tree over an index's own copy of its points: nanoflann's tree (its split in the
// middle of the box, leaves of at most leaf_max_size points, the same order of visits), built
// and searched step for step as nanoflann does it, so that every search finds the same
// points in the same order, ties included. Only where the points lie differs: the copy is
// put in the tree's order as it is built, so that a leaf's points lie side by side and
// building reads memory in order, where nanoflann reaches each point through a table of
// numbers. The points must stay with the tree, unchanged.
class OwnedTree {
public:
    OwnedTree(int /*dimensions: 2*/, OwnedPoints& cloud,
              const nanoflann::KDTreeSingleIndexAdaptorParams& params)
        : points_(cloud.points), leafsize_(params.leaf_max_size) {}

    void buildIndex() {
        const std::size_t n = points_.size();
        number_.resize(n);
        for (std::size_t i = 0; i < n; ++i) number_[i] = static_cast<std::uint32_t>(i);
        nodes_.clear();
        parent_.clear();
        if (n == 0) return;
        for (int d = 0; d < 2; ++d) root_.low[d] = root_.high[d] = points_[0][d];
        for (std::size_t k = 1; k < n; ++k) {
            for (int d = 0; d < 2; ++d) {
                if (points_[k][d] < root_.low[d]) root_.low[d] = points_[k][d];
                if (points_[k][d] > root_.high[d]) root_.high[d] = points_[k][d];
            }
        }
        // Leaves hold between half and all of leafsize_ points where they spread evenly: room
        // for leaves of a quarter of that, so that the nodes are not copied as they grow.
        nodes_.reserve(8 * (n / std::max<std::size_t>(leafsize_, 1)) + 1);
        Divide(0, n, root_);
        parent_.assign(nodes_.size(), 0);
        for (std::size_t id = 0; id < nodes_.size(); ++id) {
            if (Leaf(nodes_[id])) continue;
            parent_[nodes_[id].child1] = static_cast<std::uint32_t>(id);
            parent_[nodes_[id].child2] = static_cast<std::uint32_t>(id);
        }
    }

    // Points taken out of the searches of one user of the tree: how many points each node
    // still holds for it. Users with points taken out of their own searches share the tree.
    struct Taken {
        std::vector<std::uint32_t> live;  // of each node; empty: no point taken out
        std::vector<std::uint32_t> leaf;  // the leaf holding each number
    };

    // Takes point `number` out of the searches given `taken`: branches left without points
    // are passed over, where the filters of the searches would look at each point of them
    // and take none. What a search finds is unchanged, as it finds only points the filter
    // takes: a point taken out must be one the filters refuse from then on. Each point is
    // taken out at most once.
    void Remove(std::size_t number, Taken& taken) const {
        if (nodes_.empty()) return;
        if (taken.live.empty()) {
            taken.live.resize(nodes_.size());
            taken.leaf.resize(number_.size());
            for (std::size_t id = 0; id < nodes_.size(); ++id) {
                const Node& node = nodes_[id];
                taken.live[id] = static_cast<std::uint32_t>(node.right - node.left);
                if (!Leaf(node)) continue;
                for (std::size_t i = node.left; i < node.right; ++i)
                    taken.leaf[number_[i]] = static_cast<std::uint32_t>(id);
            }
        }
        // From the leaf up to the root, through tables a few bytes a node wide, where the
        // way down would read each node whole.
        for (std::uint32_t id = taken.leaf[number];; id = parent_[id]) {
            --taken.live[id];
            if (id == 0) break;
        }
    }

    // As nanoflann's findNeighbors: hands the result set the points nearer than its worst
    // distance, leaf by leaf, nearer branch first; with `live` (Taken::live), branches without
    // points left are passed over.
    template <typename Result>
    bool findNeighbors(Result& result, const double* q, const nanoflann::SearchParams&,
                       const std::uint32_t* live = nullptr) const {
        if (nodes_.empty()) return false;
        if (live) {
            if (live[0] == 0) return result.full();
            return Search(result, q, CountedLive{live});
        }
        return Search(result, q, AllLive{});
    }

private:
    struct Box {
        double low[2], high[2];
    };
    struct Node {
        std::uint32_t child1 = 0, child2 = 0;  // 0: a leaf (the root is no one's child)
        int divfeat = 0;
        std::size_t left = 0, right = 0;  // the node's points
        double divlow = 0.0, divhigh = 0.0;
    };

    void Swap(std::size_t a, std::size_t b) {
        std::swap(points_[a], points_[b]);
        std::swap(number_[a], number_[b]);
    }

    void MinMax(std::size_t ind, std::size_t count, int d, double& low, double& high) const {
        low = points_[ind][d];
        high = low;
        for (std::size_t i = 1; i < count; ++i) {
            const double v = points_[ind + i][d];
            if (v < low) low = v;
            if (v > high) high = v;
        }
    }

    std::uint32_t Divide(std::size_t left, std::size_t right, Box& box) {
        const auto id = static_cast<std::uint32_t>(nodes_.size());
        nodes_.emplace_back();
        nodes_[id].left = left;
        nodes_[id].right = right;
        if (right - left <= leafsize_) {
            for (int d = 0; d < 2; ++d) box.low[d] = box.high[d] = points_[left][d];
            for (std::size_t k = left + 1; k < right; ++k) {
                for (int d = 0; d < 2; ++d) {
                    if (box.low[d] > points_[k][d]) box.low[d] = points_[k][d];
                    if (box.high[d] < points_[k][d]) box.high[d] = points_[k][d];
                }
            }
            return id;
        }
        std::size_t idx = 0;
        int cutfeat = 0;
        double cutval = 0.0;
        MiddleSplit(left, right - left, idx, cutfeat, cutval, box);
        nodes_[id].divfeat = cutfeat;
        Box leftbox = box;
        leftbox.high[cutfeat] = cutval;
        const std::uint32_t child1 = Divide(left, left + idx, leftbox);
        Box rightbox = box;
        rightbox.low[cutfeat] = cutval;
        const std::uint32_t child2 = Divide(left + idx, right, rightbox);
        Node& node = nodes_[id];
        node.child1 = child1;
        node.child2 = child2;
        node.divlow = leftbox.high[cutfeat];
        node.divhigh = rightbox.low[cutfeat];
        for (int d = 0; d < 2; ++d) {
            box.low[d] = std::min(leftbox.low[d], rightbox.low[d]);
            box.high[d] = std::max(leftbox.high[d], rightbox.high[d]);
        }
        return id;
    }

    void MiddleSplit(std::size_t ind, std::size_t count, std::size_t& index, int& cutfeat,
                     double& cutval, const Box& box) {
        const double eps = 0.00001;
        double maxspan = box.high[0] - box.low[0];
        const double span1 = box.high[1] - box.low[1];
        if (span1 > maxspan) maxspan = span1;
        double maxspread = -1;
        cutfeat = 0;
        // The extent of the points along each axis looked at: nanoflann works out that of the
        // axis it cuts once more; the same values are kept here instead.
        double lows[2] = {0.0, 0.0}, highs[2] = {0.0, 0.0};
        bool known[2] = {false, false};
        for (int d = 0; d < 2; ++d) {
            const double span = box.high[d] - box.low[d];
            if (span > (1 - eps) * maxspan) {
                MinMax(ind, count, d, lows[d], highs[d]);
                known[d] = true;
                const double spread = highs[d] - lows[d];
                if (spread > maxspread) {
                    cutfeat = d;
                    maxspread = spread;
                }
            }
        }
        const double split = (box.low[cutfeat] + box.high[cutfeat]) / 2;
        if (!known[cutfeat]) MinMax(ind, count, cutfeat, lows[cutfeat], highs[cutfeat]);
        const double low = lows[cutfeat], high = highs[cutfeat];
        cutval = split < low ? low : split > high ? high : split;
        std::size_t lim1 = 0, lim2 = 0;
        PlaneSplit(ind, count, cutfeat, cutval, lim1, lim2);
        if (lim1 > count / 2)
            index = lim1;
        else if (lim2 < count / 2)
            index = lim2;
        else
            index = count / 2;
    }

    // The points below cutval first, then those at it, then those above, by nanoflann's
    // exchanges.
    void PlaneSplit(std::size_t ind, std::size_t count, int cutfeat, double cutval,
                    std::size_t& lim1, std::size_t& lim2) {
        std::size_t left = 0, right = count - 1;
        // Whether a point at cutval ends up above lim1: only then do the second exchanges
        // move anything (without one they pass over every point above lim1 and stop there).
        bool at = false;
        for (;;) {
            while (left <= right && points_[ind + left][cutfeat] < cutval) ++left;
            while (right && left <= right && points_[ind + right][cutfeat] >= cutval) {
                at |= points_[ind + right][cutfeat] == cutval;
                --right;
            }
            if (left > right || !right) break;
            at |= points_[ind + left][cutfeat] == cutval;
            Swap(ind + left, ind + right);
            ++left;
            --right;
        }
        lim1 = left;
        if (left < count) at |= points_[ind + left][cutfeat] == cutval;
        if (!at) {
            lim2 = lim1;
            return;
        }
        right = count - 1;
        for (;;) {
            while (left <= right && points_[ind + left][cutfeat] <= cutval) ++left;
            while (right && left <= right && points_[ind + right][cutfeat] > cutval) --right;
            if (left > right || !right) break;
            Swap(ind + left, ind + right);
            ++left;
            --right;
        }
        lim2 = left;
    }

    static bool Leaf(const Node& node) { return node.child1 == 0 && node.child2 == 0; }

    // A leaf's points nearer than the result set's worst distance as the leaf is entered.
    template <typename Result>
    bool SearchLeaf(Result& result, const double* q, const Node& node) const {
        const double worst = result.worstDist();
        const std::array<double, 2>* points = points_.data();
        for (std::size_t i = node.left; i < node.right; ++i) {
            double dist = 0.0;
            const double d0 = q[0] - points[i][0];
            dist += d0 * d0;
            const double d1 = q[1] - points[i][1];
            dist += d1 * d1;
            if (dist < worst && !result.addPoint(dist, number_[i])) return false;
        }
        return true;
    }

    // Whether a node holds points left to find: every node, or those with a live count.
    struct AllLive {
        bool operator()(std::uint32_t) const { return true; }
    };
    struct CountedLive {
        const std::uint32_t* live;
        bool operator()(std::uint32_t id) const { return live[id] != 0; }
    };

    template <typename Result, typename Live>
    bool Search(Result& result, const double* q, Live live) const {
        const float epserror = 1 + 0.0f;
        std::array<double, 2> dists{0.0, 0.0};
        double distsq = 0.0;
        for (int d = 0; d < 2; ++d) {
            if (q[d] < root_.low[d]) {
                dists[d] = (q[d] - root_.low[d]) * (q[d] - root_.low[d]);
                distsq += dists[d];
            }
            if (q[d] > root_.high[d]) {
                dists[d] = (q[d] - root_.high[d]) * (q[d] - root_.high[d]);
                distsq += dists[d];
            }
        }
        const Node& root = nodes_[0];
        if (Leaf(root))
            SearchLeaf(result, q, root);
        else
            SearchInner(result, q, root, distsq, dists, epserror, live);
        return result.full();
    }

    // A node that is no leaf: the nearer side, then the other one when it may hold points
    // nearer than the worst distance. Leaves are searched here, without a call of their own.
    template <typename Result, typename Live>
    bool SearchInner(Result& result, const double* q, const Node& node, double mindistsq,
                     std::array<double, 2>& dists, float epserror, Live live) const {
        const int idx = node.divfeat;
        const double val = q[idx];
        const double diff1 = val - node.divlow;
        const double diff2 = val - node.divhigh;
        std::uint32_t best, other;
        double cutdist;
        if ((diff1 + diff2) < 0) {
            best = node.child1;
            other = node.child2;
            cutdist = (val - node.divhigh) * (val - node.divhigh);
        } else {
            best = node.child2;
            other = node.child1;
            cutdist = (val - node.divlow) * (val - node.divlow);
        }
        const Node& bestnode = nodes_[best];
        if (live(best) && (Leaf(bestnode) ? !SearchLeaf(result, q, bestnode)
                                          : !SearchInner(result, q, bestnode, mindistsq, dists,
                                                         epserror, live))) {
            return false;
        }
        const double dst = dists[idx];
        mindistsq = mindistsq + cutdist - dst;
        dists[idx] = cutdist;
        const Node& othernode = nodes_[other];
        if (live(other) && mindistsq * epserror <= result.worstDist()) {
            if (Leaf(othernode)
                    ? !SearchLeaf(result, q, othernode)
                    : !SearchInner(result, q, othernode, mindistsq, dists, epserror, live)) {
                return false;
            }
        }
        dists[idx] = dst;
        return true;
    }

    std::vector<std::array<double, 2>>& points_;  // in the tree's order
    std::vector<std::uint32_t> number_;           // the given number of each point
    std::vector<Node> nodes_;                     // the root first
    std::vector<std::uint32_t> parent_;           // of each node but the root
    Box root_{};
    std::size_t leafsize_;
};

template <typename Cloud>
class BasicIndex {
    // An index over its own points searches them in the tree's order (OwnedTree); one over
    // points held elsewhere leaves them where they are.
    using Tree =
        std::conditional_t<std::is_same_v<Cloud, OwnedPoints>, OwnedTree,
                           nanoflann::KDTreeSingleIndexAdaptor<
                               nanoflann::L2_Simple_Adaptor<double, Cloud>, Cloud, 2, std::size_t>>;

public:
    // The tree keeps a reference to the points: both live on the heap, so an index may move.
    explicit BasicIndex(Cloud cloud) : cloud_(std::make_shared<Cloud>(std::move(cloud))) {
        if (size() == 0) return;
        auto tree =
            std::make_shared<Tree>(2, *cloud_, nanoflann::KDTreeSingleIndexAdaptorParams(16));
        tree->buildIndex();
        tree_ = std::move(tree);
    }
    BasicIndex(BasicIndex&&) = default;
    BasicIndex& operator=(BasicIndex&&) = default;
    BasicIndex(const BasicIndex&) = delete;
    BasicIndex& operator=(const BasicIndex&) = delete;

    std::size_t size() const { return cloud_->kdtree_get_point_count(); }

    // An index over its own points: takes point i out of the searches (each point once), or
    // puts every point back. Only for points that the searches' filters refuse from then on.
    void Remove(std::size_t i) {
        if (tree_) tree_->Remove(i, taken_);
    }
    void Restore() { taken_ = {}; }

    // The up to k points nearest to p that `accept` takes, nearest first.
    template <typename P, typename Accept>
    void Nearest(const P& p, std::size_t k, Accept accept, std::vector<Found>& out) const {
        out.clear();
        if (k == 0 || size() == 0) return;
        out.reserve(k + 1);
        Nearest_<Accept> result{k, accept, out};
        const double q[2] = {p.x, p.y};
        Search(result, q);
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
        Search(result, q);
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
            Search(result, q);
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
        Search(result, q);
    }

protected:
    // Another index over the same points and tree, with none of this one's points taken out.
    BasicIndex Shared() const { return BasicIndex(cloud_, tree_); }

private:
    BasicIndex(std::shared_ptr<Cloud> cloud, std::shared_ptr<const Tree> tree)
        : cloud_(std::move(cloud)), tree_(std::move(tree)) {}

    // The tree's search, passing over the points taken out of this index.
    template <typename Result>
    void Search(Result& result, const double* q) const {
        if constexpr (std::is_same_v<Tree, OwnedTree>) {
            tree_->findNeighbors(result, q, nanoflann::SearchParams(),
                                 taken_.live.empty() ? nullptr : taken_.live.data());
        } else {
            tree_->findNeighbors(result, q, nanoflann::SearchParams());
        }
    }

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
            // After every point at most as near (by distance, then number): the nearest k
            // are few, and moving the farther ones up one by one costs less than a search
            // and a move of the block.
            const Found f{d, i};
            out.push_back(f);
            Found* const first = out.data();
            Found* at = first + out.size() - 1;
            for (; at != first && f < at[-1]; --at) *at = at[-1];
            *at = f;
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

    // Shared with the indexes made by Shared, which search them from other threads: neither
    // changes once built.
    std::shared_ptr<Cloud> cloud_;
    std::shared_ptr<const Tree> tree_;
    // The points taken out of this index's searches (an index over its own points only).
    struct NoneTaken {};
    std::conditional_t<std::is_same_v<Tree, OwnedTree>, OwnedTree::Taken, NoneTaken> taken_;
};

// An index over its own copy of the points.
class Index : public BasicIndex<OwnedPoints> {
public:
    explicit Index(std::vector<std::array<double, 2>> points)
        : BasicIndex<OwnedPoints>(OwnedPoints{std::move(points)}) {}

    // Another index over the same points and tree (no copy of either), with none of this
    // one's points taken out. Each may be searched on a thread of its own, and have points
    // taken out of its own searches, while the other is.
    Index Twin() const { return Index(Shared()); }

private:
    explicit Index(BasicIndex<OwnedPoints> shared) : BasicIndex<OwnedPoints>(std::move(shared)) {}
};

// The cell number along one axis of a grid of `count` cells from `low` on, kept inside the
// grid (monotone in v, so a point within a box lies in the cells between those of the box's
// corners). The whole part of a positive number is its cut towards zero: no call to floor,
// and a signed cut, which is one instruction where an unsigned one is several.
inline std::size_t CellAlong(double v, double low, double cell, std::size_t count) {
    const double at = (v - low) / cell;
    if (!(at > 0)) return 0;
    return at >= static_cast<double>(count - 1)
               ? count - 1
               : static_cast<std::size_t>(static_cast<std::int64_t>(at));
}

// The cells of a uniform grid over points (at least one): its lower left corner, the side of
// a cell and the cells across and up, about `share` points a cell where they spread evenly
// and some four cells a point at most (a long, thin drawing would ask for more). False, with
// one cell of side 1 at the lowest x and y, when the extent is too large for a number.
template <typename P>
bool SizeCells(const std::vector<P>& points, double share, double& lox, double& loy, double& cell,
               std::size_t& nx, std::size_t& ny) {
    const std::size_t n = points.size();
    double hix = -INFINITY, hiy = -INFINITY;
    lox = INFINITY, loy = INFINITY;
    for (const P& p : points) {
        lox = std::min(lox, p.x), loy = std::min(loy, p.y);
        hix = std::max(hix, p.x), hiy = std::max(hiy, p.y);
    }
    cell = 1, nx = 1, ny = 1;
    const double w = hix - lox, h = hiy - loy;
    if (!std::isfinite(w) || !std::isfinite(h)) return false;
    cell = std::sqrt(share * w * h / static_cast<double>(n));
    if (!(cell > 0)) cell = share * (w + h) / static_cast<double>(n);
    if (!(cell > 0) || !std::isfinite(cell)) cell = 1;
    const double most = 4.0 * static_cast<double>(n) + 16.0;
    while ((std::floor(w / cell) + 1) * (std::floor(h / cell) + 1) > most) cell *= 2;
    nx = static_cast<std::size_t>(std::floor(w / cell)) + 1;
    ny = static_cast<std::size_t>(std::floor(h / cell)) + 1;
    return true;
}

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
        // An extent too large for a number keeps every point in one cell.
        SizeCells(points, 1.0, lox_, loy_, cell_, nx_, ny_);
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
    std::size_t Column(double x) const { return CellAlong(x, lox_, cell_, nx_); }
    std::size_t Row(double y) const { return CellAlong(y, loy_, cell_, ny_); }
    std::size_t CellOf(const P& p) const { return Row(p.y) * nx_ + Column(p.x); }

    const std::vector<P>* points_;
    double lox_ = INFINITY, loy_ = INFINITY;
    double cell_ = 1;
    std::size_t nx_ = 1, ny_ = 1;
    std::vector<std::uint32_t> start_;
    std::vector<std::uint32_t> order_;
};

// A uniform grid over its own copy of points that are taken out one by one, for the nearest
// and next nearest point left to a place: about two points a cell where they spread evenly,
// so that a search near points left looks at a few cells, where a tree descends from its
// root each time. Where the points left near the place are few, or crowded into a few cells,
// the search gives up after a bounded amount of work, and the caller asks its tree instead.
class ShrinkingGrid {
public:
    template <typename P>
    explicit ShrinkingGrid(const std::vector<P>& points) {
        const std::size_t n = points.size();
        where_.resize(n);
        if (n == 0) return;
        // No grid where the extent is too large for a number: every search gives up.
        if (!SizeCells(points, 2.0, lox_, loy_, cell_, nx_, ny_)) return;
        start_.assign(nx_ * ny_ + 1, 0);
        for (const P& p : points) ++start_[CellOf(p.x, p.y) + 1];
        for (std::size_t c = 0; c + 1 < start_.size(); ++c) start_[c + 1] += start_[c];
        live_.resize(nx_ * ny_);
        for (std::size_t c = 0; c < live_.size(); ++c) live_[c] = start_[c + 1] - start_[c];
        slots_.resize(n);
        std::vector<std::uint32_t> fill(start_.begin(), start_.end() - 1);
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t at = fill[CellOf(points[i].x, points[i].y)]++;
            slots_[at] = {points[i].x, points[i].y, static_cast<std::uint32_t>(i)};
            where_[i] = at;
        }
    }

    // Takes point i out of the searches (each point once).
    void Remove(std::size_t i) {
        if (slots_.empty()) return;
        const std::uint32_t at = where_[i];
        const std::size_t c = CellOf(slots_[at].x, slots_[at].y);
        // The cell's points left come first in its run: the last of them takes the place.
        const std::uint32_t lastat = start_[c] + --live_[c];
        std::swap(slots_[at], slots_[lastat]);
        where_[slots_[at].number] = at;
        where_[slots_[lastat].number] = lastat;
    }

    // The point left nearest to p (squared distance, number) and the squared distance of the
    // next nearest one (infinity when there is none), each distance worked out as the tree's
    // searches work it out; false when the search gave up. Where two points lie at the
    // nearest distance, either may come back (the next distance then equals the nearest).
    template <typename Q>
    bool NearestTwo(const Q& p, Found& best, double& next) const {
        best = {INFINITY, where_.size()};
        next = INFINITY;
        if (slots_.empty() || !std::isfinite(p.x) || !std::isfinite(p.y)) return false;
        const std::size_t cx = CellAlong(p.x, lox_, cell_, nx_);
        const std::size_t cy = CellAlong(p.y, loy_, cell_, ny_);
        // Each side of the square of cells searched: how far p lies inside it, less a margin
        // for the rounding of the cell numbers; no point lies beyond a side at the grid's edge.
        const double margin = 1e-9 * cell_ + 1e-12 * (std::fabs(p.x) + std::fabs(p.y) +
                                                      std::fabs(lox_) + std::fabs(loy_));
        std::size_t looked = 0;
        auto search = [&](std::size_t x, std::size_t y) {
            const std::size_t c = y * nx_ + x;
            const Slot* slot = slots_.data() + start_[c];
            const Slot* const end = slot + live_[c];
            looked += live_[c];
            for (; slot != end; ++slot) {
                double dist = 0.0;
                const double d0 = p.x - slot->x;
                dist += d0 * d0;
                const double d1 = p.y - slot->y;
                dist += d1 * d1;
                if (dist < best.first) {
                    next = best.first;
                    best = {dist, slot->number};
                } else if (dist < next) {
                    next = dist;
                }
            }
        };
        for (std::size_t r = 0; r <= kMostRings; ++r) {
            // Ring r: the cells r steps from p's cell across or up, within the grid.
            const std::size_t x0 = cx >= r ? cx - r : 0, x1 = std::min(cx + r, nx_ - 1);
            const std::size_t y0 = cy >= r ? cy - r : 0, y1 = std::min(cy + r, ny_ - 1);
            if (r == 0) {
                search(cx, cy);
            } else {
                if (cy >= r)
                    for (std::size_t x = x0; x <= x1; ++x) search(x, cy - r);
                if (cy + r < ny_)
                    for (std::size_t x = x0; x <= x1; ++x) search(x, cy + r);
                for (std::size_t y = cy >= r ? cy - r + 1 : 0; y <= y1 && y < cy + r; ++y) {
                    if (cx >= r) search(cx - r, y);
                    if (cx + r < nx_) search(cx + r, y);
                }
            }
            if (looked > kMostLooked) return false;
            // Every point outside the square of cells searched lies at least this far from p.
            double reach = INFINITY;
            if (x0 > 0) reach = std::min(reach, p.x - (lox_ + static_cast<double>(x0) * cell_));
            if (x1 + 1 < nx_)
                reach = std::min(reach, lox_ + static_cast<double>(x1 + 1) * cell_ - p.x);
            if (y0 > 0) reach = std::min(reach, p.y - (loy_ + static_cast<double>(y0) * cell_));
            if (y1 + 1 < ny_)
                reach = std::min(reach, loy_ + static_cast<double>(y1 + 1) * cell_ - p.y);
            if (reach == INFINITY) return true;  // every cell searched
            reach -= margin;
            if (reach > 0 && reach * reach > next * (1 + 1e-9)) return true;
        }
        return false;
    }

private:
    // Rings of cells searched around the place at most, and points looked at.
    static constexpr std::size_t kMostRings = 6;
    static constexpr std::size_t kMostLooked = 256;

    struct Slot {
        double x, y;
        std::uint32_t number;
    };

    std::size_t CellOf(double x, double y) const {
        return CellAlong(y, loy_, cell_, ny_) * nx_ + CellAlong(x, lox_, cell_, nx_);
    }

    double lox_ = INFINITY, loy_ = INFINITY;
    double cell_ = 1;
    std::size_t nx_ = 1, ny_ = 1;
    std::vector<std::uint32_t> start_;  // where each cell's run of slots begins
    std::vector<std::uint32_t> live_;   // points left in each cell: the first of its run
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> where_;  // the slot of each point
};

}  // namespace spatial
