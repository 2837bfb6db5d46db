#include "routing/networks.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <queue>
#include <utility>

#include "routing/union_find.h"
#include "routing/work_share.h"

namespace {

// Pairing stops after this much work: nodes looked at when a round starts, plus nodes taken
// from the queue and the edges at them. A fixed amount (about a second of processor time)
// plus some per edge, so that a large network still gets the rounds a small one gets.
constexpr std::size_t kPairingWorkBase = 10000000;
constexpr std::size_t kPairingWorkPerEdge = 10;

// Node-to-edge incidence in compressed rows: the edges at node v are
// edgeat[start[v] .. start[v + 1]). A closed edge appears twice at its node.
struct Incidence {
    std::vector<int> start;
    std::vector<int> edgeat;
};

template <typename Take>
Incidence BuildIncidence(int nodecount, const std::vector<std::pair<int, int>>& ends, Take take) {
    Incidence inc;
    inc.start.assign(nodecount + 1, 0);
    for (std::size_t e = 0; e < ends.size(); ++e) {
        if (!take(e)) continue;
        ++inc.start[ends[e].first + 1];
        ++inc.start[ends[e].second + 1];
    }
    for (int v = 0; v < nodecount; ++v) inc.start[v + 1] += inc.start[v];
    inc.edgeat.resize(inc.start[nodecount]);
    std::vector<int> fill(inc.start.begin(), inc.start.end() - 1);
    for (std::size_t e = 0; e < ends.size(); ++e) {
        if (!take(e)) continue;
        inc.edgeat[fill[ends[e].first]++] = static_cast<int>(e);
        inc.edgeat[fill[ends[e].second]++] = static_cast<int>(e);
    }
    return inc;
}

// Pairs odd nodes along shortest paths of retraceable edges and marks the edges to walk a
// second time (an edge on two such paths cancels out: parity is all that matters). Each round
// grows shortest-path regions from all unpaired odd nodes at once; an edge between two regions
// proposes their sources as a pair, and the proposals are taken cheapest first. A network
// keeps its last two odd nodes unpaired: they become the ends of its trail.
std::vector<char> PairOddNodes(int nodecount, const std::vector<NetworkEdge>& edges,
                               const std::vector<int>& network, std::vector<int>& degree,
                               double effort) {
    std::vector<char> twice(edges.size(), 0);
    std::vector<int> unpaired(nodecount, 0);  // per network
    bool some = false;                        // a network with more than two odd nodes
    for (int v = 0; v < nodecount; ++v)
        if (degree[v] % 2) some |= ++unpaired[network[v]] > 2;
    // Nothing to pair (a chain, loops): the tables below would only take memory.
    if (!some) return twice;
    std::vector<std::pair<int, int>> ends(edges.size());
    for (std::size_t e = 0; e < edges.size(); ++e) ends[e] = {edges[e].a, edges[e].b};
    const Incidence inc = BuildIncidence(nodecount, ends, [&](std::size_t e) {
        return edges[e].retraceable && edges[e].a != edges[e].b;
    });

    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    std::vector<double> distance(nodecount, kInfinity);
    std::vector<int> source(nodecount, -1), via(nodecount, -1);
    std::vector<int> reached;
    using Item = std::pair<double, int>;
    const std::size_t budget =
        WorkShare(effort, kPairingWorkBase + kPairingWorkPerEdge * edges.size());
    std::size_t work = 0;
    for (;;) {
        for (int v : reached) distance[v] = kInfinity, source[v] = -1, via[v] = -1;
        reached.clear();
        std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
        for (int v = 0; v < nodecount; ++v) {
            if (degree[v] % 2 == 0 || unpaired[network[v]] <= 2) continue;
            distance[v] = 0;
            source[v] = v;
            reached.push_back(v);
            queue.emplace(0.0, v);
        }
        work += static_cast<std::size_t>(nodecount);
        if (queue.empty() || work >= budget) break;
        // A round cut short pairs nothing: its regions are incomplete.
        bool late = false;
        while (!queue.empty()) {
            const auto [d, v] = queue.top();
            queue.pop();
            if (d > distance[v]) continue;
            work += 1 + static_cast<std::size_t>(inc.start[v + 1] - inc.start[v]);
            if (work >= budget) {
                late = true;
                break;
            }
            for (int k = inc.start[v]; k < inc.start[v + 1]; ++k) {
                const int e = inc.edgeat[k];
                const int w = edges[e].a == v ? edges[e].b : edges[e].a;
                const double dw = d + edges[e].length;
                if (dw < distance[w]) {
                    if (distance[w] == kInfinity) reached.push_back(w);
                    distance[w] = dw;
                    source[w] = source[v];
                    via[w] = e;
                    queue.emplace(dw, w);
                }
            }
        }
        if (late) break;

        // A way into node v from the region of `source`: over edge e from its other end, or
        // (e = -1) v's own region. Two ways into one node from different regions join their
        // sources; each node proposes its cheapest ways in pairs, so that many regions meeting
        // at one node (a star of arms) are paired in one round, not one pair per round.
        struct Way {
            double cost;
            int source, edge;
            // A total order (the edge settles the rest), so that every standard library's
            // sort puts ties alike and the route never depends on which one built it.
            bool operator<(const Way& o) const {
                if (cost != o.cost) return cost < o.cost;
                return source != o.source ? source < o.source : edge < o.edge;
            }
        };
        struct Proposal {
            double cost;
            int node;
            Way one, two;
            // Total too: at one node each region has one way, so the two regions settle it.
            bool operator<(const Proposal& o) const {
                if (cost != o.cost) return cost < o.cost;
                if (node != o.node) return node < o.node;
                return one.source != o.one.source ? one.source < o.one.source
                                                  : two.source < o.two.source;
            }
        };
        std::vector<Proposal> proposals;
        std::vector<Way> ways;
        std::vector<int> seenat(nodecount, -1);  // node whose ways last came from a source
        for (int v : reached) {
            ways.clear();
            ways.push_back({distance[v], source[v], -1});
            for (int k = inc.start[v]; k < inc.start[v + 1]; ++k) {
                const int e = inc.edgeat[k];
                const int u = edges[e].a == v ? edges[e].b : edges[e].a;
                if (source[u] < 0 || source[u] == source[v]) continue;
                ways.push_back({distance[u] + edges[e].length, source[u], e});
            }
            if (ways.size() < 2) continue;
            std::sort(ways.begin(), ways.end());
            // The cheapest way from each region, paired in order of cost.
            std::size_t kept = 0;
            for (std::size_t k = 0; k < ways.size(); ++k) {
                if (seenat[ways[k].source] == v) continue;
                seenat[ways[k].source] = v;
                ways[kept++] = ways[k];
            }
            for (std::size_t k = 0; k + 1 < kept; k += 2)
                proposals.push_back({ways[k].cost + ways[k + 1].cost, v, ways[k], ways[k + 1]});
            // The cheapest pair also with the third, in case the second is taken elsewhere.
            if (kept >= 3) proposals.push_back({ways[0].cost + ways[2].cost, v, ways[0], ways[2]});
        }
        std::sort(proposals.begin(), proposals.end());
        // Walks from node v back to its region's source, flipping each edge's mark: only the
        // edges an odd number of paths use are walked a second time.
        auto markback = [&](int v) {
            while (via[v] >= 0) {
                twice[via[v]] ^= 1;
                v = edges[via[v]].a == v ? edges[via[v]].b : edges[via[v]].a;
            }
        };
        auto markway = [&](int v, const Way& way) {
            if (way.edge < 0) return markback(v);
            twice[way.edge] ^= 1;
            markback(edges[way.edge].a == v ? edges[way.edge].b : edges[way.edge].a);
        };
        std::size_t paired = 0;
        for (const Proposal& p : proposals) {
            const int s = p.one.source, t = p.two.source;
            if (degree[s] % 2 == 0 || degree[t] % 2 == 0 || unpaired[network[s]] <= 2) continue;
            markway(p.node, p.one);
            markway(p.node, p.two);
            ++degree[s];
            ++degree[t];
            unpaired[network[s]] -= 2;
            ++paired;
        }
        if (paired == 0) break;
    }
    return twice;
}

}  // namespace

