// Grouping the ends of pieces into nodes, checked against every pair compared directly.
#include "routing/nodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "routing/flag_sort.h"
#include "routing/union_find.h"

namespace {

// Nodes numbered as GroupEnds numbers them (in the order of their first point), found by
// comparing every pair of ends: two ends meet within the tolerance, but no further than a
// quarter of the shortest piece ending at either place.
std::vector<int> NodesOfEveryPair(const PieceTable& pieces, double tolerance) {
    const std::size_t n = 2 * pieces.size();
    auto at = [&](std::size_t i) { return i % 2 ? pieces.Back(i / 2) : pieces.Front(i / 2); };
    // Along every point of the piece.
    auto length = [&](std::size_t i) {
        const std::size_t k = i / 2;
        double sum = 0;
        for (std::size_t j = pieces.Begin(k); j + 1 < pieces.End(k); ++j) {
            const PlanePoint a = pieces.points()[j], b = pieces.points()[j + 1];
            sum += std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
        }
        return sum;
    };
    std::vector<double> reach(n, tolerance);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j)
            if (at(i).x == at(j).x && at(i).y == at(j).y && length(j) > 0)
                reach[i] = std::min(reach[i], length(j) / 4);
    std::vector<int> parent(n);
    for (std::size_t i = 0; i < n; ++i) parent[i] = static_cast<int>(i);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            const double dx = at(i).x - at(j).x, dy = at(i).y - at(j).y;
            const double within = std::min(reach[i], reach[j]);
            if (dx * dx + dy * dy > within * within) continue;
            const int a = FindRoot(parent, static_cast<int>(i));
            const int b = FindRoot(parent, static_cast<int>(j));
            if (a != b) parent[std::max(a, b)] = std::min(a, b);
        }
    }
    std::vector<int> node(n, -1), number(n, -1);
    int count = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const int root = FindRoot(parent, static_cast<int>(i));
        if (number[root] < 0) number[root] = count++;
        node[i] = number[root];
    }
    return node;
}

TEST(GroupEnds, JoinsExactlyThePairsWithinTheTolerance) {
    struct Case {
        const char* name;
        double origin;   // where the drawing lies
        double spacing;  // of the lattice the ends are drawn from, in tolerances
        double tolerance;
        int columns = 13;  // lattice columns the ends are drawn from (rows: 13)
    };
    // Lattices at, just under and just over the tolerance put many pairs on the edge of it,
    // and on the edges of any grid of cells the search may use.
    const Case cases[] = {
        {"at the tolerance", 0, 1.0, 0.25},
        {"just under", 0, 0.999, 0.1},
        {"just over", 0, 1.001, 0.1},
        {"half", 3.5, 0.5, 0.01},
        {"far from the origin", 1e6, 1.0, 1e-3},
        {"negative side", -123456.75, 0.7, 0.5},
        // Too many cells to number: the search falls back to a tree.
        {"huge span", 0, 1e15, 1e-3},
        // Only ends at one place meet, -0 and 0 being one place.
        {"exact places, zeros of both signs", 0, 1.0, 0.0},
        // Few ends share an x: the search sweeps along x instead.
        {"swept, at the tolerance", 0, 1.0, 0.25, 150},
        {"swept, just under", 0, 0.999, 0.1, 150},
        {"swept, just over", -500.5, 1.001, 0.1, 150},
    };
    const unsigned seed = 20261213;
    std::printf("GroupEnds pairs: seed %u\n", seed);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> cell(0, 12);
        std::uniform_int_distribution<int> column(0, c.columns - 1);
        std::uniform_int_distribution<int> jitter(-1, 1);
        auto draw = [&] {
            if (c.tolerance == 0) {
                auto coordinate = [&] {
                    const int at = cell(random) % 3 - 1;
                    return at == 0 && jitter(random) < 0 ? -0.0 : static_cast<double>(at);
                };
                const double x = coordinate();
                return PlanePoint{x, coordinate()};
            }
            // A lattice point, sometimes moved by a step of the last digit either way.
            const double x = c.origin + column(random) * c.spacing * c.tolerance;
            const double y = c.origin + cell(random) * c.spacing * c.tolerance;
            const int j = jitter(random);
            return PlanePoint{j == 0 ? x : std::nextafter(x, j * INFINITY), y};
        };
        // Pieces of two points, and pieces of several whose length along their points (not
        // between their ends) decides how far their ends reach.
        for (int most : {2, 6}) {
            std::uniform_int_distribution<int> count(2, most);
            PieceTable pieces;
            for (int k = 0; k < 300; ++k) {
                for (int n = count(random); n > 0; --n) pieces.Add(draw());
                pieces.EndPiece(PieceKind::kStitch);
            }
            const NodeGrouping grouping = GroupEnds(pieces, c.tolerance);
            EXPECT_EQ(grouping.node, NodesOfEveryPair(pieces, c.tolerance)) << most << " points";
        }
    }
}

