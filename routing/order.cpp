#include "routing/order.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <exception>
#include <memory>
#include <random>
#include <tuple>
#include <utility>

#include "base/processors.h"
#include "routing/random_draw.h"
#include "routing/spatial.h"
#include "routing/work_share.h"

// Builds without threads (the web page's) order the runs on the calling thread alone.
#if PVCONV_THREADS
#include <chrono>
#include <future>
#include <thread>
#endif

namespace {

using spatial::Distance;

// The improvement stops after this much work (moves looked at, plus runs shifted or copied):
// a fixed amount plus some per run. Counting work rather than time gives every machine the
// same route for the same drawing, whatever else it is doing.
constexpr std::size_t kWorkBase = 2000000;
constexpr std::size_t kWorkPerRun = 20;
// Re-entering closed runs looks at every point of every closed run once a round, work that
// the count above leaves out; rounds stop once this many points have been looked at (about
// a second of processor time).
constexpr std::size_t kMostLoopPoints = 100000000;
// A round of improvement that shortens the travel by less than this share is the last.
constexpr double kLeastRoundGain = 1e-4;
constexpr std::size_t kNeighbours = 8;  // runs looked at around each run
// Iterated local search: drawings of up to this many runs, this many tries per run but no
// more than kMostKicks in all (each try costs time in proportion to the runs), stretches of
// up to this many runs swapped.
constexpr std::size_t kMostKickedRuns = 5000;
constexpr std::size_t kMostKicks = 2000;
constexpr std::size_t kKicksPerRun = 10;
constexpr std::size_t kLongestKick = 30;
constexpr std::size_t kLoopSamples = 8;  // points of a closed run its neighbours are found from
constexpr std::size_t kLongestMove = 3;  // runs moved at once by an Or-opt move
// Moves that shift or reverse more positions than this are not tried: each costs time in
// proportion to its span, and on drawings of many runs the long ones would use up the time.
constexpr std::size_t kLongestSpan = 25000;
// The nearest point is clearly the nearest when the next one is further by more than this
// share of the squared distance: far more than the rounding of any search.
constexpr double kClearlyNearer = 1e-9;
// Drawings of fewer runs than this are ordered with the trees alone: a grid would not pay.
constexpr std::size_t kLeastGridRuns = 256;
// Drawings of at least this many runs have the grid for the nearest-neighbour order built,
// and the neighbours of runs found, on a worker thread beside the tree, the order and its
// improvement: on fewer, starting a thread would cost more than it saves.
constexpr std::size_t kLeastThreadRuns = 4096;
// The worker thread finds the neighbours of runs up to this many places past the position the
// improvement has got to (in Greedy's order, which the improvement changes little).
constexpr std::size_t kAhead = 16384;

bool Closed(const RunView& run) {
    const Point &a = run.front(), &b = run.back();
    return run.size() >= 2 && a.x == b.x && a.y == b.y;
}

// The runs in their current order with the geometry the moves need.
class Tour {
public:
    Tour(const RunTable& runs) : runs_(runs) {
        const std::size_t n = runs.size();
        closed_.resize(n);
        for (std::size_t r = 0; r < n; ++r) closed_[r] = Closed(runs[r]);
        reversed_.assign(n, 0);
        entry_.assign(n, 0);
        ends_.resize(n);
        for (std::size_t r = 0; r < n; ++r) SetEnds(static_cast<int>(r));
    }
    Tour(const Tour&) = delete;
    Tour& operator=(const Tour&) = delete;
    ~Tour() {
#if PVCONV_THREADS
        // Leaving early (an exception here): the worker stops first, its error unheard.
        if (worker_.joinable()) {
            done_.store(true, std::memory_order_release);
            worker_.join();
        }
#endif
    }

