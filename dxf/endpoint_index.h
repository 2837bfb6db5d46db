// A hash grid of polyline end points, so that finding the polylines with an end near a
// point costs about as much as the number of ends close to it, not the number of
// polylines.
//
// Space is cut into cubes of side 2^cellexponent. Each entry is the id of a polyline filed
// under the cell of one of its (finite) ends; a polyline with both ends in one cell has two
// equal entries. The grid only says which polylines may have an end close by: callers
// always confirm with the exact test they need (point equality, Distance) on the
// polyline's current ends, so a cell shared by unrelated points, or two cells whose hashes
// collide, costs time but never changes a result. Entries are 8 bytes, so that the table
// of a large drawing stays small and mostly in cache.
//
// Why the cells found by Near() cover every point the exact tests can accept: those tests
// accept b for a only when the rounded difference fl(a - b) of some coordinate is below a
// bound t (1e-7 for equality, curslack for distances), and then the real difference is
// below 2t, because a real difference of at least 2t (a double) rounds to at least 2t.
// A double b with real |a - b| < 2t lies between fl(a - 2t) and fl(a + 2t) (rounding is
// monotonic and b is representable), and the cell number floor(v / side + 0.5) is a
// monotonic function of v. So the cells from that of fl(a - 2t) to that of fl(a + 2t) hold
// b. Near() is called with reach = 2t. With side > 2 * reach this is one or two cells per
// coordinate, and exactly one for the z = 0 of every drawing point (cells are centred on
// whole multiples of the side). Only finite points are stored: an infinite coordinate
// makes every difference infinite or NaN, which no test accepts.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "dxf/big_array.h"
#include "dxf/geometry.h"

// The cells of the grid the chaining of segments files polyline ends in, which are also those
// of the finest grid of consolidation: when the scan ends, the chaining's grid already holds
// every end consolidation starts from, and is handed over instead of built again.
constexpr int kChainCellExponent = -15;

// The first and last point of a polyline, kept next to the grid for checking candidates.
struct LineEnds {
    Point front;
    Point back;
};

class EndpointGrid {
public:
    static constexpr std::uint32_t kFree = 0xFFFFFFFFu;  // no id

    explicit EndpointGrid(int cellexponent);

    // Both only for points with three finite coordinates; p is the end's point at the time
    // of the call (Remove: as it was inserted).
    void Insert(const Point& p, std::uint32_t id);
    // Filing many entries at once: Stage() each, then PlaceStaged() files them all, in the
    // order of their home slots, so that the table fills front to back rather than at
    // random places (the order entries are filed in changes nothing a caller can see).
    void Stage(const Point& p, std::uint32_t id) { staged_.push_back(Slot{TagOf(p), id}); }
    // Room for n entries staged at once, so that staging many never moves them.
    void ReserveStaged(std::size_t n) { staged_.reserve(staged_.size() + n); }
    void PlaceStaged();
    // Moves the entries of polyline id from its ends `before` to its ends `after`: an end
    // that is still one of its ends (bit for bit) keeps its entry, so that growing at one
    // end touches the table for that end only.
    void MoveEnds(const LineEnds& before, const LineEnds& after, std::uint32_t id);
    void Remove(const Point& p, std::uint32_t id);
    void Clear();
    // Makes room for n entries at once (saves the rehashing while the grid fills).
    void Reserve(std::size_t n);
    std::size_t Count() const { return count_; }
    int cellexponent() const { return cellexponent_; }

    // Starts loading the table slot where p's own cell begins, to overlap the wait for
    // memory with other work before the lookup.
    void Prefetch(const Point& p) const {
        if (count_ > 0) __builtin_prefetch(&slots_[Home(TagOf(p))]);
    }

    // The id of the first entry filed for p's own cell, or kFree: a guess for prefetching.
    std::uint32_t FirstAt(const Point& p) const {
        if (count_ == 0) return kFree;
        const std::uint32_t tag = TagOf(p);
        for (std::size_t i = Home(tag);; i = (i + 1) & mask_) {
            if (slots_[i].id == kFree || slots_[i].tag == tag) return slots_[i].id;
        }
    }

