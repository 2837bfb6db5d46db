// The order of the runs: which run follows which, the direction of each open run and where
// each closed run is entered, so that the jumps between runs are short.
#pragma once

#include <cstddef>
#include <vector>

#include "base/point.h"

// One run of a RunTable: its points where the table holds them.
class RunView {
public:
    RunView(const Point* first, std::size_t count) : first_(first), count_(count) {}
    std::size_t size() const { return count_; }
    const Point& operator[](std::size_t i) const { return first_[i]; }
    const Point& front() const { return first_[0]; }
    const Point& back() const { return first_[count_ - 1]; }
    const Point* begin() const { return first_; }
    const Point* end() const { return first_ + count_; }

private:
    const Point* first_;
    std::size_t count_;
};

// Runs one after another in one table: run r is points[start[r] .. start[r + 1]). One block
// for all, where a drawing of many separate lines would ask for and give back one a run.
struct RunTable {
    std::vector<Point> points;
    std::vector<std::size_t> start{0};
    std::size_t size() const { return start.size() - 1; }
    bool empty() const { return size() == 0; }
    RunView operator[](std::size_t r) const {
        return RunView(points.data() + start[r], start[r + 1] - start[r]);
    }
    // Ends the run whose points were put in since the last one.
    void EndRun() { start.push_back(points.size()); }
};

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
// jumplength, when given: the straight length of the jumps between consecutive placed runs.
// Drawings of many runs are ordered with some of the work on a worker thread (a conversion
// takes one at most); the placements are the same as on the calling thread alone. `threads`
// chooses (tests compare the two): by the number of runs (on a machine with a second
// processor), always, or never.
enum class OrderThreads { kBySize, kAlways, kNever };
std::vector<RunPlacement> OrderRuns(const RunTable& runs, const Point& corner, bool improve,
                                    double effort = 1.0, double* jumplength = nullptr,
                                    OrderThreads threads = OrderThreads::kBySize);
