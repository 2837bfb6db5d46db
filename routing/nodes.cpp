#include "routing/nodes.h"

#include <algorithm>
#include <boost/iterator/function_output_iterator.hpp>
#include <numeric>

#include "routing/union_find.h"

namespace {}  // namespace

NodeGrouping GroupPoints(const std::vector<Point>& points, double tolerance) {
    NodeGrouping result;
    const std::size_t n = points.size();
    result.node.assign(n, -1);
    if (n == 0) return result;

    // Equal points first: sorting finds them without any tree, and keeps a dense cluster
    // (a hundred lines from one centre) from turning into a hundred-squared pairs below.
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const Point &p = points[a], &q = points[b];
        if (p.x != q.x) return p.x < q.x;
        if (p.y != q.y) return p.y < q.y;
        return a < b;
    });
    std::vector<int> parent(n);
    std::iota(parent.begin(), parent.end(), 0);
    std::vector<int> distinct;  // first point (lowest index) of each distinct position
    for (std::size_t k = 0; k < n; ++k) {
        const int i = order[k];
        if (k > 0) {
            const Point &p = points[i], &q = points[distinct.back()];
            if (p.x == q.x && p.y == q.y) {
                parent[i] = distinct.back();
                continue;
            }
        }
        distinct.push_back(i);
    }

    if (tolerance > 0 && distinct.size() > 1) {
        std::vector<spatial::Entry> entries;
        entries.reserve(distinct.size());
        for (int i : distinct) entries.emplace_back(spatial::At(points[i]), i);
        const spatial::Tree tree = spatial::Build(std::move(entries));
        std::vector<spatial::Entry> hits;
        for (int i : distinct) {
            const Point& p = points[i];
            const spatial::Box box(spatial::Location(p.x - tolerance, p.y - tolerance),
                                   spatial::Location(p.x + tolerance, p.y + tolerance));
            hits.clear();
            tree.query(spatial::bgi::intersects(box), std::back_inserter(hits));
            for (const auto& hit : hits) {
                const int j = static_cast<int>(hit.second);
                if (j == i || spatial::Distance(p, points[j]) > tolerance) continue;
                // The smaller index becomes the root, so a node sits at its first point.
                const int a = FindRoot(parent, i), b = FindRoot(parent, j);
                if (a != b) parent[std::max(a, b)] = std::min(a, b);
            }
        }
    }

    for (std::size_t i = 0; i < n; ++i) {
        const int root = FindRoot(parent, static_cast<int>(i));
        if (result.node[root] < 0) {
            result.node[root] = static_cast<int>(result.position.size());
            result.position.push_back(points[root]);
        }
        result.node[i] = result.node[root];
    }
    return result;
}

NodeIndex::NodeIndex(const std::vector<Point>& positions) : positions_(positions) {
    std::vector<spatial::Entry> entries;
    entries.reserve(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i)
        entries.emplace_back(spatial::At(positions[i]), static_cast<std::uint32_t>(i));
    tree_ = spatial::Build(std::move(entries));
}

int NodeIndex::Find(const Point& p, double tolerance) const {
    const spatial::Box box(spatial::Location(p.x - tolerance, p.y - tolerance),
                           spatial::Location(p.x + tolerance, p.y + tolerance));
    int best = -1;
    double bestdistance = 0;
    tree_.query(spatial::bgi::intersects(box),
                boost::make_function_output_iterator([&](const spatial::Entry& hit) {
                    const int j = static_cast<int>(hit.second);
                    const double d = spatial::Distance(p, positions_[j]);
                    if (d > tolerance) return;
                    if (best < 0 || d < bestdistance || (d == bestdistance && j < best)) {
                        best = j;
                        bestdistance = d;
                    }
                }));
    return best;
}
