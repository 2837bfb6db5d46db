#include "routing/order.h"

// GCC takes the R-tree's fixed-capacity buffers of nearest-neighbour results for
// uninitialised when it inlines their heap operations; they are not.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <algorithm>
#include <boost/iterator/function_output_iterator.hpp>
#include <cmath>

#include "routing/spatial.h"

namespace {

using Clock = std::chrono::steady_clock;
using spatial::Distance;

constexpr std::size_t kNeighbours = 8;   // runs looked at around each run
constexpr std::size_t kLoopSamples = 8;  // points of a closed run its neighbours are found from
constexpr std::size_t kLongestMove = 3;  // runs moved at once by an Or-opt move

bool Closed(const std::vector<Point>& run) {
    const Point &a = run.front(), &b = run.back();
    return run.size() >= 2 && a.x == b.x && a.y == b.y;
}

// The runs in their current order with the geometry the moves need.
class Tour {
public:
    Tour(const std::vector<std::vector<Point>>& runs) : runs_(runs) {
        const std::size_t n = runs.size();
        closed_.resize(n);
        for (std::size_t r = 0; r < n; ++r) closed_[r] = Closed(runs[r]);
        reversed_.assign(n, 0);
        entry_.assign(n, 0);
    }

    // Points at which each run may be entered: both ends of an open run, every point of a
    // closed one (its repeated last point and markers left out). Numbered as they are
    // listed in `candidates`.
    void ListCandidates() {
        for (std::size_t r = 0; r < runs_.size(); ++r) {
            const auto& run = runs_[r];
            if (!closed_[r]) {
                candidates_.push_back({static_cast<int>(r), 0});
                candidates_.push_back({static_cast<int>(r), run.size() - 1});
                continue;
            }
            for (std::size_t i = 0; i + 1 < run.size(); ++i)
                if (!IsMarker(run[i])) candidates_.push_back({static_cast<int>(r), i});
        }
    }

    std::vector<spatial::Entry> CandidateEntries() const {
        std::vector<spatial::Entry> entries;
        entries.reserve(candidates_.size());
        for (std::size_t c = 0; c < candidates_.size(); ++c)
            entries.emplace_back(spatial::At(PointOf(candidates_[c])),
                                 static_cast<std::uint32_t>(c));
        return entries;
    }

    // Enter run r at candidate point `index` (for an open run: the end it starts from).
    void EnterAt(int r, std::size_t index) {
        if (closed_[r])
            entry_[r] = index;
        else
            reversed_[r] = index != 0;
    }

    // Nearest-neighbour order from the run nearest `corner`.
    void Greedy(const Point& corner) {
        ListCandidates();
        spatial::Tree tree = spatial::Build(CandidateEntries());
        std::vector<std::size_t> first(runs_.size() + 1, 0);  // candidates of each run
        for (const Candidate& c : candidates_) ++first[c.run + 1];
        for (std::size_t r = 0; r < runs_.size(); ++r) first[r + 1] += first[r];

        Point here = corner;
        order_.clear();
        while (!tree.empty()) {
            std::uint32_t found = 0;
            tree.query(spatial::bgi::nearest(spatial::At(here), 1),
                       boost::make_function_output_iterator(
                           [&](const spatial::Entry& e) { found = e.second; }));
            const Candidate c = candidates_[found];
            EnterAt(c.run, c.index);
            order_.push_back(c.run);
            for (std::size_t k = first[c.run]; k < first[c.run + 1]; ++k)
                tree.remove(spatial::Entry(spatial::At(PointOf(candidates_[k])),
                                           static_cast<std::uint32_t>(k)));
            here = Exit(c.run);
        }
        pos_.assign(runs_.size(), 0);
        for (std::size_t i = 0; i < order_.size(); ++i) pos_[order_[i]] = i;
    }

