// Consolidation of the scanned polylines: the pass loop of DxfLib::Consolidate with an index
// of polyline ends, giving exactly the result of the plain loop
//
//   curslack = 1e-7, i = 1, failed = 0
//   loop: stop with the ERROR line when i == 10000; stop when plines and
//         combinelastlines hold at most one polyline each;
//         pass: for j = 0.. : for k = j + 1.. : if EndsMeet(plines[j], plines[k], curslack)
//               join k onto j (JoinPolylines), erase k and test the same k again,
//               otherwise k + 1;
//         no join: curslack *= 2, failed + 1, and after the sixth failed pass in a row move
//               combinelastlines[0] to the end of plines, curslack = 1e-7, failed = 0;
//         a join: failed = 0;
//         stop with the ERROR line when curslack > 0.25, else i + 1
//
// without comparing every pair and without running the passes that cannot join anything.
//
// What the plain loop does, and what this code relies on:
// - curslack only takes the values 1e-7 * 2^m (doubling is exact), m = 0..21 for the
//   passes; m = 22 (0.4194304) ends the loop. A pair of polylines "meets at level m" when
//   one of its four end distances is below 1e-7 * 2^m. Distance is pow(dx^2+dy^2+dz^2, 0.5)
//   and 0 when any coordinate is NaN, so an end with a NaN meets every end ("wild"
//   polylines, kept in a set of their own); an infinite coordinate gives an infinite or NaN
//   distance, which meets nothing. Empty polylines never meet anything: they stay where
//   they are and only count in the list sizes.
// - Within a pass, when j is reached, plines[j] and every polyline after it are still as
//   they were when the pass began (only the current j grows; later ones can only be
//   erased). So j joins something in this pass only if, at the start of the pass, some
//   later polyline met it. Such j are "active"; all others can be skipped. In particular a
//   pass joins something exactly when some pair meets at its level at the start of the
//   pass.
// - For an active j the plain loop examines the later polylines in list order against the
//   current, growing plines[j]: it joins the first that meets, erases it, and goes on with
//   the polylines after it. Polylines between j and that one were rejected against an older
//   plines[j] and are not examined again in this pass. Here: "the first polyline after
//   position cur that meets plines[j]" is looked up in the grid around plines[j]'s ends,
//   cur being j at first and then the position of the last one joined.
// - List positions never change order: polylines are only erased or appended (fed pieces),
//   so each polyline keeps an id that increases along the list.
// - Passes at a level below the smallest level at which any pair meets join nothing and
//   change nothing but curslack and the counters; they are counted off in one step, up to
//   the pass that would feed a piece, end the loop at the 0.25 limit or reach pass 10000,
//   which run one by one as in the plain loop.
//
// Joining never copies points: a polyline here is a chain of pieces, each a range of one of
// the original point lists, linked to its neighbours without a direction (a piece knows the
// neighbour on the side of its first point and the one on the side of its last point). A
// polyline is its two end pieces and the side of each that faces outwards, so reversing it
// swaps the two, and a join links the touching end pieces: both constant time. The points
// are copied once, when the result is written back. An arc handed in outlined has no point
// list yet: joining goes by its outline, and its points are stepped along where the result
// is written (or where a join must see them after all).
//
// A join itself is JoinPolylines: the first of the four end tests that holds (in the order
// front-front, front-back, back-front, back-back; FirstMeetingEnds) decides which of the
// two is reversed, and q's points are pushed, so its leading points that equal p's last
// point (1e-7) are dropped.
//
// The smallest meeting level is kept with a lazily corrected queue of per-polyline entries
// (one list per level, so that taking the lowest costs no ordering),
// each a lower bound of the level at which the polyline meets another: 0 when it arrives or
// has just grown (the next pass, which runs at the same level, settles it), its exact
// nearest level once a pass found that it meets nothing at its level. Entries whose
// polyline died or changed since are dropped when they surface. For every meeting pair
// one member's entry is at or below the pair's level, so the lowest level holding a
// live entry is a lower bound
// of the smallest meeting level, and a pass run on a too-low bound finds nothing and
// corrects the entries it took. The entries at or below a pass's level name at least one
// polyline of every pair meeting at that level; looking up its partners in the grid gives
// the pairs, and the earlier member of each pair is an active j of the pass.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <vector>