    // Calls f(id) for every entry in a cell that may hold a point within reach (per
    // coordinate) of p; an id may come more than once. p must be finite; reach must be at
    // most half the cell side.
    template <class F>
    void Near(const Point& p, double reach, F&& f) const;

private:
    struct Slot {
        std::uint32_t tag;  // hash of the cell
        std::uint32_t id;   // kFree when the slot is empty
    };

    std::int64_t CellOf(double v) const;
    // The tag of p's own cell. The z of a drawing's points is nearly always 0, whose cell is
    // 0: that one is not worked out.
    std::uint32_t TagOf(const Point& p) const {
        return Tag(CellOf(p.x), CellOf(p.y), p.z == 0 ? 0 : CellOf(p.z));
    }
    static std::uint32_t Tag(std::int64_t cx, std::int64_t cy, std::int64_t cz);
    // The home slot depends on the tag alone, so entries with equal tags share one probe
    // run and are interchangeable: removing "the" entry (tag, id) may take any of them,
    // even one filed for another cell with the same tag, and every cell still finds what
    // remains.
    std::size_t Home(std::uint32_t tag) const {
        return static_cast<std::size_t>((static_cast<std::uint64_t>(tag) * 0x9E3779B97F4A7C15ull) >>
                                        shift_);
    }
    void Resize(std::size_t size);
    void Place(const Slot& slot);

    int cellexponent_;
    double scale_;
    BigArray<Slot> slots_;
    std::size_t mask_ = 0;
    int shift_ = 64;
    std::size_t count_ = 0;
    BigArray<Slot> staged_;
};

// Inline: every look-up, insertion and removal works out three cells and a tag.
inline std::int64_t EndpointGrid::CellOf(double v) const {
    // Monotonic in v; huge coordinates share the outermost cells (a cell may hold many
    // unrelated points, never miss one).
    const double t = v * scale_ + 0.5;
    constexpr double kLimit = 4611686018427387904.0;  // 2^62
    if (std::fabs(t) < kLimit) {
        // floor(t), without a library call: truncation, one down for negative fractions.
        const auto cell = static_cast<std::int64_t>(t);
        return cell - (static_cast<double>(cell) > t ? 1 : 0);
    }
    // Beyond the limits, and NaN (the lowest).
    return t > 0 ? static_cast<std::int64_t>(kLimit) : -static_cast<std::int64_t>(kLimit);
}

inline std::uint32_t EndpointGrid::Tag(std::int64_t cx, std::int64_t cy, std::int64_t cz) {
    std::uint64_t h = static_cast<std::uint64_t>(cx) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<std::uint64_t>(cy) * 0xC2B2AE3D27D4EB4Full + (h >> 29);
    h ^= static_cast<std::uint64_t>(cz) * 0x165667B19E3779F9ull + (h >> 31);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return static_cast<std::uint32_t>(h);
}

template <class F>
void EndpointGrid::Near(const Point& p, double reach, F&& f) const {
    if (count_ == 0) return;
    const std::int64_t x0 = CellOf(p.x - reach), x1 = CellOf(p.x + reach);
    const std::int64_t y0 = CellOf(p.y - reach), y1 = CellOf(p.y + reach);
    // At z = 0 both are cell 0 when reach is below half the side: fl(reach / side) stays
    // below 0.4999, so fl(0.5 -+ that) lies in (0, 1).
    std::int64_t z0 = 0, z1 = 0;
    if (!(p.z == 0 && reach * scale_ < 0.4999)) {
        z0 = CellOf(p.z - reach);
        z1 = CellOf(p.z + reach);
    }
    auto visit = [&](std::uint32_t tag) {
        for (std::size_t i = Home(tag);; i = (i + 1) & mask_) {
            const Slot& slot = slots_[i];
            if (slot.id == kFree) break;
            if (slot.tag == tag) f(slot.id);
        }
    };
    // Mostly one cell: the reach is small beside the side.
    if (x0 == x1 && y0 == y1 && z0 == z1) {
        visit(Tag(x0, y0, z0));
        return;
    }
    for (std::int64_t cx = x0; cx <= x1; ++cx) {
        for (std::int64_t cy = y0; cy <= y1; ++cy) {
            for (std::int64_t cz = z0; cz <= z1; ++cz) visit(Tag(cx, cy, cz));
        }
    }
}

// True when all three coordinates are finite numbers.
inline bool IsFinitePoint(const Point& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
