// The searches of the spatial indexes, checked against every point compared directly.
#include "routing/spatial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "routing/piece_table.h"

namespace {

std::vector<std::size_t> WithinByEveryPoint(const std::vector<PlanePoint>& points,
                                            const PlanePoint& p, double radius) {
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double dx = p.x - points[i].x, dy = p.y - points[i].y;
        if (dx * dx + dy * dy <= radius * radius) found.push_back(i);
    }
    return found;
}

struct Spread {
    std::string name;
    std::vector<PlanePoint> points;
};

std::vector<Spread> Spreads() {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Spread> spreads;
    Spread even{"an even spread", {}};
    for (int i = 0; i < 2000; ++i) even.points.push_back({100 * unit(random), 60 * unit(random)});
    spreads.push_back(even);
    // Nearly all points in one small cluster, a few far away: the cells are sized for the
    // spread, the cluster falls into a handful of them.
    Spread cluster{"a dense cluster and far points", {}};
    for (int i = 0; i < 1500; ++i)
        cluster.points.push_back({5 + 1e-3 * unit(random), -3 + 1e-3 * unit(random)});
    for (PlanePoint p : {PlanePoint{-1e4, 0}, PlanePoint{1e4, 2e4}, PlanePoint{0, -7e3}})
        cluster.points.push_back(p);
    spreads.push_back(cluster);
    // No height: a grid one cell high (and, below, no extent at all).
    Spread line{"points on one horizontal line", {}};
    for (int i = 0; i < 500; ++i) line.points.push_back({1000 * unit(random), 2.5});
    spreads.push_back(line);
    spreads.push_back({"one place many times", std::vector<PlanePoint>(40, {3, 4})});
    spreads.push_back({"a single point", {{-2, 7}}});
    // Points on a lattice, so that many lie exactly at the radius of a lattice point.
    Spread lattice{"a lattice", {}};
    for (int x = 0; x < 30; ++x)
        for (int y = 0; y < 20; ++y) lattice.points.push_back({0.5 * x, 0.5 * y});
    spreads.push_back(lattice);
    return spreads;
}

TEST(SpatialGrid, FindsWhatEveryPointComparedFinds) {
    std::mt19937 random(11);
    for (const Spread& spread : Spreads()) {
        SCOPED_TRACE(spread.name);
        const spatial::Grid<PlanePoint> grid(spread.points);
        std::vector<PlanePoint> queries(
            spread.points.begin(),
            spread.points.begin() +
                static_cast<std::ptrdiff_t>(std::min<std::size_t>(200, spread.points.size())));
        // Places off the points and outside the box of all of them.
        std::uniform_real_distribution<double> around(-2e4, 2e4);
        for (int i = 0; i < 50; ++i) queries.push_back({around(random), around(random)});
        for (const PlanePoint& q : queries) {
            for (double radius : {0.0, 1e-4, 0.5, 1.0, 7.0, 1e3, 5e4}) {
                std::vector<std::size_t> found;
                grid.Within(q, radius, found);
                std::sort(found.begin(), found.end());
                ASSERT_EQ(found, WithinByEveryPoint(spread.points, q, radius))
                    << "at " << q.x << ", " << q.y << " radius " << radius;
            }
        }
    }
}

TEST(SpatialGrid, EmptyFindsNothing) {
    const std::vector<PlanePoint> none;
    const spatial::Grid<PlanePoint> grid(none);
    std::vector<std::size_t> found{1, 2};
    grid.Within(PlanePoint{0, 0}, 1e9, found);
    EXPECT_TRUE(found.empty());
}

}  // namespace
