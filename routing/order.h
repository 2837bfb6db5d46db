// The order of the runs: which run follows which, the direction of each open run and where
// each closed run is entered, so that the jumps between runs are short.
#pragma once

#include <cstddef>
#include <vector>

#include "base/point.h"

struct RunPlacement {
    int run = 0;
    bool reversed = false;  // an open run walked from its last point to its first
    std::size_t entry = 0;  // a closed run entered (and left) at this point
};

// A run is closed when its first and last points are equal; it may then be entered at any of
// its points that is not a marker (markers are recognised as exact copies of kDotMarker and
// kDashMarker, so drawing points far out are never taken for one). The first run is the one
// nearest `corner`, entered at its point nearest `corner`; the rest follow nearest-neighbour
// order, which `improve` then shortens by moving runs (Or-opt), reversing stretches of runs
// (2-opt), re-entering closed runs elsewhere and, on drawings of few runs, swapping stretches
// and improving again (iterated local search). The improvement ends when it stops gaining or
// after an amount of work counted in moves looked at and points visited: `effort` times the
// usual amount (1: the usual, 0: none). It never looks at a clock, so the same runs always
// get the same order, however busy the machine is.
std::vector<RunPlacement> OrderRuns(const std::vector<std::vector<Point>>& runs,
                                    const Point& corner, bool improve, double effort = 1.0);

// Straight length of the jumps between consecutive placed runs.
double JumpLength(const std::vector<std::vector<Point>>& runs,
                  const std::vector<RunPlacement>& placements);
