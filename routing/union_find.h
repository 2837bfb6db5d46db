// Groups that merge: the root of each element, with path halving.
#pragma once

#include <vector>

inline int FindRoot(std::vector<int>& parent, int a) {
    while (parent[a] != a) {
        parent[a] = parent[parent[a]];
        a = parent[a];
    }
    return a;
}
