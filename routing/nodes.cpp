#include "routing/nodes.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "routing/union_find.h"

NodeGrouping GroupEnds(const std::vector<RoutePiece>& pieces, double tolerance) {
    NodeGrouping result;
    const std::size_t n = 2 * pieces.size();
    auto at = [&](std::size_t i) -> const Point& {
        const auto& points = pieces[i / 2].points;
        return i % 2 ? points.back() : points.front();
    };
    result.node.assign(n, -1);
    if (n == 0) return result;

    // Equal points first: sorting finds them without any tree, and keeps a dense cluster
    // (a hundred lines from one centre) from turning into a hundred-squared pairs below.
    // The coordinates travel with the numbers, so the sort reads memory in order.
    struct Key {
        double x, y;
        int i;
        bool operator<(const Key& o) const {
            if (x != o.x) return x < o.x;
            if (y != o.y) return y < o.y;
            return i < o.i;
        }
    };
    std::vector<Key> keys(n);
    for (std::size_t i = 0; i < n; ++i) keys[i] = {at(i).x, at(i).y, static_cast<int>(i)};
    std::sort(keys.begin(), keys.end());
    std::vector<int> parent(n);
    std::iota(parent.begin(), parent.end(), 0);
    std::vector<int> distinct;  // first point (lowest index) of each distinct position
    for (std::size_t k = 0; k < n; ++k) {
        if (k > 0 && keys[k].x == keys[k - 1].x && keys[k].y == keys[k - 1].y) {
            parent[keys[k].i] = distinct.back();
            continue;
        }
        distinct.push_back(keys[k].i);
    }
    keys.clear();
    keys.shrink_to_fit();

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

std::vector<std::array<double, 2>> Coordinates(const std::vector<Point>& points) {
    std::vector<std::array<double, 2>> where;
    where.reserve(points.size());
    for (const Point& p : points) where.push_back({p.x, p.y});
    return where;
}

}  // namespace

NodeIndex::NodeIndex(const std::vector<Point>& positions) : index_(Coordinates(positions)) {}

int NodeIndex::Find(const Point& p, double tolerance) const {
    const spatial::Found found = index_.Nearest(p, [](std::size_t) { return true; });
    if (found.second == index_.size() || std::sqrt(found.first) > tolerance) return -1;
    return static_cast<int>(found.second);
}
