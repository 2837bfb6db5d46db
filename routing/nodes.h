// Ends of pieces that meet become shared nodes.
#pragma once

#include <vector>

#include "routing/piece_table.h"
#include "routing/spatial.h"

struct NodeGrouping {
    std::vector<int> node;             // node of each given point
    std::vector<PlanePoint> position;  // where each node sits
};

// Groups the ends of the pieces (point 2 k is the start of piece k, 2 k + 1 its end) that lie
// within `tolerance` of each other (chained: a within tolerance of b, b of c puts all three in
// one node). A node sits at its first point in that order, so every piece snapped to it ends
// there exactly and the result does not depend on sorting or tree layout.
NodeGrouping GroupEnds(const PieceTable& pieces, double tolerance);

// Looks up the node nearest to a point, within a tolerance.
class NodeIndex {
public:
    explicit NodeIndex(const std::vector<PlanePoint>& positions);
    // The nearest node within `tolerance` (0: only a node at exactly this place), or -1.
    int Find(const PlanePoint& p, double tolerance) const;

private:
    spatial::Index index_;
};
