#include "routing/nodes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numeric>

#include "routing/flag_sort.h"
#include "routing/union_find.h"

namespace {

// The sweep below compares each point with this many others on average at most.
constexpr std::size_t kMostSweptPerPoint = 16;

// Calls meet(k, j) once for every pair k < j of points that lie within `tolerance` of each
// other: squared distance at most tolerance squared, as the tree's radius search counts it.
// A hash grid of cells a little wider than the tolerance finds them, so that a pair meets
// only in one cell or two neighbouring ones, without building a tree. False, having called
// nothing, when the points span too many cells to number them exactly.
//
// Points sorted by x are first tried in one sweep instead: each is compared with those after
// it whose x lies within a little more than the tolerance, reading memory in order, where the
// grid's cells lie scattered over its table. The sweep finds the same pairs (the same test on
// the same two points, the earlier one first) and is taken only when those stretches are
// short: points lined up along one x would make it compare every pair.
template <typename Meet>
bool PairsWithin(const std::vector<PlanePoint>& where, double tolerance, Meet meet) {
    const std::size_t n = where.size();
    // Wider than the tolerance by more than the rounding of a squared distance: a pair whose
    // squared distance passes the test below is never further apart in x than this.
    const double window = tolerance * 1.001;
    const double radius2 = tolerance * tolerance;
    if (std::is_sorted(where.begin(), where.end(),
                       [](const PlanePoint& a, const PlanePoint& b) { return a.x < b.x; })) {
        // The comparisons the sweep would make, counted without making them.
        std::size_t compared = 0;
        for (std::size_t k = 0, j = 0; k < n && compared <= kMostSweptPerPoint * n; ++k) {
            j = std::max(j, k + 1);
            while (j < n && where[j].x - where[k].x <= window) ++j;
            compared += j - k - 1;
        }
        if (compared <= kMostSweptPerPoint * n) {
            for (std::size_t k = 0; k < n; ++k) {
                const PlanePoint& p = where[k];
                for (std::size_t j = k + 1; j < n && where[j].x - p.x <= window; ++j) {
                    const double ex = p.x - where[j].x, ey = p.y - where[j].y;
                    if (ex * ex + ey * ey <= radius2) meet(k, j);
                }
            }
            return true;
        }
    }
    double lox = INFINITY, loy = INFINITY, hix = -INFINITY, hiy = -INFINITY;
    for (const PlanePoint& p : where) {
        lox = std::min(lox, p.x), loy = std::min(loy, p.y);
        hix = std::max(hix, p.x), hiy = std::max(hiy, p.y);
    }
    // Wider than the tolerance by more than the rounding of the cell numbers below, which
    // keeps two points within the tolerance at most one cell apart.
    const double cell = tolerance * 1.001;
    if (!(std::max(hix - lox, hiy - loy) / cell < 1e12)) return false;
    using Cell = std::pair<std::int64_t, std::int64_t>;
    auto cellof = [&](const PlanePoint& p) {
        return Cell{static_cast<std::int64_t>(std::floor((p.x - lox) / cell)),
                    static_cast<std::int64_t>(std::floor((p.y - loy) / cell))};
    };
    // Open addressing: a slot holds the last point put into its cell, -1 when empty; each
    // point links to the one put into the same cell before it.
    std::size_t slots = 1;
    while (slots < 2 * n) slots *= 2;
    std::vector<int> head(slots, -1), next(n, -1);
    auto slotof = [&](const Cell& c) {
        std::uint64_t h = static_cast<std::uint64_t>(c.first) * 0x9E3779B97F4A7C15ull ^
                          static_cast<std::uint64_t>(c.second) * 0xC2B2AE3D27D4EB4Full;
        h ^= h >> 29;
        for (std::size_t s = h & (slots - 1);; s = (s + 1) & (slots - 1))
            if (head[s] < 0 || cellof(where[head[s]]) == c) return s;
    };
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t s = slotof(cellof(where[k]));
        next[k] = head[s];
        head[s] = static_cast<int>(k);
    }
    for (std::size_t k = 0; k < n; ++k) {
        const PlanePoint& p = where[k];
        const Cell c = cellof(p);
        for (std::int64_t dx = -1; dx <= 1; ++dx) {
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                for (int j = head[slotof({c.first + dx, c.second + dy})]; j >= 0; j = next[j]) {
                    if (static_cast<std::size_t>(j) <= k) continue;
                    const double ex = p.x - where[j].x, ey = p.y - where[j].y;
                    if (ex * ex + ey * ey <= radius2) meet(k, static_cast<std::size_t>(j));
                }
            }
        }
    }
    return true;
}

// The length of each piece along its points, as far as it counts for JoinReach: a piece
// stops being measured once it is long enough to reach the whole tolerance (the sum only
// grows, so the reach is the tolerance whatever the rest adds), which on a drawing of long
// paths leaves most points unread.
std::vector<double> PieceLengths(const PieceTable& pieces, double tolerance) {
    std::vector<double> length(pieces.size(), 0.0);
    const PlanePoints& pts = pieces.points();
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        double sum = 0.0;
        for (std::size_t i = pieces.Begin(k); i + 1 < pieces.End(k); ++i) {
            sum += spatial::Distance(pts[i], pts[i + 1]);
            if (kJoinShare * sum >= tolerance) break;
        }
        length[k] = sum;
    }
    return length;
}

}  // namespace

