// Chaining CONTINUOUS segments onto the polylines of plines as they are read, with an
// index of polyline ends instead of a scan of every polyline per segment.
//
// The result is exactly that of the plain rule: the segment goes to the FIRST polyline in
// list order that accepts it, where an empty polyline accepts anything and a non-empty one
// accepts when its front or back equals (PointsEqual) the segment's start or end; when none
// does, it starts a new polyline at the end of the list. So the chosen polyline is the
// smallest index among
//   - the first empty polyline (empty POLYLINE entities put those into plines; filling one
//     never empties another, so they are taken in list order from a queue), and
//   - the polylines with an end equal to the segment's start or end, found through the
//     grid near each finite segment end and confirmed with the same four equality tests.
// A NaN or infinite coordinate makes a point unequal to every point, so such ends are
// neither stored nor looked up. The attaching itself (test order, reversal, marker,
// skipping of equal points) is AttachSegment, the same code as for plain polylines.
//
// The polylines a segment attached to live here as PointChains (reversing is a flag, growth
// at both ends is cheap) and their entries in plines are placeholders until Finish() puts
// the points back. Polylines that other handlers append to plines meanwhile (POLYLINE, ARC)
// are picked up on the next Add() and stay in plines until a segment attaches to them.
// Between calls nothing else may change the polylines already in plines.
//
// While a file is read, segments are queued (Queue) and placed a batch at a time (Flush):
// knowing the next segments, the lookups can ask for their table slots and polylines from
// memory ahead of time, which on a large drawing is most of the cost. Whoever appends to
// plines must Flush first, so that the queued segments' new polylines come before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dxf/big_array.h"
#include "dxf/endpoint_index.h"
#include "dxf/geometry.h"
#include "dxf/point_chain.h"

struct Segment;

class LineChainer {
public:
    // Places a CONTINUOUS segment at once.
    void Add(std::vector<Polyline>& plines, const Segment& segment);
    // Places it later, at the latest in the next Flush.
    void Queue(std::vector<Polyline>& plines, const Segment& segment);
    void Flush(std::vector<Polyline>& plines);
    // Flushes, writes every chain back into its place in plines and forgets all state.
    // When ends is given and segments were placed, the grid of polyline ends goes there
    // first, holding every finite end of every non-empty polyline of plines (those appended
    // since the last segment too) under its index, and Finish returns true: consolidation
    // goes on with it rather than index the same ends again. Otherwise false.
    bool Finish(std::vector<Polyline>& plines, EndpointGrid* ends = nullptr);
    void Reset();

private:
    struct Ends {
        Point start;
        Point end;
    };
    void Register(std::vector<Polyline>& plines);
    void Place(std::vector<Polyline>& plines, const Point& start, const Point& end);
    void IndexEnds(std::uint32_t line);

    // Per plines index: its current ends (meaningful once it has points) and, once a
    // segment attached to it, its points (until then they stay in plines). Kept together
    // so that checking a candidate and attaching to it touch one place in memory; in chunks,
    // so that a drawing of many polylines never copies them while they are counted up.
    struct Line {
        LineEnds ends;
        PointChain chain;
        bool inchain = false;
    };
    ChunkedArray<Line> lines_;
    // Cells of side 2^-15 (about 3e-5): far above the 2e-7 reach, so a lookup touches one
    // cell per coordinate in most cases; the cells of consolidation's finest grid.
    EndpointGrid grid_{kChainCellExponent};
    // Indices of empty polylines in plines, in list order; the first emptyhead_ are filled.
    std::vector<std::uint32_t> empties_;
    std::size_t emptyhead_ = 0;
    std::vector<Ends> queued_;
};