#include "base/free_memory.h"
#include "dxf/arc_points.h"
#include "dxf/big_array.h"
#include "dxf/endpoint_index.h"
#include "dxf/geometry.h"

class Consolidator {
public:
    // ends, when given, is a grid in cells of 2^kChainCellExponent that holds every finite end
    // of every non-empty polyline of plines under its index (the chaining's, handed over when
    // the scan ends): it becomes the finest grid instead of one built anew. A grid of other
    // cells or with another number of entries is left alone.
    // arcs, when given, are arcs in the order of their places in plines, which are empty:
    // the arcs' points stand there.
    Consolidator(std::vector<Polyline>& plines, std::vector<Polyline>& combinelastlines,
                 EndpointGrid* ends = nullptr, const std::vector<OutlinedArc>* arcs = nullptr);

    struct Outcome {
        bool gaveup = false;  // the loop ended at the 0.25 or the pass limit (ERROR line)
        int pass = 0;         // i of the ERROR line
        double curslack = 0;  // curslack of the ERROR line
    };
    // Runs the loop and writes the result back into both lists.
    Outcome Run();

private:
    static constexpr int kLevels = 22;   // pass levels 0..21
    static constexpr int kNoLevel = 22;  // no pair meets at any pass level
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    struct Tier {
        int toplevel;       // highest level this grid answers for
        EndpointGrid grid;  // cells wider than 4 x curslack at toplevel
        bool built;
    };
    // Points source[begin, end) of sources_; link[0] is the piece next to the side of the
    // first point (begin), link[1] the piece next to the side of the last point, kNone at
    // the end of a polyline.
    struct Piece {
        std::uint32_t source;
        std::uint32_t begin;
        std::uint32_t end;
        std::uint32_t link[2];
    };
    // One polyline of the list.
    struct Line {
        LineEnds ends;            // first and last point, while count > 0
        std::uint32_t count = 0;  // number of points
        // The end pieces (kNone when empty) and the side of each that faces outwards: the
        // points run from the headside end of the head piece to the tailside end of the
        // tail piece.
        std::uint32_t head = kNone;
        std::uint32_t tail = kNone;
        std::uint8_t headside = 0;
        std::uint8_t tailside = 1;
        bool alive = true;
        // No two consecutive points equal: true for everything the reader builds (it
        // pushes), and kept by joins; lets a join take the joined polyline's points without
        // comparing them.
        bool clean = true;
        // The point next to the first (last) point lies more than 3e-7 from it in some
        // coordinate (ClearlyApart); false when that is not known. A join then knows how many
        // of q's leading points equal p's last point from q's ends alone, without reading
        // q's points, which lie scattered over the whole drawing's memory.
        bool frontapart = false;
        bool backapart = false;
        bool grew = false;    // joined something in the current pass
        bool listed = false;  // in active_ of the current pass
        std::uint32_t version = 0;
    };
    // An entry of the queue; its level is that of the list holding it.
    struct Entry {
        std::uint32_t id;
        std::uint32_t version;
    };

    // clean: known to have no two equal neighbours (Polyline::clean); checked otherwise.
    std::uint32_t AddPolyline(std::vector<Point>&& points, bool clean);
    std::uint32_t AddArc(const OutlinedArc& arc);
    // Files the polyline just put at the end of lines_.
    void Enlist(std::uint32_t id);
    // A piece of all of points, or of the arc arcs_[arc] (points empty) when arc is not kNone.
    std::uint32_t NewPiece(std::vector<Point>&& points, std::uint32_t arc, std::uint32_t count);
    // The points of a source, stepped along first if they are an arc's.
    std::vector<Point>& SourcePoints(std::uint32_t source);
    void Feed();
    std::size_t Waiting() const { return combinelastlines_.size() - fed_; }

    bool IsCandidate(std::uint32_t id) const { return lines_[id].alive && lines_[id].count > 0; }
    bool IsWild(std::uint32_t id) const;
    std::uint32_t NextCandidate(std::uint32_t from);  // smallest candidate id >= from, or kNone

