// Small drawings for the routing tests and benchmarks.
#pragma once

#include <vector>

#include "routing/route.h"

inline RoutePiece Line(double x0, double y0, double x1, double y1,
                       PieceKind kind = PieceKind::kStitch) {
    RoutePiece piece;
    piece.points = {{x0, y0, 0}, {x1, y1, 0}};
    piece.kind = kind;
    return piece;
}

// A grid of n x n unit cells drawn as 2 n (n + 1) single unit lines.
inline std::vector<RoutePiece> Grid(int n) {
    std::vector<RoutePiece> pieces;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j < n; ++j) {
            pieces.push_back(Line(j, i, j + 1, i));
            pieces.push_back(Line(i, j, i, j + 1));
        }
    return pieces;
}
