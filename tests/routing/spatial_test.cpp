// The searches of the spatial indexes, checked against every point compared directly.
#include "routing/spatial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <thread>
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

// The coordinates of a spread's points, as spatial::Index takes them.
std::vector<std::array<double, 2>> Coordinates(const Spread& spread) {
    std::vector<std::array<double, 2>> where;
    for (const PlanePoint& p : spread.points) where.push_back({p.x, p.y});
    return where;
}

// n places drawn evenly from -20 to 120 on both axes: in and around every spread.
std::vector<PlanePoint> RandomPlaces(std::mt19937& random, int n) {
    std::uniform_real_distribution<double> around(-20, 120);
    std::vector<PlanePoint> places;
    for (int i = 0; i < n; ++i) places.push_back({around(random), around(random)});
    return places;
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

// The nearest point a filter takes and the distance of the next one, ties included: a point
// at the same distance as the nearest makes the next distance equal to it.
TEST(SpatialIndex, NearestTwoSeesTheNextPointAndTies) {
    std::mt19937 random(5);
    for (const Spread& spread : Spreads()) {
        SCOPED_TRACE(spread.name);
        const std::vector<std::array<double, 2>> where = Coordinates(spread);
        const spatial::Index index(where);
        std::vector<PlanePoint> queries = RandomPlaces(random, 100);
        // Lattice points and halfway between them: several points at one distance.
        for (double x : {0.25, 1.0, 3.5, 7.25}) queries.push_back({x, 2.25});
        for (int skip : {1, 3}) {
            const auto accept = [skip](std::size_t i) { return i % skip == 0; };
            for (const PlanePoint& q : queries) {
                std::vector<double> taken;
                for (std::size_t i = 0; i < spread.points.size(); ++i) {
                    const double dx = q.x - spread.points[i].x, dy = q.y - spread.points[i].y;
                    if (accept(i)) taken.push_back(dx * dx + dy * dy);
                }
                std::sort(taken.begin(), taken.end());
                const auto [nearest, next] = index.NearestTwo(q, accept);
                const double inf = std::numeric_limits<double>::infinity();
                ASSERT_EQ(nearest.first, taken.empty() ? inf : taken[0]) << q.x << ", " << q.y;
                if (!taken.empty()) {
                    EXPECT_TRUE(accept(nearest.second));
                }
                EXPECT_EQ(next, taken.size() < 2 ? inf : taken[1]) << q.x << ", " << q.y;
            }
        }
    }
}

// The index over its own points (its tree built in place) finds what nanoflann's tree over
// the same points held elsewhere finds: the same points in the same order at the same
// distances, ties included, for every kind of search. The order of points at one distance
// decides routes, so it must not change with the tree's layout.
TEST(SpatialIndex, OwnTreeFindsWhatNanoflannsTreeFinds) {
    std::mt19937 random(11);
    std::vector<Spread> spreads = Spreads();
    // Many points at few places and on a fine lattice: ties everywhere, and more points than
    // the leaves hold at one place.
    Spread ties{"repeated lattice points", {}};
    for (int i = 0; i < 3000; ++i)
        ties.points.push_back(
            {static_cast<double>(random() % 7), static_cast<double>(random() % 5)});
    spreads.push_back(ties);
    spreads.push_back({"none", {}});
    for (const Spread& spread : spreads) {
        SCOPED_TRACE(spread.name);
        const std::vector<std::array<double, 2>> where = Coordinates(spread);
        const spatial::Index own(where);
        const spatial::BasicIndex<spatial::PointsView<PlanePoint>> theirs(
            spatial::PointsView<PlanePoint>{&spread.points});
        std::vector<PlanePoint> queries = RandomPlaces(random, 60);
        for (std::size_t i = 0; i < spread.points.size(); i += 97)
            queries.push_back(spread.points[i]);
        for (double x : {0.25, 1.0, 3.5, 7.25}) queries.push_back({x, 2.25});
        for (int skip : {1, 3}) {
            const auto accept = [skip](std::size_t i) { return i % skip == 0; };
            for (const PlanePoint& q : queries) {
                std::vector<spatial::Found> a, b;
                own.Nearest(q, 8, accept, a);
                theirs.Nearest(q, 8, accept, b);
                ASSERT_EQ(a, b) << q.x << ", " << q.y;
                ASSERT_EQ(own.Nearest(q, accept), theirs.Nearest(q, accept));
                ASSERT_EQ(own.Nearest(q, accept, 4.0), theirs.Nearest(q, accept, 4.0));
                ASSERT_EQ(own.NearestTwo(q, accept), theirs.NearestTwo(q, accept));
                std::vector<std::size_t> c, d;
                own.Within(q, 1.5, c);
                theirs.Within(q, 1.5, d);
                ASSERT_EQ(c, d) << q.x << ", " << q.y;
            }
        }
    }
}

// Points taken out of the own tree (whole branches emptied, and single points elsewhere) are
// points the filter refuses: every search finds what the filter alone finds, and once they
// are put back, what the full tree finds.
TEST(SpatialIndex, PointsTakenOutChangeNoSearch) {
    std::mt19937 random(13);
    for (const Spread& spread : Spreads()) {
        SCOPED_TRACE(spread.name);
        const std::vector<std::array<double, 2>> where = Coordinates(spread);
        spatial::Index own(where);
        const spatial::BasicIndex<spatial::PointsView<PlanePoint>> theirs(
            spatial::PointsView<PlanePoint>{&spread.points});
        const auto out = [&](std::size_t i) { return spread.points[i].x < 50 || i % 3 == 0; };
        for (std::size_t i = 0; i < spread.points.size(); ++i)
            if (out(i)) own.Remove(i);
        std::vector<PlanePoint> queries = RandomPlaces(random, 60);
        const auto kept = [&](std::size_t i) { return !out(i); };
        const auto all = [](std::size_t) { return true; };
        for (const PlanePoint& q : queries) {
            std::vector<spatial::Found> a, b;
            own.Nearest(q, 8, kept, a);
            theirs.Nearest(q, 8, kept, b);
            ASSERT_EQ(a, b) << q.x << ", " << q.y;
            ASSERT_EQ(own.Nearest(q, kept), theirs.Nearest(q, kept));
            ASSERT_EQ(own.NearestTwo(q, kept), theirs.NearestTwo(q, kept));
        }
        own.Restore();
        for (const PlanePoint& q : queries) {
            std::vector<spatial::Found> a, b;
            own.Nearest(q, 8, all, a);
            theirs.Nearest(q, 8, all, b);
            ASSERT_EQ(a, b) << q.x << ", " << q.y;
            ASSERT_EQ(own.NearestTwo(q, all), theirs.NearestTwo(q, all));
        }
    }
}

// A twin shares its index's points and tree but not the points taken out: searched on another
// thread while points are taken out of the index, it finds what the full tree finds, and the
// index what its filter alone finds.
TEST(SpatialIndex, TwinsTakePointsOutOnlyOfTheirOwnSearches) {
    std::mt19937 random(17);
    for (const Spread& spread : Spreads()) {
        SCOPED_TRACE(spread.name);
        const std::vector<std::array<double, 2>> where = Coordinates(spread);
        spatial::Index own(where);
        const spatial::Index twin = own.Twin();
        const spatial::BasicIndex<spatial::PointsView<PlanePoint>> theirs(
            spatial::PointsView<PlanePoint>{&spread.points});
        std::vector<PlanePoint> queries = RandomPlaces(random, 200);
        const auto all = [](std::size_t) { return true; };
        std::vector<std::vector<spatial::Found>> expected(queries.size());
        for (std::size_t i = 0; i < queries.size(); ++i)
            theirs.Nearest(queries[i], 8, all, expected[i]);
        std::vector<std::vector<spatial::Found>> found(queries.size());
        std::thread other([&] {
            for (int round = 0; round < 5; ++round)
                for (std::size_t i = 0; i < queries.size(); ++i)
                    twin.Nearest(queries[i], 8, all, found[i]);
        });
        const auto out = [&](std::size_t i) { return spread.points[i].y < 30 || i % 4 == 0; };
        const auto kept = [&](std::size_t i) { return !out(i); };
        for (std::size_t i = 0; i < spread.points.size(); ++i) {
            if (!out(i)) continue;
            own.Remove(i);
            if (i % 50 == 0) {
                const PlanePoint& q = queries[i % queries.size()];
                std::vector<spatial::Found> a, b;
                const auto gone = [&](std::size_t j) { return j > i || kept(j); };
                own.Nearest(q, 8, gone, a);
                theirs.Nearest(q, 8, gone, b);
                ASSERT_EQ(a, b) << q.x << ", " << q.y;
            }
        }
        other.join();
        for (std::size_t i = 0; i < queries.size(); ++i) ASSERT_EQ(found[i], expected[i]);
        for (const PlanePoint& q : queries) {
            std::vector<spatial::Found> a, b;
            own.Nearest(q, 8, kept, a);
            theirs.Nearest(q, 8, kept, b);
            ASSERT_EQ(a, b) << q.x << ", " << q.y;
        }
    }
}

TEST(SpatialGrid, EmptyFindsNothing) {
    const std::vector<PlanePoint> none;
    const spatial::Grid<PlanePoint> grid(none);
    std::vector<std::size_t> found{1, 2};
    grid.Within(PlanePoint{0, 0}, 1e9, found);
    EXPECT_TRUE(found.empty());
    EXPECT_FALSE(grid.AnyInBox(-1e9, -1e9, 1e9, 1e9));
}

// Boxes of every size, some with edges exactly on points: whether one holds a point, and
// every point in it among those visited near it.
TEST(SpatialGrid, BoxesFindWhatEveryPointComparedFinds) {
    std::mt19937 random(13);
    for (const Spread& spread : Spreads()) {
        SCOPED_TRACE(spread.name);
        const spatial::Grid<PlanePoint> grid(spread.points);
        std::uniform_real_distribution<double> around(-50, 150);
        std::uniform_int_distribution<std::size_t> pick(0, spread.points.size() - 1);
        for (int i = 0; i < 400; ++i) {
            double lox = around(random), loy = around(random);
            if (i % 2) {
                const PlanePoint& p = spread.points[pick(random)];
                lox = p.x, loy = p.y;
            }
            const double w = i % 3 == 0 ? 0.0 : std::exp(around(random) / 20);
            const double hix = lox + w, hiy = loy + (i % 5 == 0 ? 0.0 : w / 2);
            std::vector<std::size_t> inside, visited;
            for (std::size_t k = 0; k < spread.points.size(); ++k) {
                const PlanePoint& q = spread.points[k];
                if (q.x >= lox && q.x <= hix && q.y >= loy && q.y <= hiy) inside.push_back(k);
            }
            ASSERT_EQ(grid.AnyInBox(lox, loy, hix, hiy), !inside.empty())
                << lox << ", " << loy << " to " << hix << ", " << hiy;
            grid.ForEachNearBox(lox, loy, hix, hiy, [&](std::size_t k) { visited.push_back(k); });
            std::sort(visited.begin(), visited.end());
            EXPECT_TRUE(
                std::includes(visited.begin(), visited.end(), inside.begin(), inside.end()));
            EXPECT_EQ(std::adjacent_find(visited.begin(), visited.end()), visited.end());
        }
        EXPECT_FALSE(grid.AnyInBox(1, 1, 0, 0));  // an empty box
    }
}

}  // namespace