double JoinReach(double tolerance, double length) {
    return length > 0 ? std::min(tolerance, kJoinShare * length) : tolerance;
}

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
    bool numbers = true;  // no x is NaN
    for (std::size_t i = 0; i < n; ++i) {
        keys[i] = {at(i).x, static_cast<int>(i)};
        numbers &= !std::isnan(keys[i].x);
    }
    // In place, by the bits of x: the order std::sort gives, at a fraction of its cost.
    if (numbers) {
        flag_sort::SortByKey(
            keys.data(), keys.data() + n, [](const Key& k) { return flag_sort::OrderedBits(k.x); },
            std::less<Key>());
    } else {
        std::sort(keys.begin(), keys.end());
    }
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
    // How far each distinct position reaches: the tolerance, or less where a short piece
    // ends there (the shortest piece ending there decides).
    std::vector<double> reach;
    const bool joining = tolerance > 0;
    std::vector<double> length;
    if (joining) length = PieceLengths(pieces, tolerance);
    for (std::size_t k = 0; k < n; ++k) {
        const int i = keys[k].i;
        const bool same = k > 0 && keys[k].x == keys[k - 1].x && at(i).y == at(keys[k - 1].i).y;
        if (same) {
            parent[i] = distinct.back();
        } else {
            distinct.push_back(i);
            if (joining) reach.push_back(tolerance);
        }
        if (joining) reach.back() = std::min(reach.back(), JoinReach(tolerance, length[i / 2]));
    }
    keys = std::vector<Key>();
    length = std::vector<double>();

    if (tolerance > 0 && distinct.size() > 1) {
        // The smaller index becomes the root, so a node sits at its first point whatever
        // order the pairs come in.
        auto meet = [&](std::size_t k, std::size_t j) {
            const double within = std::min(reach[k], reach[j]);
            if (within < tolerance) {
                const PlanePoint &p = at(distinct[k]), &q = at(distinct[j]);
                const double ex = p.x - q.x, ey = p.y - q.y;
                if (ex * ex + ey * ey > within * within) return;
            }
            const int a = FindRoot(parent, distinct[k]), b = FindRoot(parent, distinct[j]);
            if (a != b) parent[std::max(a, b)] = std::min(a, b);
        };
        std::vector<PlanePoint> where;
        where.reserve(distinct.size());
        for (int i : distinct) where.push_back(at(i));
        if (!PairsWithin(where, tolerance, meet)) {
            const spatial::BasicIndex<spatial::PointsView<PlanePoint>> index(
                spatial::PointsView<PlanePoint>{&where});
            std::vector<std::size_t> hits;
            for (std::size_t k = 0; k < distinct.size(); ++k) {
                index.Within(at(distinct[k]), tolerance, hits);
                for (std::size_t hit : hits) meet(k, hit);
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

void ReachBox(const PlanePoint* first, const PlanePoint* last, double reach, double& lox,
              double& loy, double& hix, double& hiy) {
    // In locals (the results could alias the points).
    PlanePoint low = *first, high = *first;
    WidenBox(first + 1, last, low, high);
    const double x0 = low.x, y0 = low.y, x1 = high.x, y1 = high.y;
    const double grow = reach * (1 + 1e-9) + 1e-9 * (std::max(std::fabs(x0), std::fabs(x1)) +
                                                     std::max(std::fabs(y0), std::fabs(y1)));
    lox = x0 - grow, loy = y0 - grow, hix = x1 + grow, hiy = y1 + grow;
}

NodeIndex::NodeIndex(const std::vector<PlanePoint>& positions)
    : positions_(&positions), grid_(positions) {}

NodeIndex::~NodeIndex() = default;

int NodeIndex::Find(const PlanePoint& p, double tolerance) const {
    // Only nodes within the tolerance count: the search looks no farther (a little more than
    // its square, so that rounding of the square leaves none out; the test below decides).
    const double below = std::nextafter(tolerance * tolerance * (1.0 + 1e-9),
                                        std::numeric_limits<double>::infinity());
    const double reach = tolerance * (1 + 1e-6) + 1e-9 * (std::fabs(p.x) + std::fabs(p.y));
    const std::vector<PlanePoint>& at = *positions_;
    double best = below;
    std::size_t found = at.size();
    bool tie = false;
    grid_.ForEachNearBox(p.x - reach, p.y - reach, p.x + reach, p.y + reach, [&](std::size_t i) {
        const double dx = p.x - at[i].x, dy = p.y - at[i].y;
        const double d = dx * dx + dy * dy;
        if (d < best) {
            best = d, found = i, tie = false;
        } else if (d == best && found != at.size()) {
            tie = true;
        }
    });
    if (tie) {
        // Two nodes at the nearest distance: the tree's order picks one.
        if (!tree_) tree_ = std::make_unique<Tree>(spatial::PointsView<PlanePoint>{positions_});
        const spatial::Found nearest = tree_->Nearest(
            p, [](std::size_t) { return true; }, below);
        found = nearest.second, best = nearest.first;
    }
    if (found == at.size() || std::sqrt(best) > tolerance) return -1;
    return static_cast<int>(found);
}

bool NodeIndex::AnyNear(const PlanePoint* first, const PlanePoint* last, double tolerance) const {
    if (first == last) return false;
    double lox, loy, hix, hiy;
    ReachBox(first, last, tolerance, lox, loy, hix, hiy);
    return grid_.AnyInBox(lox, loy, hix, hiy);
}
