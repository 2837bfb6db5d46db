#include "routing/nodes.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "routing/union_find.h"

NodeGrouping GroupEnds(const PieceTable& pieces, double tolerance) {
    NodeGrouping result;
    const std::size_t n = 2 * pieces.size();
    auto at = [&](std::size_t i) -> const PlanePoint& {
        return i % 2 ? pieces.Back(i / 2) : pieces.Front(i / 2);
    };
    if (n == 0) return result;

    // Equal points first: sorting finds them without any tree, and keeps a dense cluster
    // (a hundred lines from one centre) from turning into a hundred-squared pairs below.
    // Sorted by x with the numbers (x travels with them, so the sort reads memory in order),
    // then each stretch of equal x by y: the order of (x, y, number) without holding a copy
    // of both coordinates, which on a drawing of a million lines would be the most the
    // routing holds at any time.
    struct Key {
        double x;
        int i;
        bool operator<(const Key& o) const { return x != o.x ? x < o.x : i < o.i; }
    };
    std::vector<Key> keys(n);
    for (std::size_t i = 0; i < n; ++i) keys[i] = {at(i).x, static_cast<int>(i)};
    std::sort(keys.begin(), keys.end());
    for (std::size_t lo = 0, hi = 0; lo < n; lo = hi) {
        for (hi = lo + 1; hi < n && keys[hi].x == keys[lo].x;) ++hi;
        if (hi - lo > 1)
            std::sort(keys.begin() + lo, keys.begin() + hi, [&](const Key& a, const Key& b) {
                const double ya = at(a.i).y, yb = at(b.i).y;
                return ya != yb ? ya < yb : a.i < b.i;
            });
    }
    std::vector<int> parent(n);
    std::iota(parent.begin(), parent.end(), 0);
    std::vector<int> distinct;  // first point (lowest index) of each distinct position
    for (std::size_t k = 0; k < n; ++k) {
        const int i = keys[k].i;
        if (k > 0 && keys[k].x == keys[k - 1].x && at(i).y == at(keys[k - 1].i).y) {
            parent[i] = distinct.back();
            continue;
        }
        distinct.push_back(i);
    }
    keys = std::vector<Key>();

    if (tolerance > 0 && distinct.size() > 1) {
        std::vector<std::array<double, 2>> where;
        where.reserve(distinct.size());
        for (int i : distinct) where.push_back({at(i).x, at(i).y});
        const spatial::Index index(std::move(where));
        std::vector<std::size_t> hits;
        for (int i : distinct) {
            index.Within(at(i), tolerance, hits);
            for (std::size_t hit : hits) {
                // The smaller index becomes the root, so a node sits at its first point.
                const int a = FindRoot(parent, i), b = FindRoot(parent, distinct[hit]);
                if (a != b) parent[std::max(a, b)] = std::min(a, b);
            }
        }
    }

    distinct = std::vector<int>();
    result.node.assign(n, -1);
    std::size_t roots = 0;
    for (std::size_t i = 0; i < n; ++i) roots += parent[i] == static_cast<int>(i);
    result.position.reserve(roots);
    for (std::size_t i = 0; i < n; ++i) {
        const int root = FindRoot(parent, static_cast<int>(i));
        if (result.node[root] < 0) {
            result.node[root] = static_cast<int>(result.position.size());
            result.position.push_back(at(root));
        }
        result.node[i] = result.node[root];
    }
    return result;
}

namespace {

std::vector<std::array<double, 2>> Coordinates(const std::vector<PlanePoint>& points) {
    std::vector<std::array<double, 2>> where;
    where.reserve(points.size());
    for (const PlanePoint& p : points) where.push_back({p.x, p.y});
    return where;
}

}  // namespace

NodeIndex::NodeIndex(const std::vector<PlanePoint>& positions) : index_(Coordinates(positions)) {}

int NodeIndex::Find(const PlanePoint& p, double tolerance) const {
    const spatial::Found found = index_.Nearest(p, [](std::size_t) { return true; });
    if (found.second == index_.size() || std::sqrt(found.first) > tolerance) return -1;
    return static_cast<int>(found.second);
}
