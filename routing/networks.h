// Networks: the graph whose nodes are the shared ends and whose edges are the pieces between
// them. Each network (connected group of edges) is walked in as few trails as possible.
#pragma once

#include <cstddef>
#include <vector>

struct NetworkEdge {
    int a = 0, b = 0;         // nodes at its two ends (equal for a closed piece)
    double length = 0;        // stitched length (0 for a jump or tie-off piece)
    bool retraceable = true;  // may be stitched a second time
};

struct WalkStep {
    int edge = 0;
    bool forward = true;   // from a to b
    bool retrace = false;  // the edge's second pass
};

struct NetworkWalks {
    // The trails one after another in one table: trail t is steps[start[t] .. start[t + 1]),
    // and consecutive steps of a trail share their node. One table, not one block a trail: a
    // drawing of many separate lines has as many trails.
    std::vector<WalkStep> steps;
    std::vector<std::size_t> start{0};
    std::size_t TrailCount() const { return start.size() - 1; }
    std::size_t networks = 0;
    double retracedlength = 0;
};

// Walks every edge once, in Euler trails (Hierholzer). With `retrace`, the odd nodes of each
// network are paired along shortest paths of retraceable edges (nearest pairs first) and those
// paths are walked twice, so that the network becomes one trail. Pairing stops after an
// amount of work counted in nodes and edges visited (`effort` times the usual amount; 0:
// none), never at a time, and whatever is left unpaired starts a trail of its own. Without
// `retrace`, nothing is walked twice and each network falls into the fewest trails that
// cover it once. The edges are taken by value and let go of once the walk has its own tables
// of them.
NetworkWalks WalkNetworks(int nodecount, std::vector<NetworkEdge> edges, bool retrace,
                          double effort = 1.0);