    // For each run, up to kNeighbours other runs nearest to its ends (to sampled points of a
    // closed run).
    void FindNeighbours() {
        const spatial::Tree tree = spatial::Build(CandidateEntries());
        neighbours_.assign(runs_.size(), {});
        std::vector<std::pair<double, int>> near;
        for (std::size_t r = 0; r < runs_.size(); ++r) {
            const auto& run = runs_[r];
            near.clear();
            auto look = [&](const Point& p) {
                tree.query(spatial::bgi::nearest(spatial::At(p), kNeighbours) &&
                               spatial::bgi::satisfies([&](const spatial::Entry& e) {
                                   return candidates_[e.second].run != static_cast<int>(r);
                               }),
                           boost::make_function_output_iterator([&](const spatial::Entry& e) {
                               const Candidate& c = candidates_[e.second];
                               near.emplace_back(Distance(p, PointOf(c)), c.run);
                           }));
            };
            if (!closed_[r]) {
                look(run.front());
                look(run.back());
            } else {
                const std::size_t step = std::max<std::size_t>(1, run.size() / kLoopSamples);
                for (std::size_t i = 0; i + 1 < run.size(); i += step)
                    if (!IsMarker(run[i])) look(run[i]);
            }
            std::sort(near.begin(), near.end());
            auto& list = neighbours_[r];
            for (const auto& [d, s] : near) {
                (void)d;
                if (list.size() == kNeighbours) break;
                if (std::find(list.begin(), list.end(), s) == list.end()) list.push_back(s);
            }
        }
    }

    // Improves the order while moves gain and time is left. Position 0 never moves: the path
    // starts where Greedy put it.
    void Improve(Clock::time_point deadline) {
        const std::size_t n = order_.size();
        if (n < 2) return;
        FindNeighbours();
        tiny_ = 1e-12 * Extent();
        for (int round = 0; round < 1000; ++round) {
            bool gained = ReenterLoops();
            for (std::size_t i = 0; i < n; ++i) {
                if ((i & 63) == 0 && Clock::now() > deadline) return;
                gained |= ImproveAround(i);
            }
            if (!gained) return;
        }
    }

    std::vector<RunPlacement> Placements() const {
        std::vector<RunPlacement> out;
        out.reserve(order_.size());
        for (int r : order_) {
            RunPlacement p;
            p.run = r;
            p.reversed = !closed_[r] && reversed_[r];
            p.entry = closed_[r] ? entry_[r] : 0;
            out.push_back(p);
        }
        return out;
    }

private:
    struct Candidate {
        int run;
        std::size_t index;
    };

    const Point& PointOf(const Candidate& c) const { return runs_[c.run][c.index]; }
    const Point& Entry(int r) const {
        const auto& run = runs_[r];
        if (closed_[r]) return run[entry_[r]];
        return reversed_[r] ? run.back() : run.front();
    }
    const Point& Exit(int r) const {
        const auto& run = runs_[r];
        if (closed_[r]) return run[entry_[r]];
        return reversed_[r] ? run.front() : run.back();
    }
    const Point& EntryAt(std::size_t i) const { return Entry(order_[i]); }
    const Point& ExitAt(std::size_t i) const { return Exit(order_[i]); }
    // The jump from position i to i + 1 (none after the last run).
    double Link(std::size_t i) const {
        return i + 1 < order_.size() ? Distance(ExitAt(i), EntryAt(i + 1)) : 0.0;
    }

    double Extent() const {
        double lo = INFINITY, hi = -INFINITY;
        for (const auto& run : runs_)
            for (const Point& p : run)
                if (!IsMarker(p)) lo = std::min({lo, p.x, p.y}), hi = std::max({hi, p.x, p.y});
        return hi > lo ? hi - lo : 1.0;
    }

    void Flip(std::size_t a, std::size_t b) {  // reverse positions a..b
        std::reverse(order_.begin() + a, order_.begin() + b + 1);
        for (std::size_t i = a; i <= b; ++i) {
            reversed_[order_[i]] ^= 1;
            pos_[order_[i]] = i;
        }
    }

    // 2-opt: reverse positions a + 1 .. b (a < b), joining a's exit to b's exit and a + 1's
    // entry to b + 1's entry.
    bool TryReverse(std::size_t a, std::size_t b) {
        if (a >= b) return false;
        const std::size_t n = order_.size();
        double before = Link(a) + Link(b);
        double after = Distance(ExitAt(a), ExitAt(b));
        if (b + 1 < n) after += Distance(EntryAt(a + 1), EntryAt(b + 1));
        if (after >= before - tiny_) return false;
        Flip(a + 1, b);
        return true;
    }