    // Points at which each run may be entered: both ends of an open run, every point of a
    // closed one (its repeated last point and markers left out). Numbered as they are
    // listed in `candidates`.
    void ListCandidates() {
        candidates_.clear();
        // Counted first, they go into one block of their size instead of growing into it.
        std::size_t count = 0;
        for (std::size_t r = 0; r < runs_.size(); ++r) {
            if (!closed_[r]) {
                count += 2;
                continue;
            }
            const RunView run = runs_[r];
            std::size_t points = 0;
            for (std::size_t i = 0; i + 1 < run.size(); ++i) points += !IsMarker(run[i]);
            count += std::max<std::size_t>(points, 1);
        }
        candidates_.reserve(count);
        for (std::size_t r = 0; r < runs_.size(); ++r) {
            const RunView run = runs_[r];
            if (!closed_[r]) {
                candidates_.push_back({static_cast<int>(r), 0});
                candidates_.push_back({static_cast<int>(r), run.size() - 1});
                continue;
            }
            const std::size_t before = candidates_.size();
            for (std::size_t i = 0; i + 1 < run.size(); ++i)
                if (!IsMarker(run[i])) candidates_.push_back({static_cast<int>(r), i});
            // A run is never all markers (it starts at a drawing point); keep it placeable anyway.
            if (candidates_.size() == before) candidates_.push_back({static_cast<int>(r), 0});
        }
    }

    // The tree of every candidate.
    std::unique_ptr<spatial::Index> AllIndex() const {
        std::vector<std::size_t> all(candidates_.size());
        for (std::size_t c = 0; c < all.size(); ++c) all[c] = c;
        return std::make_unique<spatial::Index>(CandidateIndex(all));
    }

    spatial::Index CandidateIndex(const std::vector<std::size_t>& which) const {
        std::vector<std::array<double, 2>> where;
        where.reserve(which.size());
        for (std::size_t c : which) {
            const Point& p = PointOf(candidates_[c]);
            where.push_back({p.x, p.y});
        }
        return spatial::Index(std::move(where));
    }

    // Enter run r at candidate point `index` (for an open run: the end it starts from).
    void EnterAt(int r, std::size_t index) {
        if (closed_[r]) {
            entry_[r] = index;
            SetEnds(r);
            return;
        }
        // An open run's ends only change places: its points are not read again.
        const char reversed = index != 0;
        if (reversed_[r] == reversed) return;
        reversed_[r] = reversed;
        std::swap(ends_[r].entry, ends_[r].exit);
    }