    Tier& TierFor(int level);
    void BuildTier(Tier& tier);
    void IndexEndsIn(Tier& tier, std::uint32_t id);
    void IndexEnds(std::uint32_t id);
    void UnindexEnds(std::uint32_t id);

    int LevelOf(double distance) const;
    int EndLevel(const Point& a, const Point& b) const;
    // The lowest level at which another polyline meets this one, known to be above `above`.
    int NearestLevel(std::uint32_t id, int above);
    void DropFinerTiers(int level);
    void PushEntry(std::uint32_t id, int level);
    int LevelBound();

    void Prefetch(const std::vector<std::uint32_t>& ids, std::size_t at, const Tier& tier) const;
    void SortActive();
    bool RunPass(int level);
    std::uint32_t FirstMeeting(std::uint32_t j, std::uint32_t after, int level);
    void Join(std::uint32_t j, std::uint32_t k, double slack);
    void ReverseLine(std::uint32_t id);
    // Calls f(piece, side it is entered from) for the pieces of polyline id in order, and
    // f(point) for its points, until f returns false.
    template <class F>
    void ForEachPiece(std::uint32_t id, F&& f) const;
    template <class F>
    void ForEachPoint(std::uint32_t id, F&& f);
    void DropFront(std::uint32_t id, std::size_t n);
    void LinkAfter(std::uint32_t id, std::uint32_t piece, std::uint8_t side);
    std::vector<Point> Points(std::uint32_t id);
    // Points source[begin, end), which go to the result from place at on, backwards when in is 1.
    struct Stretch {
        std::uint32_t source;
        std::uint32_t begin;
        std::uint32_t end;
        std::uint8_t in;
        std::size_t at;
    };
    // A stretch's source points, stepped along by stepper when they are an arc's.
    const std::vector<Point>& StretchPoints(const Stretch& stretch, ArcStepper& stepper) const;
    void WriteStretches(std::size_t first, std::size_t last, Point* out, ArcStepper& stepper) const;
    // Appends a stretch's points to out (stepped along by stepper_ when they are an arc's) and
    // frees the list they came from.
    void AppendStretch(const Stretch& stretch, std::vector<Point>& out);
    void ReleaseStretch(const Stretch& stretch);
    void ReleaseSource(std::vector<Point>& points);

    std::vector<Polyline>& plines_;
    std::vector<Polyline>& combinelastlines_;
    std::size_t fed_ = 0;  // pieces of combinelastlines already moved into the list
    FreedMemory freed_;    // copied sources, handed back to the system as they go

    std::array<double, kLevels + 1> slack_{};
    std::array<Tier, 3> tiers_;

    // The point lists the pieces point into: the original polylines, fed pieces, and now
    // and then the points of a join that had to be pushed one by one.
    std::vector<std::vector<Point>> sources_;
    // Per source: the arc whose points it stands for while its list is empty, or kNone.
    std::vector<std::uint32_t> arcof_;
    std::vector<ArcShape> arcs_;
    ArcStepper stepper_;
    std::vector<Stretch> stretches_;  // the pieces of the polyline Points() writes
    // From this many points of arcs in one result on, a second thread helps write it.
    static constexpr std::size_t kArcPointsAside = std::size_t{1} << 16;
    // No outlined arc has more points (at most 72 steps and both ends).
    static constexpr std::size_t kMostArcPoints = 128;
    BigArray<Piece> pieces_;
    // Per polyline id (= list order).
    BigArray<Line> lines_;
    std::vector<std::uint32_t> next_;  // union-find "next candidate at or after", + sentinel
    std::size_t alivecount_ = 0;       // the list size, empty polylines included
    std::size_t candidatecount_ = 0;   // live, non-empty
    std::set<std::uint32_t> wild_;

    std::array<BigArray<Entry>, kLevels> queue_;  // by level
    std::vector<std::uint32_t> taken_;
    std::vector<int> takenlevel_;
    std::vector<std::uint32_t> active_;
    std::vector<std::uint64_t> activebits_;  // all clear between uses (SortActive)
    std::vector<std::uint32_t> grown_;
};