    // Or-opt: move positions s..e to just after position i (forward or reversed).
    bool TryMove(std::size_t s, std::size_t e, std::size_t i) {
        const std::size_t n = order_.size();
        if (s == 0 || e >= n || s > e || (i + 1 >= s && i <= e)) return false;
        const double removed =
            Link(s - 1) + Link(e) - (e + 1 < n ? Distance(ExitAt(s - 1), EntryAt(e + 1)) : 0.0);
        const double open = Link(i);
        const bool last = i + 1 >= n;
        const double forward = Distance(ExitAt(i), EntryAt(s)) +
                               (last ? 0.0 : Distance(ExitAt(e), EntryAt(i + 1))) - open;
        const double backward = Distance(ExitAt(i), ExitAt(e)) +
                                (last ? 0.0 : Distance(EntryAt(s), EntryAt(i + 1))) - open;
        const bool reverse = backward < forward;
        if (std::min(forward, backward) >= removed - tiny_) return false;
        if (reverse) Flip(s, e);
        if (i < s) {
            std::rotate(order_.begin() + i + 1, order_.begin() + s, order_.begin() + e + 1);
            for (std::size_t k = i + 1; k <= e; ++k) pos_[order_[k]] = k;
        } else {
            std::rotate(order_.begin() + s, order_.begin() + e + 1, order_.begin() + i + 1);
            for (std::size_t k = s; k <= i; ++k) pos_[order_[k]] = k;
        }
        return true;
    }

    // Tries the moves that bring a neighbour of the run at position i next to it.
    bool ImproveAround(std::size_t i) {
        if (i > 0 && TryReverse(i - 1, i)) return true;  // turn the run round
        const int r = order_[i];
        for (int s : neighbours_[r]) {
            const std::size_t j = pos_[s];
            const std::size_t lo = std::min(i, j), hi = std::max(i, j);
            // i's exit next to j's exit, or i's entry next to j's entry.
            if (TryReverse(lo, hi)) return true;
            if (lo > 0 && TryReverse(lo - 1, hi - 1)) return true;
            for (std::size_t len = 1; len <= kLongestMove; ++len) {
                // A stretch starting or ending at j, put after i or before it.
                if (j + len - 1 < order_.size()) {
                    if (TryMove(j, j + len - 1, i)) return true;
                    if (i > 0 && TryMove(j, j + len - 1, i - 1)) return true;
                }
                if (j + 1 >= len) {
                    if (TryMove(j + 1 - len, j, i)) return true;
                    if (i > 0 && TryMove(j + 1 - len, j, i - 1)) return true;
                }
            }
        }
        return false;
    }

    // Enters each closed run (but the first) at the point that makes the jumps to and from
    // it shortest.
    bool ReenterLoops() {
        bool gained = false;
        const std::size_t n = order_.size();
        for (std::size_t i = 1; i < n; ++i) {
            const int r = order_[i];
            if (!closed_[r]) continue;
            const Point& from = ExitAt(i - 1);
            const bool last = i + 1 >= n;
            const Point* to = last ? nullptr : &EntryAt(i + 1);
            const auto& run = runs_[r];
            auto cost = [&](std::size_t k) {
                return Distance(from, run[k]) + (to ? Distance(run[k], *to) : 0.0);
            };
            std::size_t best = entry_[r];
            double bestcost = cost(best);
            for (std::size_t k = 0; k + 1 < run.size(); ++k) {
                if (IsMarker(run[k])) continue;
                const double c = cost(k);
                if (c < bestcost - tiny_) best = k, bestcost = c;
            }
            if (best != entry_[r]) {
                entry_[r] = best;
                gained = true;
            }
        }
        return gained;
    }

    const std::vector<std::vector<Point>>& runs_;
    std::vector<char> closed_, reversed_;
    std::vector<std::size_t> entry_;
    std::vector<Candidate> candidates_;
    std::vector<int> order_;
    std::vector<std::size_t> pos_;
    std::vector<std::vector<int>> neighbours_;
    double tiny_ = 0;
};

}  // namespace

std::vector<RunPlacement> OrderRuns(const std::vector<std::vector<Point>>& runs,
                                    const Point& corner, bool improve, Clock::time_point deadline) {
    if (runs.empty()) return {};
    Tour tour(runs);
    tour.Greedy(corner);
    if (improve) tour.Improve(deadline);
    return tour.Placements();
}

double JumpLength(const std::vector<std::vector<Point>>& runs,
                  const std::vector<RunPlacement>& placements) {
    double total = 0;
    for (std::size_t i = 1; i < placements.size(); ++i) {
        const RunPlacement &a = placements[i - 1], &b = placements[i];
        const auto &ra = runs[a.run], &rb = runs[b.run];
        const bool ca = Closed(ra), cb = Closed(rb);
        const Point& exit = ca ? ra[a.entry] : (a.reversed ? ra.front() : ra.back());
        const Point& entry = cb ? rb[b.entry] : (b.reversed ? rb.back() : rb.front());
        total += Distance(exit, entry);
    }
    return total;
}