    // Nearest-neighbour order from the run nearest `corner`. Placed runs are passed over by
    // the search. The order is that of trees rebuilt from the rest each time placed runs make
    // up half of the last one; but such a tree only decides between points at (nearly) the
    // same distance, as it meets them first. Where one point is clearly the nearest, the tree
    // of every candidate finds it as well: the tree of the rest is built only for a near tie.
    void Greedy(const Point& corner) {
        std::vector<std::size_t> live(candidates_.size());
        for (std::size_t c = 0; c < live.size(); ++c) live[c] = c;
        std::vector<char> placed(runs_.size(), 0);
        // The same for each candidate: the searches ask it of every point they meet, and a
        // byte a candidate is read where the candidate's run would be looked up first.
        std::vector<char> taken(candidates_.size(), 0);
        std::size_t left = runs_.size();
        XY here{corner.x, corner.y};
        order_.clear();
        const auto unplaced = [&](std::size_t c) { return !taken[c]; };
        // The nearest candidate and the next one are looked for in a grid first (MakeGrid);
        // where it gives up, the tree of every candidate is asked as before.
#if PVCONV_THREADS
        // Made here instead when the worker has not started on it (it waits for a processor).
        if (gridready_.valid()) {
            if (!gridclaimed_.exchange(true)) {
                MakeGrid();
            } else {
                try {
                    gridready_.get();
                } catch (...) {
                    MakeGrid();
                }
            }
        }
#endif
        spatial::ShrinkingGrid* const grid = grid_.get();
        for (bool first = true; left > 0; first = false) {
            std::unique_ptr<spatial::Index> rest;  // of live, the first time a tie needs it
            std::size_t stale = 0;
            while (left > 0 && 2 * stale <= live.size()) {
                const auto open = [&](std::size_t k) { return unplaced(live[k]); };
                // The candidate taken: one not taken yet is in live, so the one the grid or
                // the tree finds clearly nearest is taken as it is.
                std::size_t at = candidates_.size();
                spatial::Found nearest;
                double next = 0;
                bool found = grid && grid->NearestTwo(here, nearest, next);
                // The first time round the tree's own search below costs no more.
                if (!found && !first) {
                    std::tie(nearest, next) = all_->NearestTwo(here, unplaced);
                    found = true;
                }
                if (found && nearest.second < candidates_.size() &&
                    next > nearest.first * (1 + kClearlyNearer))
                    at = nearest.second;
                if (at >= candidates_.size()) {
                    if (!first && !rest)
                        rest = std::make_unique<spatial::Index>(CandidateIndex(live));
                    // The first time round every candidate is live, in its own place.
                    std::size_t k = first ? all_->Nearest(here, unplaced).second
                                          : rest->Nearest(here, open).second;
                    // Coordinates so far out that squared distances overflow find nothing:
                    // take the next run in the given order.
                    if (k >= live.size())
                        for (k = 0; !open(k);) ++k;
                    at = live[k];
                }
                const Candidate c = candidates_[at];
                EnterAt(c.run, c.index);
                order_.push_back(c.run);
#if PVCONV_THREADS
                if (sequence_) {
                    sequence_[order_.size() - 1] = c.run;
                    ordered_.store(order_.size(), std::memory_order_release);
                }
#endif
                placed[c.run] = 1;
                // A run's candidates are listed together. Once taken they leave the searches
                // of every candidate, which then pass over the emptied parts of the drawing.
                auto take = [&](std::size_t t) {
                    taken[t] = 1;
                    all_->Remove(t);
                    if (grid) grid->Remove(t);
                };
                for (std::size_t t = at; t < taken.size() && candidates_[t].run == c.run; ++t)
                    take(t);
                for (std::size_t t = at; t > 0 && candidates_[t - 1].run == c.run; --t) take(t - 1);
                --left;
                stale += closed_[c.run] ? runs_[c.run].size() - 1 : 2;
                here = Exit(c.run);
            }
            live.erase(std::remove_if(live.begin(), live.end(),
                                      [&](std::size_t c) { return placed[candidates_[c].run]; }),
                       live.end());
        }
        all_->Restore();
        grid_.reset();
        pos_.assign(runs_.size(), 0);
        for (std::size_t i = 0; i < order_.size(); ++i) pos_[order_[i]] = i;
    }

    // Up to kNeighbours other runs nearest to the ends of run r (to sampled points of a
    // closed run), found in `index` when first asked for, or all at once beforehand.
    struct RunList {
        const int* first;
        const int* last;
        const int* begin() const { return first; }
        const int* end() const { return last; }
    };
    RunList Neighbours(std::size_t r) {
        int* const list = neighbours_.get() + r * kNeighbours;
        std::atomic<std::uint8_t>& state = counts_[r];
        std::uint8_t count = state.load(std::memory_order_acquire);
        // Claimed here unless the worker thread has (or had) it: then its list is taken.
        if (count == kUnknown && state.compare_exchange_strong(count, kBusy)) {
            count = static_cast<std::uint8_t>(FindNeighbours(*all_, r, near_, found_, list));
            state.store(count, std::memory_order_relaxed);
        } else if (count == kBusy) {
            // The worker is finding them now; it may have to wait for a processor, so they
            // are found here as well rather than waited for.
            count = static_cast<std::uint8_t>(FindNeighbours(*all_, r, near_, found_, own_));
            return {own_, own_ + count};
        }
        return {list, list + count};
    }