// The nearest node within the tolerance, as a k-d tree over the nodes finds it (which of two
// at the same distance included), and no node near points that AnyNear says are clear.
TEST(NodeIndex, FindsTheNodeTheTreeFinds) {
    std::mt19937 random(3);
    for (double spacing : {0.5, 1.0, 3.0}) {
        SCOPED_TRACE(spacing);
        // A lattice of nodes, so that many points lie at one distance from several.
        std::vector<PlanePoint> nodes;
        for (int x = 0; x < 40; ++x)
            for (int y = 0; y < 15; ++y) nodes.push_back({100 + spacing * x, -7 + spacing * y});
        const NodeIndex index(nodes);
        const spatial::BasicIndex<spatial::PointsView<PlanePoint>> tree(
            spatial::PointsView<PlanePoint>{&nodes});
        std::uniform_int_distribution<int> half(-4, 84);
        std::uniform_real_distribution<double> off(-1.0, 1.0);
        for (int i = 0; i < 3000; ++i) {
            // Halfway points of the lattice, and places near them.
            PlanePoint p{100 + spacing * half(random) / 2, -7 + spacing * half(random) / 4};
            if (i % 3 == 0) p.x += off(random), p.y += off(random);
            for (double tolerance : {0.0, 0.25, 0.5 * spacing, 0.75 * spacing, 2.0}) {
                const double below = std::nextafter(tolerance * tolerance * (1.0 + 1e-9), INFINITY);
                const spatial::Found nearest = tree.Nearest(
                    p, [](std::size_t) { return true; }, below);
                const int expected =
                    nearest.second == nodes.size() || std::sqrt(nearest.first) > tolerance
                        ? -1
                        : static_cast<int>(nearest.second);
                ASSERT_EQ(index.Find(p, tolerance), expected)
                    << p.x << ", " << p.y << " within " << tolerance;
                const PlanePoint block[2] = {p, {p.x + off(random), p.y}};
                if (index.AnyNear(block, block + 2, tolerance)) continue;
                for (const PlanePoint& q : block) EXPECT_EQ(index.Find(q, tolerance), -1);
            }
        }
    }
}

// The sort in place by the bits of a number gives std::sort's order of (x, number): negatives
// before positives, -0 equal to +0, ties broken by the number, ranges long and short, keys
// that share their high bytes (one stretch of a drawing) or differ only in the lowest.
TEST(FlagSort, GivesTheOrderOfAComparisonSort) {
    struct Key {
        double x;
        int i;
        bool operator<(const Key& o) const { return x != o.x ? x < o.x : i < o.i; }
    };
    std::mt19937 random(7);
    const std::vector<std::vector<double>> palettes = {
        {-0.0, 0.0, 1.0, -1.0, 0.5, -2.5, 1e300, -1e300, 4.9e-324, -4.9e-324},
        {1000.0, 1000.0 + 1e-9, std::nextafter(1000.0, 2000.0), 999.0},
    };
    for (const std::size_t n : {0, 1, 2, 63, 64, 65, 1000, 20000}) {
        for (int kind = 0; kind < 4; ++kind) {
            std::vector<Key> keys(n);
            for (std::size_t k = 0; k < n; ++k) {
                double x = 0;
                if (kind < 2) {
                    const std::vector<double>& palette = palettes[kind];
                    x = palette[random() % palette.size()];
                } else if (kind == 2) {
                    x = static_cast<double>(random() % 2000000) / 7.0 - 100000.0;
                } else {
                    x = 12345.0 + static_cast<double>(random() % 100) * 1e-12;
                }
                keys[k] = {x, static_cast<int>((k * 7919) % (n + 1))};
            }
            std::vector<Key> expected = keys;
            std::sort(expected.begin(), expected.end());
            flag_sort::SortByKey(
                keys.data(), keys.data() + n,
                [](const Key& k) { return flag_sort::OrderedBits(k.x); }, std::less<Key>());
            for (std::size_t k = 0; k < n; ++k) {
                ASSERT_EQ(keys[k].i, expected[k].i) << n << " " << kind << " at " << k;
                ASSERT_EQ(std::signbit(keys[k].x), std::signbit(expected[k].x)) << n << " " << k;
            }
        }
    }
}

}  // namespace