// The grid that points are taken out of one by one: whenever it settles a search, the
// nearest point left and the next distance are those every point left compared gives (ties
// included); where it gives up, the caller asks its tree. On an even spread it settles the
// searches near the points left, from the first to nearly the last one taken out.
TEST(ShrinkingGrid, SettledSearchesFindWhatEveryPointLeftComparedFinds) {
    std::mt19937 random(17);
    for (const Spread& spread : Spreads()) {
        SCOPED_TRACE(spread.name);
        const std::vector<PlanePoint>& points = spread.points;
        spatial::ShrinkingGrid grid(points);
        std::vector<std::size_t> order(points.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::shuffle(order.begin(), order.end(), random);
        std::vector<char> out(points.size(), 0);
        std::uniform_real_distribution<double> around(-20, 120);
        std::size_t settled = 0, asked = 0;
        for (std::size_t k = 0; k < order.size(); ++k) {
            if (k % 3 != 0) {
                grid.Remove(order[k]);
                out[order[k]] = 1;
                continue;
            }
            // At the point just taken out (where the ordering asks), on the lattice between
            // points, and anywhere around.
            const PlanePoint& gone = points[order[k]];
            for (const PlanePoint& q : {gone, PlanePoint{gone.x + 0.25, gone.y},
                                        PlanePoint{around(random), around(random)}}) {
                std::vector<double> left;
                for (std::size_t i = 0; i < points.size(); ++i) {
                    if (out[i]) continue;
                    double dist = 0.0;
                    const double d0 = q.x - points[i].x;
                    dist += d0 * d0;
                    const double d1 = q.y - points[i].y;
                    dist += d1 * d1;
                    left.push_back(dist);
                }
                std::sort(left.begin(), left.end());
                spatial::Found best;
                double next = 0;
                ++asked;
                if (!grid.NearestTwo(q, best, next)) continue;
                ++settled;
                const double inf = std::numeric_limits<double>::infinity();
                ASSERT_EQ(best.first, left.empty() ? inf : left[0]) << q.x << ", " << q.y;
                ASSERT_EQ(next, left.size() < 2 ? inf : left[1]) << q.x << ", " << q.y;
                if (left.empty()) continue;
                ASSERT_LT(best.second, points.size());
                EXPECT_FALSE(out[best.second]);
                const double dx = q.x - points[best.second].x, dy = q.y - points[best.second].y;
                EXPECT_EQ(dx * dx + dy * dy, best.first);
            }
            grid.Remove(order[k]);
            out[order[k]] = 1;
        }
        if (spread.name == "an even spread") {
            EXPECT_GT(settled, asked / 2);
        }
    }
    spatial::ShrinkingGrid none(std::vector<PlanePoint>{});
    spatial::Found best;
    double next = 0;
    EXPECT_FALSE(none.NearestTwo(PlanePoint{0, 0}, best, next));
}

// Points so far apart that their extent is no number: the grid keeps them in one cell
// instead of doubling its cells for ever, and its searches still find what they should.
TEST(SpatialGrid, ExtentTooLargeForANumberStillFindsEveryPoint) {
    const std::vector<PlanePoint> points{{-1e308, 0}, {1e308, 0}, {0, 5}};
    const spatial::Grid<PlanePoint> grid(points);
    std::vector<std::size_t> found;
    grid.Within(PlanePoint{0, 0}, 10, found);
    EXPECT_EQ(found, std::vector<std::size_t>{2});
    EXPECT_TRUE(grid.AnyInBox(9e307, -1, 1e308, 1));
    EXPECT_FALSE(grid.AnyInBox(-1, -1, 1, 1));
}