    // The neighbours of run r into list (room for kNeighbours): how many. Uses only what
    // stays as it is while the order is made, so that they may be found on another thread.
    std::size_t FindNeighbours(const spatial::Index& index, std::size_t r,
                               std::vector<std::pair<double, int>>& near,
                               std::vector<spatial::Found>& found, int* list) const {
        const RunView run = runs_[r];
        near.clear();
        auto look = [&](const Point& p) {
            index.Nearest(
                p, kNeighbours,
                [&](std::size_t c) { return candidates_[c].run != static_cast<int>(r); }, found);
            for (const spatial::Found& f : found)
                near.emplace_back(f.first, candidates_[f.second].run);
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
        std::size_t count = 0;
        for (const auto& [d, s] : near) {
            (void)d;
            if (count == kNeighbours) break;
            if (std::find(list, list + count, s) == list + count) list[count++] = s;
        }
        return count;
    }

    // The tree of every candidate.
    void MakeTree() { all_ = AllIndex(); }
    // Room for the neighbours of every run, none found yet.
    void MakeNeighbourLists() {
        const std::size_t n = runs_.size();
        neighbours_.reset(new int[n * kNeighbours]);
        counts_.reset(new std::atomic<std::uint8_t>[n]);
        for (std::size_t r = 0; r < n; ++r) counts_[r].store(kUnknown, std::memory_order_relaxed);
    }
    // The grid of every candidate, for the nearest-neighbour order of a drawing of many runs:
    // it finds the nearest candidate left in the few cells around a place.
    void MakeGrid() {
        if (runs_.size() < kLeastGridRuns) return;
        std::vector<XY> where(candidates_.size());
        for (std::size_t c = 0; c < where.size(); ++c) {
            const Point& p = PointOf(candidates_[c]);
            where[c] = {p.x, p.y};
        }
        grid_ = std::make_unique<spatial::ShrinkingGrid>(where);
    }

#if PVCONV_THREADS
    // Makes the grid on a worker thread instead, while this one makes the tree, and then,
    // with `neighbours`, finds the neighbours of the runs in the order Greedy places them,
    // which the improvement asks for in about that order, until JoinBeside: each found there
    // is one the improvement need not find itself. What is found is the same: the
    // searches read only the candidates and runs, which nothing changes meanwhile, and a
    // tree of their own (sharing the other's points and branches), which nothing takes points
    // out of. Starts with the tree made.
    void MakeBeside(bool neighbours) {
        gridready_ = gridmade_.get_future();
        treeready_ = treemade_.get_future();
        sequence_.reset(new int[runs_.size()]);
        const int* const order = sequence_.get();
        if (neighbours) MakeNeighbourLists();
        // A failure on the worker (memory running out) costs only what it would have saved:
        // this thread then makes the grid, or finds the neighbours, itself.
        worker_ = std::thread([this, neighbours, order] {
            bool handed = false;
            std::atomic<std::uint8_t>* claimed = nullptr;
            try {
                if (!gridclaimed_.exchange(true)) MakeGrid();
                gridmade_.set_value();
                handed = true;
                if (!neighbours) return;
                // The tree comes from this thread's caller once it is made.
                treeready_.get();
                const spatial::Index twin = all_->Twin();
                std::vector<std::pair<double, int>> near;
                std::vector<spatial::Found> found;
                for (std::size_t k = 0; k < runs_.size(); ++k) {
                    // Only runs placed, and no more than kAhead past where the improvement
                    // has got to: it rarely asks for all of them.
                    while (ordered_.load(std::memory_order_acquire) <= k ||
                           k >= asked_.load(std::memory_order_relaxed) + kAhead) {
                        if (done_.load(std::memory_order_acquire)) return;
                        std::this_thread::sleep_for(std::chrono::microseconds(100));
                    }
                    if (done_.load(std::memory_order_relaxed)) return;
                    const auto r = static_cast<std::size_t>(order[k]);
                    std::atomic<std::uint8_t>& state = counts_[r];
                    std::uint8_t count = kUnknown;
                    if (!state.compare_exchange_strong(count, kBusy)) continue;
                    claimed = &state;
                    count = static_cast<std::uint8_t>(
                        FindNeighbours(twin, r, near, found, neighbours_.get() + r * kNeighbours));
                    state.store(count, std::memory_order_release);
                    claimed = nullptr;
                }
            } catch (...) {
                if (claimed) claimed->store(kUnknown, std::memory_order_release);
                if (!handed) gridmade_.set_exception(std::current_exception());
            }
        });
        try {
            MakeTree();
        } catch (...) {
            treemade_.set_exception(std::current_exception());
            throw;
        }
        // The worker's tree shares this one's points and branches: made here, before Greedy
        // takes points out of all_ (which only changes all_'s own counts).
        treemade_.set_value();
    }

    // Tells the worker thread that no more neighbours are asked for and waits for it.
    void JoinBeside() {
        if (!worker_.joinable()) return;
        done_.store(true, std::memory_order_release);
        worker_.join();
    }
#endif

    // Improves the order while moves gain and work is left. Position 0 never moves: the path
    // starts where Greedy put it.
    void Improve(double effort) {
        const std::size_t n = order_.size();
        if (n < 2) return;
        if (!neighbours_) MakeNeighbourLists();
        tiny_ = 1e-12 * Extent();
        work_ = 0;
        looked_ = 0;
        budget_ = WorkShare(effort, kWorkBase + kWorkPerRun * n);
        mostlooked_ = WorkShare(effort, kMostLoopPoints);
        // Rounds over all positions until one gains (almost) nothing: the last rounds of a
        // large drawing otherwise trade away the time for gains of a millionth.
        double travel = Travel();
        for (int round = 0; round < 1000; ++round) {
            ReenterLoops();
            for (std::size_t i = 0; i < n; ++i) {
                if ((i & 63) == 0) {
                    if (Spent()) return;
#if PVCONV_THREADS
                    asked_.store(std::max(asked_.load(std::memory_order_relaxed), i),
                                 std::memory_order_relaxed);
#endif
                }
                ImproveAround(i);
            }
            const double now = Travel();
            if (!(now < travel * (1 - kLeastRoundGain))) break;
            travel = now;
        }
        Kick();
    }

    // Iterated local search on drawings of few runs: swap two short neighbouring stretches of
    // runs (a double bridge, which 2-opt and Or-opt cannot undo in one move), improve around
    // them, and keep the result only when the whole travel got shorter. A fixed number of
    // tries from a fixed seed, so that the same drawing always gets the same route.
    void Kick() {
        const std::size_t n = order_.size();
        if (n < 8 || n > kMostKickedRuns) return;
        std::mt19937 random(1);
        double travel = Travel();
        std::vector<int> order;
        std::vector<char> reversed;
        std::vector<std::size_t> entry;
        std::vector<Ends> ends;
        const std::size_t tries = std::min(kKicksPerRun * n, kMostKicks);
        for (std::size_t t = 0; t < tries; ++t) {
            if (Spent()) return;
            order = order_, reversed = reversed_, entry = entry_, ends = ends_;
            work_ += 4 * n;  // the copies, the travel, the positions
            const std::size_t most = std::min<std::size_t>(kLongestKick, (n - 1) / 3);
            const std::size_t a = DrawBetween(random, 1, most);
            const std::size_t b = DrawBetween(random, 1, most);
            const std::size_t p = DrawBetween(random, 1, n - a - b);
            // Stretches [p, p + a) and [p + a, p + a + b) change places.
            std::rotate(order_.begin() + p, order_.begin() + p + a, order_.begin() + p + a + b);
            for (std::size_t k = p; k < p + a + b; ++k) pos_[order_[k]] = k;
            // The swap changed the jumps at three places; improve around their ends.
            for (int pass = 0; pass < 3; ++pass) {
                bool gained = false;
                for (std::size_t i : {p - 1, p, p + b - 1, p + b, p + a + b - 1, p + a + b})
                    if (i < n) gained |= ImproveAround(i);
                if (!gained) break;
            }
            const double now = Travel();
            if (now < travel - tiny_) {
                travel = now;
                continue;
            }
            order_.swap(order), reversed_.swap(reversed), entry_.swap(entry), ends_.swap(ends);
            for (std::size_t k = 0; k < n; ++k) pos_[order_[k]] = k;
        }
    }

    // The length of the jumps between the runs in their order.
    double Travel() const {
        double total = 0;
        for (std::size_t i = 0; i + 1 < order_.size(); ++i) total += Link(i);
        return total;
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

    // Where a run is entered and left, kept beside each other for the moves, which look up
    // the ends of several runs each: one read where the run, its kind and its direction were
    // looked up in turn.
    struct XY {
        double x, y;
    };
    struct Ends {
        XY entry, exit;
    };

    const Point& PointOf(const Candidate& c) const {
        return runs_.points[runs_.start[c.run] + c.index];
    }
    // The ends of run r from its entry point and direction: each time either changes.
    void SetEnds(int r) {
        const RunView run = runs_[r];
        const Point& in = closed_[r] ? run[entry_[r]] : reversed_[r] ? run.back() : run.front();
        const Point& out = closed_[r] ? run[entry_[r]] : reversed_[r] ? run.front() : run.back();
        ends_[r] = {{in.x, in.y}, {out.x, out.y}};
    }
    const XY& Entry(int r) const { return ends_[r].entry; }
    const XY& Exit(int r) const { return ends_[r].exit; }
    const XY& EntryAt(std::size_t i) const { return Entry(order_[i]); }
    const XY& ExitAt(std::size_t i) const { return Exit(order_[i]); }
    // The jump from position i to i + 1 (none after the last run).
    double Link(std::size_t i) const {
        return i + 1 < order_.size() ? Distance(ExitAt(i), EntryAt(i + 1)) : 0.0;
    }

    double Extent() const {
        double lo = INFINITY, hi = -INFINITY;
        for (std::size_t r = 0; r < runs_.size(); ++r)
            for (const Point& p : runs_[r])
                if (!IsMarker(p)) lo = std::min({lo, p.x, p.y}), hi = std::max({hi, p.x, p.y});
        return hi > lo ? hi - lo : 1.0;
    }

    void Flip(std::size_t a, std::size_t b) {  // reverse positions a..b
        std::reverse(order_.begin() + a, order_.begin() + b + 1);
        for (std::size_t i = a; i <= b; ++i) {
            const int r = order_[i];
            reversed_[r] ^= 1;
            // A closed run's entry and exit are the same point.
            std::swap(ends_[r].entry, ends_[r].exit);
            pos_[r] = i;
        }
    }

    // 2-opt: reverse positions a + 1 .. b (a < b), joining a's exit to b's exit and a + 1's
    // entry to b + 1's entry.
    bool TryReverse(std::size_t a, std::size_t b) {
        if (a >= b || b - a > kLongestSpan) return false;
        ++work_;
        const std::size_t n = order_.size();
        // The ends the reversal joins and parts, each looked up once (the same jumps as Link).
        const XY& exita = ExitAt(a);
        const XY& entry = EntryAt(a + 1);
        const XY& exitb = ExitAt(b);
        const bool atend = b + 1 >= n;
        const XY* next = atend ? nullptr : &EntryAt(b + 1);
        double before = Distance(exita, entry) + (atend ? 0.0 : Distance(exitb, *next));
        double after = Distance(exita, exitb);
        if (!atend) after += Distance(entry, *next);
        if (after >= before - tiny_) return false;
        Flip(a + 1, b);
        work_ += b - a;
        return true;
    }

    // Or-opt: move positions s..e to just after position i (forward or reversed), or else
    // to just after position i - 1. looked: the places looked at (each one is work).
    bool TryMove(std::size_t s, std::size_t e, std::size_t i, std::size_t& looked) {
        looked = 0;
        const std::size_t n = order_.size();
        if (s == 0 || e >= n || s > e) return false;
        // What taking the stretch out saves, worked out once for both places.
        double removed = 0.0;
        const XY& head = EntryAt(s);
        const XY& tail = ExitAt(e);
        for (std::size_t place = 0; place < 2; ++place) {
            if (place == 1 && i == 0) break;
            const std::size_t to = i - place;
            if (to + 1 >= s && to <= e) continue;
            if ((to < s ? e - to : to - s) > kLongestSpan) continue;
            ++work_;
            if (looked++ == 0) {
                // The ends the move joins and parts, each looked up once (the same jumps as
                // Link).
                const XY& prior = ExitAt(s - 1);
                const bool atend = e + 1 >= n;
                const XY* next = atend ? nullptr : &EntryAt(e + 1);
                removed = Distance(prior, head) + (atend ? 0.0 : Distance(tail, *next)) -
                          (atend ? 0.0 : Distance(prior, *next));
            }
            const XY& from = ExitAt(to);
            const bool last = to + 1 >= n;
            const XY* after = last ? nullptr : &EntryAt(to + 1);
            const double open = last ? 0.0 : Distance(from, *after);
            const double forward =
                Distance(from, head) + (last ? 0.0 : Distance(tail, *after)) - open;
            const double backward =
                Distance(from, tail) + (last ? 0.0 : Distance(head, *after)) - open;
            const bool reverse = backward < forward;
            if (std::min(forward, backward) >= removed - tiny_) continue;
            work_ += to < s ? e - to : to - s;
            if (reverse) Flip(s, e);
            if (to < s) {
                std::rotate(order_.begin() + to + 1, order_.begin() + s, order_.begin() + e + 1);
                for (std::size_t k = to + 1; k <= e; ++k) pos_[order_[k]] = k;
            } else {
                std::rotate(order_.begin() + s, order_.begin() + e + 1, order_.begin() + to + 1);
                for (std::size_t k = s; k <= to; ++k) pos_[order_[k]] = k;
            }
            return true;
        }
        return false;
    }

    // Tries the moves that bring a neighbour of the run at position i next to it.
    bool ImproveAround(std::size_t i) {
        if (i > 0 && TryReverse(i - 1, i)) return true;  // turn the run round
        const int r = order_[i];
        for (int s : Neighbours(r)) {
            const std::size_t j = pos_[s];
            const std::size_t lo = std::min(i, j), hi = std::max(i, j);
            // i's exit next to j's exit, or i's entry next to j's entry.
            if (TryReverse(lo, hi)) return true;
            if (lo > 0 && TryReverse(lo - 1, hi - 1)) return true;
            for (std::size_t len = 1; len <= kLongestMove; ++len) {
                // A stretch starting or ending at j, put after i or before it.
                std::size_t looked = 0;
                if (j + len - 1 < order_.size() && TryMove(j, j + len - 1, i, looked)) return true;
                if (j + 1 >= len) {
                    // The one run at j both starts and ends the stretch: the same moves,
                    // which fail again (nothing changed), counted as the work they are.
                    if (len == 1) {
                        work_ += looked;
                        continue;
                    }
                    if (TryMove(j + 1 - len, j, i, looked)) return true;
                }
            }
        }
        return false;
    }

    // Enters each closed run (but the first) at the point that makes the jumps to and from
    // it shortest.
    void ReenterLoops() {
        const std::size_t n = order_.size();
        for (std::size_t i = 1; i < n; ++i) {
            const int r = order_[i];
            if (!closed_[r]) continue;
            const XY& from = ExitAt(i - 1);
            const bool last = i + 1 >= n;
            const XY* to = last ? nullptr : &EntryAt(i + 1);
            const RunView run = runs_[r];
            auto cost = [&](std::size_t k) {
                return Distance(from, run[k]) + (to ? Distance(run[k], *to) : 0.0);
            };
            looked_ += run.size();
            std::size_t best = entry_[r];
            double bestcost = cost(best);
            for (std::size_t k = 0; k + 1 < run.size(); ++k) {
                if (IsMarker(run[k])) continue;
                const double c = cost(k);
                if (c < bestcost - tiny_) best = k, bestcost = c;
            }
            entry_[r] = best;
            SetEnds(r);
        }
    }

    const RunTable& runs_;
    std::vector<char> closed_, reversed_;
    std::vector<std::size_t> entry_;
    std::vector<Ends> ends_;  // of each run
    std::vector<Candidate> candidates_;
    std::unique_ptr<spatial::Index> all_;  // every candidate
    std::vector<int> order_;
    std::vector<std::size_t> pos_;
    std::unique_ptr<spatial::ShrinkingGrid> grid_;  // for Greedy (MakeGrid)
    // The neighbours of each run, kNeighbours places a run, and how many of them it has
    // (kUnknown: not found yet; kBusy: being found). Each is claimed by the thread that finds
    // it (the worker's runs in Greedy's order, this thread's as the improvement asks), so
    // that each is found once; the list is read once its count is stored.
    static constexpr std::uint8_t kUnknown = 0xFF, kBusy = 0xFE;
    std::unique_ptr<int[]> neighbours_;
    std::unique_ptr<std::atomic<std::uint8_t>[]> counts_;
    int own_[kNeighbours];  // the list of a run that the worker is finding at the same time
    std::vector<std::pair<double, int>> near_;
    std::vector<spatial::Found> found_;
#if PVCONV_THREADS
    // The worker thread: the grid it makes (ready with gridready_), the tree it waits for
    // (treeready_), how many runs Greedy has placed, and whether the neighbours are done with.
    std::thread worker_;
    std::promise<void> gridmade_, treemade_;
    std::atomic<bool> gridclaimed_{false};  // the grid taken on by one of the threads
    std::future<void> gridready_, treeready_;
    std::unique_ptr<int[]> sequence_;  // the runs in Greedy's order, as they are placed
    std::atomic<std::size_t> ordered_{0};
    std::atomic<std::size_t> asked_{0};  // the improvement's furthest position in its rounds
    std::atomic<bool> done_{false};
#endif
    double tiny_ = 0;
    std::size_t work_ = 0;        // spent on improving
    std::size_t budget_ = 0;      // work allowed
    std::size_t looked_ = 0;      // points of closed runs looked at to re-enter them
    std::size_t mostlooked_ = 0;  // points allowed
    bool Spent() const { return work_ >= budget_ || looked_ >= mostlooked_; }
};

}  // namespace

std::vector<RunPlacement> OrderRuns(const RunTable& runs, const Point& corner, bool improve,
                                    double effort, double* jumplength, OrderThreads threads) {
    if (jumplength) *jumplength = 0;
    if (runs.empty()) return {};
    Tour tour(runs);
    tour.ListCandidates();
#if PVCONV_THREADS
    const bool beside = threads == OrderThreads::kAlways ||
                        (threads == OrderThreads::kBySize && runs.size() >= kLeastThreadRuns &&
                         HasSecondProcessor());
    // The neighbours are asked for only where there is work to improve with.
    if (beside)
        tour.MakeBeside(improve && WorkShare(effort, kWorkBase + kWorkPerRun * runs.size()) > 0);
#else
    (void)threads;
    const bool beside = false;
#endif
    if (!beside) {
        tour.MakeTree();
        tour.MakeGrid();
    }
    tour.Greedy(corner);
    if (improve) tour.Improve(effort);
#if PVCONV_THREADS
    tour.JoinBeside();
#endif
    if (jumplength) *jumplength = tour.Travel();
    return tour.Placements();
}