NetworkWalks WalkNetworks(int nodecount, std::vector<NetworkEdge> edges, bool retrace,
                          double effort) {
    NetworkWalks result;
    if (edges.empty()) return result;

    std::vector<int> parent(nodecount);
    std::iota(parent.begin(), parent.end(), 0);
    std::vector<int> degree(nodecount, 0);
    for (const NetworkEdge& e : edges) {
        const int a = FindRoot(parent, e.a), b = FindRoot(parent, e.b);
        if (a != b) parent[std::max(a, b)] = std::min(a, b);
        degree[e.a] += 1;
        degree[e.b] += 1;
    }
    std::vector<int> network(nodecount, -1);
    int networks = 0;
    for (int v = 0; v < nodecount; ++v) {
        if (degree[v] == 0) continue;
        const int root = FindRoot(parent, v);
        if (network[root] < 0) network[root] = networks++;
        network[v] = network[root];
    }
    result.networks = static_cast<std::size_t>(networks);
    parent = std::vector<int>();

    // The walked multigraph: every edge, the second passes, and one joining edge between
    // each pair of odd nodes left over. Joining edges are where trails break.
    std::vector<int> walkdegree = std::move(degree);
    std::vector<char> twice =
        retrace ? PairOddNodes(nodecount, edges, network, walkdegree, effort) : std::vector<char>();
    // Reserved exactly (every edge, the second passes, a joining edge per pair of odd nodes),
    // so that growing never holds two copies of these at once.
    std::size_t count = edges.size();
    for (char t : twice) count += t != 0;
    std::size_t odd = 0;
    for (int v = 0; v < nodecount; ++v) odd += walkdegree[v] % 2;
    count += odd / 2;
    std::vector<std::pair<int, int>> ends;
    std::vector<int> original;  // edge of each walked edge, -1 for a joining edge
    std::vector<char> second;
    ends.reserve(count);
    original.reserve(count);
    second.reserve(count);
    for (std::size_t e = 0; e < edges.size(); ++e) {
        ends.emplace_back(edges[e].a, edges[e].b);
        original.push_back(static_cast<int>(e));
        second.push_back(0);
    }
    for (std::size_t e = 0; e < twice.size(); ++e) {
        if (!twice[e]) continue;
        ends.emplace_back(edges[e].a, edges[e].b);
        original.push_back(static_cast<int>(e));
        second.push_back(1);
        result.retracedlength += edges[e].length;
    }
    // From here on the walk's own tables serve.
    twice = std::vector<char>();
    edges = std::vector<NetworkEdge>();
    std::vector<int> waiting(networks, -1);  // an odd node waiting for its partner
    std::vector<int> joinat(networks, -1);   // a node of each network where a trail breaks
    for (int v = 0; v < nodecount; ++v) {
        if (walkdegree[v] % 2 == 0) continue;
        const int n = network[v];
        if (waiting[n] < 0) {
            waiting[n] = v;
            continue;
        }
        ends.emplace_back(waiting[n], v);
        original.push_back(-1);
        second.push_back(0);
        joinat[n] = v;
        waiting[n] = -1;
    }

    const Incidence inc = BuildIncidence(nodecount, ends, [](std::size_t) { return true; });
    std::vector<char> used(ends.size(), 0);
    std::vector<int> next(inc.start.begin(), inc.start.end() - 1);
    std::vector<int> startat(networks, -1);
    for (int v = 0; v < nodecount; ++v)
        if (network[v] >= 0 && startat[network[v]] < 0) startat[network[v]] = v;
    std::vector<int> walked(networks, 0);  // walked edges of each network
    for (const auto& [a, b] : ends) {
        (void)b;
        ++walked[network[a]];
    }
    network = std::vector<int>();
    walkdegree = std::vector<int>();
    waiting = std::vector<int>();

    // A walk holds each of the network's edges once at most: reserved so that growing makes
    // no copies. The tables of small networks serve the next one (a drawing of many separate
    // lines would otherwise ask for and give back two blocks a line); those of a large one
    // are let go of as soon as it is done.
    constexpr std::size_t kKeptSteps = std::size_t{1} << 12;
    std::vector<std::pair<int, int>> stack;  // node, edge walked to reach it
    std::vector<std::pair<int, int>> circuit;
    // Every walked edge but the joining ones is a step; each network gives one trail, or one
    // between each two joining edges. Reserved exactly, so that growing never holds two copies,
    // once the first walk has let go of its stack (on a drawing of one long path the stack is
    // as long as the steps).
    const std::size_t steps = count - odd / 2;
    result.start.reserve(static_cast<std::size_t>(networks) + odd / 2 + 1);
    // Ends the trail being written, if it has a step.
    auto endtrail = [&result] {
        if (result.steps.size() > result.start.back()) result.start.push_back(result.steps.size());
    };
    for (int n = 0; n < networks; ++n) {
        const int first = joinat[n] >= 0 ? joinat[n] : startat[n];
        stack.clear();
        circuit.clear();
        stack.reserve(static_cast<std::size_t>(walked[n]) + 1);
        circuit.reserve(static_cast<std::size_t>(walked[n]) + 1);
        stack.emplace_back(first, -1);
        while (!stack.empty()) {
            const int v = stack.back().first;
            int& k = next[v];
            while (k < inc.start[v + 1] && used[inc.edgeat[k]]) ++k;
            if (k == inc.start[v + 1]) {
                circuit.push_back(stack.back());
                stack.pop_back();
                continue;
            }
            const int e = inc.edgeat[k];
            used[e] = 1;
            stack.emplace_back(ends[e].first == v ? ends[e].second : ends[e].first, e);
        }
        if (stack.capacity() > kKeptSteps) stack = std::vector<std::pair<int, int>>();
        if (n == 0) result.steps.reserve(steps);
        std::reverse(circuit.begin(), circuit.end());
        // circuit[i].second is walked from circuit[i - 1].first to circuit[i].first. Start
        // right after a joining edge, so that every trail is whole.
        const std::size_t m = circuit.size();
        std::size_t begin = 1;
        for (std::size_t i = 1; i < m; ++i)
            if (original[circuit[i].second] < 0) {
                begin = i;
                break;
            }
        for (std::size_t c = 0; c + 1 < m; ++c) {
            const std::size_t i = 1 + (begin - 1 + c) % (m - 1);
            const int e = circuit[i].second;
            if (original[e] < 0) {
                endtrail();
                continue;
            }
            const int from = circuit[i - 1].first;
            WalkStep step;
            step.edge = original[e];
            step.forward = ends[e].first == from;
            step.retrace = second[e] != 0;
            result.steps.push_back(step);
        }
        endtrail();
        if (circuit.capacity() > kKeptSteps) circuit = std::vector<std::pair<int, int>>();
    }
    return result;
}
