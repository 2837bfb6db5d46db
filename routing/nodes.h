// Ends of pieces that meet become shared nodes.
#pragma once

#include <memory>
#include <vector>

#include "routing/piece_table.h"
#include "routing/spatial.h"

struct NodeGrouping {
    std::vector<int> node;             // node of each given point
    std::vector<PlanePoint> position;  // where each node sits
};

// No point moves onto a node further than this share of the stretch it belongs to, so that a
// piece shorter than the joining tolerance (a strip of many tiny lines in a large drawing)
// keeps its length instead of snapping to a single node and vanishing.
inline constexpr double kJoinShare = 0.25;

// How far a point of a stretch of `length` may move onto a node: the tolerance, but at most
// kJoinShare of the length (a stretch of no length: the tolerance).
double JoinReach(double tolerance, double length);

// Groups the ends of the pieces (point 2 k is the start of piece k, 2 k + 1 its end) that lie
// within `tolerance` of each other (chained: a within tolerance of b, b of c puts all three in
// one node). Ends at one place reach as far as the shortest piece ending there allows
// (JoinReach of its length); two places meet within the shorter reach of the two. Ends at
// exactly one place always meet. A node sits at its first point in that order, so every piece
// snapped to it ends there exactly and the result does not depend on sorting or tree layout.
NodeGrouping GroupEnds(const PieceTable& pieces, double tolerance);

// Looks up the node nearest to a point, within a tolerance. The index reads the positions
// where they are (no copy: on a drawing of a million arcs that is 16 MB less at the routing's
// busiest moment); they must outlive it, unchanged. A grid over the nodes answers: a drawing
// asks once or more for each of its points, and the nodes within a tolerance of a point are
// few. Only where two nodes lie at exactly the nearest distance does a tree (built then)
// decide between them, as it always did.
class NodeIndex {
public:
    explicit NodeIndex(const std::vector<PlanePoint>& positions);
    ~NodeIndex();
    // The nearest node within `tolerance` (0: only a node at exactly this place), or -1.
    int Find(const PlanePoint& p, double tolerance) const;
    // False when no node lies within `tolerance` of the points first..last (then Find finds
    // none for any of them); true when one may.
    bool AnyNear(const PlanePoint* first, const PlanePoint* last, double tolerance) const;

private:
    using Tree = spatial::BasicIndex<spatial::PointsView<PlanePoint>>;
    const std::vector<PlanePoint>* positions_;
    spatial::Grid<PlanePoint> grid_;
    mutable std::unique_ptr<Tree> tree_;
};

// The box around the points first..last (at least one), grown by `reach` and a little more,
// so that rounding leaves out no point within `reach` of them.
void ReachBox(const PlanePoint* first, const PlanePoint* last, double reach, double& lox,
              double& loy, double& hix, double& hiy);
