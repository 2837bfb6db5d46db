// The spatial index the routing uses: Boost.Geometry's R-tree over 2-D points, each carrying
// a number. The R-tree is chosen over a k-d tree because it removes points cheaply, which the
// nearest-neighbour ordering needs (each visited run leaves the index), and it answers box
// queries for joining ends within a tolerance.
#pragma once

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/point.h"

namespace spatial {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

using Location = bg::model::point<double, 2, bg::cs::cartesian>;
using Box = bg::model::box<Location>;
using Entry = std::pair<Location, std::uint32_t>;
using Tree = bgi::rtree<Entry, bgi::rstar<16>>;

inline Location At(const Point& p) { return Location(p.x, p.y); }

inline double Distance(const Point& a, const Point& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Builds the tree in one packed load (much faster than inserting one by one).
inline Tree Build(std::vector<Entry> entries) { return Tree(entries.begin(), entries.end()); }

}  // namespace spatial
