// The pieces of a drawing in one table: the points of every piece one after another, and
// where each piece ends. A drawing of a million lines is then three large arrays instead of
// a million small vectors, each with its own allocation, bookkeeping and malloc overhead,
// which on such a drawing took more memory than the points themselves.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

#include "base/free_memory.h"
#include "base/line_kind.h"

// A point of a piece: routing works in the plane (every piece lies at z = 0).
struct PlanePoint {
    double x = 0.0;
    double y = 0.0;
};

inline bool SamePlace(const PlanePoint& a, const PlanePoint& b) { return a.x == b.x && a.y == b.y; }

// Widens the box low..high to the points [first, last) as std::min and std::max taken point
// after point: a coordinate of low moves only for a value strictly below it, one of high only
// for a value strictly above it (never for a NaN, nor for a zero of the other sign). Boxes
// are taken of every point of a drawing several times over: x and y go side by side through
// the same instructions where the machine has them, which choose as those comparisons do.
inline void WidenBox(const PlanePoint* first, const PlanePoint* last, PlanePoint& low,
                     PlanePoint& high) {
#if defined(__SSE2__)
    typedef double Pair __attribute__((vector_size(16)));
    static_assert(sizeof(Pair) == sizeof(PlanePoint), "a point is a pair of doubles");
    Pair lo = {low.x, low.y}, hi = {high.x, high.y};
    auto widen = [&lo, &hi](const PlanePoint* p) {
        Pair xy;
        std::memcpy(&xy, p, sizeof xy);
        lo = __builtin_ia32_minpd(xy, lo);  // xy < lo ? xy : lo, each of the two
        hi = __builtin_ia32_maxpd(xy, hi);  // xy > hi ? xy : hi
    };
    const PlanePoint* p = first;
    for (; last - p >= 2; p += 2) widen(p), widen(p + 1);  // in order, two a turn
    if (p != last) widen(p);
    low = {lo[0], lo[1]};
    high = {hi[0], hi[1]};
#else
    for (const PlanePoint* p = first; p != last; ++p) {
        low.x = p->x < low.x ? p->x : low.x, low.y = p->y < low.y ? p->y : low.y;
        high.x = p->x > high.x ? p->x : high.x, high.y = p->y > high.y ? p->y : high.y;
    }
#endif
}

class PieceTable {
public:
    // A point to put into a piece: before the point at `before` (an index into points()).
    struct Insertion {
        std::size_t before = 0;
        PlanePoint point;
    };

    std::size_t size() const { return kinds_.size(); }
    bool empty() const { return kinds_.empty(); }

    // Points of piece k: points()[Begin(k) .. End(k)).
    std::size_t Begin(std::size_t k) const { return k == 0 ? 0 : ends_[k - 1]; }
    std::size_t End(std::size_t k) const { return ends_[k]; }
    std::size_t Count(std::size_t k) const { return End(k) - Begin(k); }
    PieceKind Kind(std::size_t k) const { return kinds_[k]; }
    const PlanePoint& Front(std::size_t k) const { return points_[Begin(k)]; }
    const PlanePoint& Back(std::size_t k) const { return points_[End(k) - 1]; }

    // Every point of every piece, piece after piece.
    std::vector<PlanePoint>& points() { return points_; }
    const std::vector<PlanePoint>& points() const { return points_; }

    void Reserve(std::size_t pieces, std::size_t points) {
        if (points > points_.capacity()) MoveTo(points);
        ends_.reserve(pieces);
        kinds_.reserve(pieces);
    }

    // Adds a point to the piece being built.
    void Add(const PlanePoint& p) {
        if (points_.size() == points_.capacity()) Grow();
        points_.push_back(p);
    }
    // Points added since the last piece ended.
    std::size_t Open() const { return points_.size() - (ends_.empty() ? 0 : ends_.back()); }
    // The points added since the last piece ended become a piece (even none: a piece that
    // cannot be stitched is still a piece given).
    void EndPiece(PieceKind kind) {
        ends_.push_back(points_.size());
        kinds_.push_back(kind);
    }

    // Lets `keep(kind, first, last)` shorten each piece in place, returning its new end;
    // pieces left with no points are dropped. The order of pieces and points stays.
    template <typename Keep>
    void Rewrite(Keep keep) {
        std::size_t begin = 0, write = 0, kept = 0;
        for (std::size_t k = 0; k < ends_.size(); ++k) {
            const std::size_t end = ends_[k];
            if (write != begin)
                std::move(points_.begin() + static_cast<std::ptrdiff_t>(begin),
                          points_.begin() + static_cast<std::ptrdiff_t>(end),
                          points_.begin() + static_cast<std::ptrdiff_t>(write));
            PlanePoint* first = points_.data() + write;
            const std::size_t count =
                static_cast<std::size_t>(keep(kinds_[k], first, first + (end - begin)) - first);
            begin = end;
            if (count == 0) continue;
            write += count;
            ends_[kept] = write;
            kinds_[kept] = kinds_[k];
            ++kept;
        }
        points_.resize(write);
        ends_.resize(kept);
        kinds_.resize(kept);
    }

    // Puts points into pieces: `insertions` in order of `before`, each strictly inside a
    // piece (after its first point, before its last); several before one point go in in
    // the order given. Moves every point once, from the back, in place.
    void Insert(const std::vector<Insertion>& insertions) {
        if (insertions.empty()) return;
        std::size_t src = points_.size();
        points_.resize(src + insertions.size());
        std::size_t dst = points_.size();
        for (std::size_t j = insertions.size(); j-- > 0;) {
            const std::size_t before = insertions[j].before;
            std::move_backward(points_.begin() + static_cast<std::ptrdiff_t>(before),
                               points_.begin() + static_cast<std::ptrdiff_t>(src),
                               points_.begin() + static_cast<std::ptrdiff_t>(dst));
            dst -= src - before;
            src = before;
            points_[--dst] = insertions[j].point;
        }
        // Each end moves by the points put in before it (`before` counts the old places).
        for (std::size_t k = 0, j = 0; k < ends_.size(); ++k) {
            while (j < insertions.size() && insertions[j].before < ends_[k]) ++j;
            ends_[k] += j;
        }
    }

    // Lets go of everything.
    void Release() { *this = PieceTable(); }

private:
    // Twice the room, as the vector grows; kept out of Add, so that Add stays small enough to
    // be inlined where points are added.
    [[gnu::noinline]] void Grow() { MoveTo(std::max<std::size_t>(64, 2 * points_.capacity())); }
    // Room for `room` points in a new array offered to the kernel as huge pages before the
    // points are copied in: a drawing of hundreds of thousands of points then fills its table
    // with a page fault per 2 MiB instead of one per 4 KiB.
    void MoveTo(std::size_t room) {
        std::vector<PlanePoint> bigger;
        bigger.reserve(room);
        OfferHugePages(bigger.data(), bigger.capacity() * sizeof(PlanePoint));
        bigger.insert(bigger.end(), points_.begin(), points_.end());
        points_.swap(bigger);
    }

    std::vector<PlanePoint> points_;
    std::vector<std::size_t> ends_;  // one past the last point of each piece
    std::vector<PieceKind> kinds_;
};
