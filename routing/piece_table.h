// The pieces of a drawing in one table: the points of every piece one after another, and
// where each piece ends. A drawing of a million lines is then three large arrays instead of
// a million small vectors, each with its own allocation, bookkeeping and malloc overhead,
// which on such a drawing took more memory than the points themselves.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "base/free_memory.h"
#include "base/line_kind.h"

// Large tables of points are mapped and grown by the kernel where it can move pages (Linux).
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#define PVCONV_MAP_POINTS 1
#include <sys/mman.h>
#else
#define PVCONV_MAP_POINTS 0
#endif

// A point of a piece: routing works in the plane (every piece lies at z = 0).
struct PlanePoint {
    double x = 0.0;
    double y = 0.0;
};

inline bool SamePlace(const PlanePoint& a, const PlanePoint& b) { return a.x == b.x && a.y == b.y; }

static_assert(sizeof(XYPair) == sizeof(PlanePoint), "a point is a pair of doubles");

// Widens the box low..high to the points [first, last) as std::min and std::max taken point
// after point: a coordinate of low moves only for a value strictly below it, one of high only
// for a value strictly above it (never for a NaN, nor for a zero of the other sign). Boxes
// are taken of every point of a drawing several times over: x and y go side by side through
// the same instructions where the machine has them, which choose as those comparisons do.
inline void WidenBox(const PlanePoint* first, const PlanePoint* last, PlanePoint& low,
                     PlanePoint& high) {
#if defined(__SSE2__)
    XYPair lo = PairOf(low), hi = PairOf(high);
    auto widen = [&lo, &hi](const PlanePoint* p) {
        const XYPair xy = PairOf(*p);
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

// The points of a PieceTable: an array of points that grows in place. A large array is
// mapped on its own and grown by the kernel (mremap), which moves its pages to the larger
// size without copying a point and without touching them again, where a vector copies every
// point into a fresh array each time it doubles, faulting in and clearing the new pages while
// the old are still held. A drawing read point by point, whose count is not known before,
// grows its table a dozen times.
class PlanePoints {
public:
    PlanePoints() = default;
    PlanePoints(const PlanePoints& other) { *this = other; }
    PlanePoints(PlanePoints&& other) noexcept { swap(other); }
    PlanePoints& operator=(const PlanePoints& other) {
        if (this == &other) return *this;
        clear();
        reserve(other.size_);
        if (other.size_ > 0)
            std::memcpy(static_cast<void*>(data_), other.data_, other.size_ * sizeof(PlanePoint));
        size_ = other.size_;
        return *this;
    }
    PlanePoints& operator=(PlanePoints&& other) noexcept {
        PlanePoints gone(std::move(*this));
        swap(other);
        return *this;
    }
    ~PlanePoints() { Free(data_, capacity_); }

    void swap(PlanePoints& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    PlanePoint* data() { return data_; }
    const PlanePoint* data() const { return data_; }
    PlanePoint* begin() { return data_; }
    PlanePoint* end() { return data_ + size_; }
    const PlanePoint* begin() const { return data_; }
    const PlanePoint* end() const { return data_ + size_; }
    PlanePoint& operator[](std::size_t i) { return data_[i]; }
    const PlanePoint& operator[](std::size_t i) const { return data_[i]; }
    PlanePoint& back() { return data_[size_ - 1]; }
    const PlanePoint& back() const { return data_[size_ - 1]; }

    // Room for `room` points; a large array is offered to the kernel as huge pages, so that
    // a drawing of hundreds of thousands of points fills it with a page fault per 2 MiB
    // instead of one per 4 KiB.
    void reserve(std::size_t room) {
        if (room <= capacity_) return;
        if (room > SIZE_MAX / sizeof(PlanePoint)) throw std::bad_alloc();
        PlanePoint* grown = nullptr;
#if PVCONV_MAP_POINTS
        if (Mapped(room)) {
            const std::size_t bytes = Pages(room);
            void* at = Mapped(capacity_) ? mremap(static_cast<void*>(data_), Pages(capacity_),
                                                  bytes, MREMAP_MAYMOVE)
                                         : mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                                                MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (at == MAP_FAILED) throw std::bad_alloc();
            grown = static_cast<PlanePoint*>(at);
            if (!Mapped(capacity_)) {
                if (size_ > 0)
                    std::memcpy(static_cast<void*>(grown), data_, size_ * sizeof(PlanePoint));
                Free(data_, capacity_);
            }
        }
#endif
        if (grown == nullptr) {
            void* at = std::realloc(static_cast<void*>(data_), room * sizeof(PlanePoint));
            if (at == nullptr) throw std::bad_alloc();
            grown = static_cast<PlanePoint*>(at);
        }
        data_ = grown;
        capacity_ = room;
        OfferHugePages(data_, capacity_ * sizeof(PlanePoint));
    }
    // Points past the first n go; new ones are (0, 0).
    void resize(std::size_t n) {
        reserve(n);
        for (std::size_t i = size_; i < n; ++i) data_[i] = PlanePoint{};
        size_ = n;
    }
    void clear() { size_ = 0; }
    void push_back(const PlanePoint& p) {
        if (size_ == capacity_) reserve(std::max<std::size_t>(64, 2 * capacity_));
        data_[size_++] = p;
    }
    // The same where there is room for it.
    void PushInRoom(const PlanePoint& p) { data_[size_++] = p; }

private:
#if PVCONV_MAP_POINTS
    // Arrays of a megabyte and more are mapped on their own, in whole pages.
    static bool Mapped(std::size_t count) {
        return count >= (std::size_t{1} << 20) / sizeof(PlanePoint);
    }
    static std::size_t Pages(std::size_t count) {
        constexpr std::size_t kPage = 4096;
        return (count * sizeof(PlanePoint) + kPage - 1) / kPage * kPage;
    }
    static void Free(PlanePoint* data, std::size_t capacity) {
        if (Mapped(capacity)) {
            munmap(static_cast<void*>(data), Pages(capacity));
        } else {
            std::free(data);
        }
    }
#else
    static void Free(PlanePoint* data, std::size_t) { std::free(data); }
#endif

    PlanePoint* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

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
    PlanePoints& points() { return points_; }
    const PlanePoints& points() const { return points_; }

    void Reserve(std::size_t pieces, std::size_t points) {
        points_.reserve(points);
        ends_.reserve(pieces);
        kinds_.reserve(pieces);
    }

    // Adds a point to the piece being built.
    void Add(const PlanePoint& p) {
        if (points_.size() == points_.capacity()) Grow();
        points_.PushInRoom(p);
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
    // Twice the room; kept out of Add, so that Add stays small enough to be inlined where
    // points are added.
    [[gnu::noinline]] void Grow() {
        points_.reserve(std::max<std::size_t>(64, 2 * points_.capacity()));
    }

    PlanePoints points_;
    std::vector<std::size_t> ends_;  // one past the last point of each piece
    std::vector<PieceKind> kinds_;
};
