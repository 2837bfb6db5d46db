// The flat table of pieces: building it, shortening and dropping pieces in place, putting
// points into pieces, and routing it the same as pieces with points of their own.
#include "routing/piece_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "routing/route.h"
#include "routing/route_shapes.h"

namespace {

// A piece as the tests write it: its kind and its points' x (y = 10 x, so that a point
// moved into the wrong place or half-copied shows).
struct Piece {
    PieceKind kind;
    std::vector<double> x;
    bool operator==(const Piece& o) const { return kind == o.kind && x == o.x; }
};

std::ostream& operator<<(std::ostream& out, const Piece& piece) {
    out << "{" << static_cast<int>(piece.kind) << ":";
    for (double x : piece.x) out << " " << x;
    return out << "}";
}

PieceTable Table(const std::vector<Piece>& pieces) {
    PieceTable table;
    for (const Piece& piece : pieces) {
        for (double x : piece.x) table.Add({x, 10 * x});
        table.EndPiece(piece.kind);
    }
    return table;
}

// The table's pieces, checking that every point still has y = 10 x and that the ends cover
// the points exactly.
std::vector<Piece> Pieces(const PieceTable& table) {
    std::vector<Piece> pieces;
    for (std::size_t k = 0; k < table.size(); ++k) {
        EXPECT_LE(table.Begin(k), table.End(k)) << "piece " << k;
        Piece piece{table.Kind(k), {}};
        for (std::size_t i = table.Begin(k); i < table.End(k); ++i) {
            const PlanePoint& p = table.points()[i];
            EXPECT_EQ(p.y, 10 * p.x) << "point " << i;
            piece.x.push_back(p.x);
        }
        pieces.push_back(piece);
    }
    EXPECT_EQ(table.empty() ? 0 : table.End(table.size() - 1), table.points().size());
    return pieces;
}

constexpr PieceKind S = PieceKind::kStitch, T = PieceKind::kDot, D = PieceKind::kDash;

TEST(PieceTable, BuildingCountsEveryPieceGiven) {
    PieceTable table;
    EXPECT_TRUE(table.empty());
    table.Add({1, 10});
    table.Add({2, 20});
    EXPECT_EQ(table.Open(), 2u);
    table.EndPiece(D);
    EXPECT_EQ(table.Open(), 0u);
    // A piece without points is still a piece: the routing counts what it was given.
    table.EndPiece(S);
    table.Add({3, 30});
    table.EndPiece(T);
    EXPECT_EQ(Pieces(table), (std::vector<Piece>{{D, {1, 2}}, {S, {}}, {T, {3}}}));
    EXPECT_EQ(table.Count(1), 0u);
    EXPECT_EQ(table.Front(2).x, 3.0);
    EXPECT_EQ(table.Back(0).x, 2.0);
    table.Release();
    EXPECT_TRUE(table.empty());
    EXPECT_TRUE(table.points().empty());
}

TEST(PieceTable, RewriteShortensAndDropsInPlace) {
    const std::vector<Piece> given = {{S, {1, 2, 3}}, {D, {4, 5}}, {S, {}}, {T, {6, 7, 8, 9}}};
    struct Case {
        std::string name;
        // Points to keep of each piece given (0 drops it), in order.
        std::vector<std::size_t> keep;
        std::vector<Piece> expected;
    };
    const Case cases[] = {
        {"all kept", {3, 2, 0, 4}, {{S, {1, 2, 3}}, {D, {4, 5}}, {T, {6, 7, 8, 9}}}},
        {"first dropped: the rest move down", {0, 2, 0, 4}, {{D, {4, 5}}, {T, {6, 7, 8, 9}}}},
        {"middle dropped", {3, 0, 0, 4}, {{S, {1, 2, 3}}, {T, {6, 7, 8, 9}}}},
        {"shortened", {1, 1, 0, 2}, {{S, {1}}, {D, {4}}, {T, {6, 7}}}},
        {"all dropped", {0, 0, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PieceTable table = Table(given);
        std::size_t k = 0;
        table.Rewrite([&](PieceKind kind, PlanePoint* first, PlanePoint* last) {
            EXPECT_EQ(kind, given[k].kind);
            EXPECT_EQ(static_cast<std::size_t>(last - first), given[k].x.size());
            return first + c.keep[k++];
        });
        EXPECT_EQ(k, given.size());
        EXPECT_EQ(Pieces(table), c.expected);
    }
}

TEST(PieceTable, RewriteSeesEachPieceMovedIntoPlace) {
    // The second piece is handed over where it now lies: its own points, after the first
    // piece was cut to one point.
    PieceTable table = Table({{S, {1, 2, 3}}, {S, {4, 4, 5, 5, 6}}});
    table.Rewrite([](PieceKind, PlanePoint* first, PlanePoint* last) {
        if (first->x == 1) return first + 1;
        return std::unique(first, last, SamePlace);
    });
    EXPECT_EQ(Pieces(table), (std::vector<Piece>{{S, {1}}, {S, {4, 5, 6}}}));
}

TEST(PieceTable, InsertPutsPointsInsidePieces) {
    const std::vector<Piece> given = {{S, {1, 2, 3}}, {D, {4, 5}}, {S, {6, 7, 8}}};
    struct Case {
        std::string name;
        std::vector<PieceTable::Insertion> insertions;
        std::vector<Piece> expected;
    };
    auto at = [](std::size_t before, double x) {
        return PieceTable::Insertion{before, {x, 10 * x}};
    };
    const Case cases[] = {
        {"none", {}, given},
        {"one in the first piece",
         {at(1, 1.5)},
         {{S, {1, 1.5, 2, 3}}, {D, {4, 5}}, {S, {6, 7, 8}}}},
        {"several before one point, in the order given",
         {at(2, 2.25), at(2, 2.5), at(2, 2.75)},
         {{S, {1, 2, 2.25, 2.5, 2.75, 3}}, {D, {4, 5}}, {S, {6, 7, 8}}}},
        {"in every piece: the ends move by what went in before them",
         {at(1, 1.5), at(2, 2.5), at(4, 4.5), at(6, 6.5), at(7, 7.5)},
         {{S, {1, 1.5, 2, 2.5, 3}}, {D, {4, 4.5, 5}}, {S, {6, 6.5, 7, 7.5, 8}}}},
        {"only in the last piece",
         {at(7, 7.5)},
         {{S, {1, 2, 3}}, {D, {4, 5}}, {S, {6, 7, 7.5, 8}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PieceTable table = Table(given);
        table.Insert(c.insertions);
        EXPECT_EQ(Pieces(table), c.expected);
    }
}

TEST(PieceTable, RoutesAsPiecesWithPointsOfTheirOwn) {
    // A grid, a dashed line, a piece with a repeated point and pieces that cannot be
    // stitched (no points, one point): the same path and figures either way.
    std::vector<RoutePiece> pieces = Grid(3);
    pieces.push_back(Line(3, 3, 5, 5, PieceKind::kDash));
    RoutePiece bent;
    bent.points = {{5, 5, 0}, {6, 5, 0}, {6, 5, 0}, {6, 7, 0}};
    pieces.push_back(bent);
    pieces.push_back(RoutePiece{});
    RoutePiece lone;
    lone.points = {{9, 9, 0}};
    pieces.push_back(lone);

    PieceTable table;
    for (const RoutePiece& piece : pieces) {
        for (const Point& p : piece.points) table.Add({p.x, p.y});
        table.EndPiece(piece.kind);
    }
    RouteOptions options;
    options.jointolerance = 1e-6;
    const Route fromtable = RoutePieceTable(std::move(table), options);
    const Route frompieces = RoutePieces(pieces, options);
    ASSERT_EQ(fromtable.path.size(), frompieces.path.size());
    for (std::size_t i = 0; i < fromtable.path.size(); ++i) {
        EXPECT_EQ(fromtable.path[i].x, frompieces.path[i].x) << i;
        EXPECT_EQ(fromtable.path[i].y, frompieces.path[i].y) << i;
        EXPECT_EQ(fromtable.path[i].z, frompieces.path[i].z) << i;
    }
    EXPECT_EQ(fromtable.stats.pieces, pieces.size());
    EXPECT_EQ(fromtable.stats.pieces, frompieces.stats.pieces);
    EXPECT_EQ(fromtable.stats.runs, frompieces.stats.runs);
    EXPECT_EQ(fromtable.stats.stitchedlength, frompieces.stats.stitchedlength);
    EXPECT_EQ(fromtable.stats.retracedlength, frompieces.stats.retracedlength);
    EXPECT_EQ(fromtable.stats.jumplength, frompieces.stats.jumplength);
}

}  // namespace

// The box of points moves each extreme only for a value strictly beyond it, as Extent::Add
// does: a NaN is passed over and a zero of the other sign leaves the zero there; every point
// counts, whether the walk takes it in a pair or alone at the end.
TEST(PieceTable, WidenBoxMovesOnlyForValuesStrictlyBeyond) {
    const double nan = std::nan(""), inf = INFINITY;
    struct Case {
        std::vector<PlanePoint> points;
        PlanePoint low, high;
    };
    const std::vector<Case> cases = {
        {{}, {inf, inf}, {-inf, -inf}},
        {{{1, 2}}, {1, 2}, {1, 2}},
        {{{1, 2}, {-3, 5}, {4, -6}}, {-3, -6}, {4, 5}},
        {{{1, 2}, {-3, 5}, {4, -6}, {0.5, 9}}, {-3, -6}, {4, 9}},
        {{{nan, 1}, {2, nan}, {3, 4}}, {2, 1}, {3, 4}},
        {{{nan, nan}}, {inf, inf}, {-inf, -inf}},
        {{{0.0, -0.0}, {-0.0, 0.0}, {0.0, -0.0}}, {0.0, -0.0}, {0.0, -0.0}},
        {{{-0.0, 0.0}, {0.0, -0.0}}, {-0.0, 0.0}, {-0.0, 0.0}},
    };
    for (const Case& c : cases) {
        PlanePoint low{inf, inf}, high{-inf, -inf};
        WidenBox(c.points.data(), c.points.data() + c.points.size(), low, high);
        const std::string at = "case of " + std::to_string(c.points.size()) + " points, first x " +
                               (c.points.empty() ? "-" : std::to_string(c.points[0].x));
        for (const auto& [got, want] : {std::pair(low.x, c.low.x), std::pair(low.y, c.low.y),
                                        std::pair(high.x, c.high.x), std::pair(high.y, c.high.y)}) {
            EXPECT_EQ(got, want) << at;
            EXPECT_EQ(std::signbit(got), std::signbit(want)) << at;
        }
    }
}

// A table grown point by point past the size where its array is mapped on its own (and then
// grown by moving its pages) keeps every point in place, and so do its copies and moves.
TEST(PieceTable, LargeTableKeepsItsPointsAsItGrows) {
    constexpr std::size_t kPoints = 300000;  // 4.8 MB of points
    PieceTable table;
    for (std::size_t i = 0; i < kPoints; ++i) {
        table.Add({static_cast<double>(i), 10.0 * static_cast<double>(i)});
        if (i % 1000 == 999) table.EndPiece(S);
    }
    ASSERT_EQ(kPoints / 1000, table.size());
    auto check = [&](const PieceTable& t) {
        ASSERT_EQ(kPoints, t.points().size());
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < kPoints; ++i)
            wrong += t.points()[i].x != static_cast<double>(i) || t.points()[i].y != 10.0 * i;
        EXPECT_EQ(0u, wrong);
    };
    check(table);
    PieceTable copy = table;
    check(copy);
    PieceTable moved = std::move(copy);
    check(moved);
    copy = moved;  // assigned over a moved-from table
    check(copy);
    table.Release();
    EXPECT_TRUE(table.points().empty());
    check(moved);
}
