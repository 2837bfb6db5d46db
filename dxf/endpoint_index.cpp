#include "dxf/endpoint_index.h"

#include <cmath>
#include <vector>

EndpointGrid::EndpointGrid(int cellexponent)
    : cellexponent_(cellexponent), scale_(std::ldexp(1.0, -cellexponent)) {}

void EndpointGrid::Place(const Slot& slot) {
    std::size_t i = Home(slot.tag);
    while (slots_[i].id != kFree) i = (i + 1) & mask_;
    slots_[i] = slot;
}

void EndpointGrid::Resize(std::size_t size) {
    BigArray<Slot> old;
    old.swap(slots_);
    slots_.assign(size, Slot{0, kFree});
    mask_ = size - 1;
    shift_ = 64;
    for (std::size_t s = size; s > 1; s >>= 1) --shift_;
    for (const Slot& slot : old) {
        if (slot.id != kFree) Place(slot);
    }
}

void EndpointGrid::Reserve(std::size_t n) {
    std::size_t size = slots_.empty() ? 64 : slots_.size();
    while (n * 2 > size) size *= 2;
    if (size != slots_.size()) Resize(size);
}

void EndpointGrid::Insert(const Point& p, std::uint32_t id) {
    // At most half full: a look-up for a cell that holds nothing (most of them) walks a probe
    // run of about 2.5 slots on average, against 8.5 at three quarters full.
    if ((count_ + 1) * 2 > slots_.size()) Resize(slots_.empty() ? 64 : slots_.size() * 2);
    Place(Slot{TagOf(p), id});
    ++count_;
}

void EndpointGrid::PlaceStaged() {
    Reserve(count_ + staged_.size());
    // A counting sort by the leading bits of the home slot (at most 2^16 buckets): entries
    // with nearby homes come together, and placing them walks the table in order.
    int bits = 0;
    while ((std::size_t{1} << bits) < slots_.size()) ++bits;
    const int drop = bits > 16 ? bits - 16 : 0;
    std::vector<std::uint32_t> starts((slots_.size() >> drop) + 1, 0);
    for (const Slot& slot : staged_) ++starts[(Home(slot.tag) >> drop) + 1];
    for (std::size_t b = 1; b < starts.size(); ++b) starts[b] += starts[b - 1];
    BigArray<Slot> sorted(staged_.size());
    for (const Slot& slot : staged_) sorted[starts[Home(slot.tag) >> drop]++] = slot;
    BigArray<Slot>().swap(staged_);
    for (const Slot& slot : sorted) Place(slot);
    count_ += sorted.size();
}

void EndpointGrid::Remove(const Point& p, std::uint32_t id) {
    if (count_ == 0) return;
    const std::uint32_t tag = TagOf(p);
    std::size_t i = Home(tag);
    for (;; i = (i + 1) & mask_) {
        if (slots_[i].id == kFree) return;  // not stored
        if (slots_[i].tag == tag && slots_[i].id == id) break;
    }
    // Backward-shift deletion keeps every probe run free of holes.
    std::size_t hole = i;
    for (std::size_t j = (i + 1) & mask_;; j = (j + 1) & mask_) {
        if (slots_[j].id == kFree) break;
        const std::size_t home = Home(slots_[j].tag);
        // Move slots_[j] into the hole unless its home lies cyclically in (hole, j].
        const bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
        if (!stays) {
            slots_[hole] = slots_[j];
            hole = j;
        }
    }
    slots_[hole] = Slot{0, kFree};
    --count_;
}

void EndpointGrid::MoveEnds(const LineEnds& before, const LineEnds& after, std::uint32_t id) {
    // Each old end keeps the entry of the first new end still free that is the same point:
    // the front looks at the new front, then the new back; the back at what is left.
    bool newcame[2] = {true, true};
    bool frontgone = true, backgone = true;
    if (SameBits(before.front, after.front)) {
        frontgone = newcame[0] = false;
    } else if (SameBits(before.front, after.back)) {
        frontgone = newcame[1] = false;
    }
    if (newcame[0] && SameBits(before.back, after.front)) {
        backgone = newcame[0] = false;
    } else if (newcame[1] && SameBits(before.back, after.back)) {
        backgone = newcame[1] = false;
    }
    if (frontgone && IsFinitePoint(before.front)) Remove(before.front, id);
    if (newcame[0] && IsFinitePoint(after.front)) Insert(after.front, id);
    if (backgone && IsFinitePoint(before.back)) Remove(before.back, id);
    if (newcame[1] && IsFinitePoint(after.back)) Insert(after.back, id);
}

void EndpointGrid::Clear() {
    slots_.clear();
    slots_.shrink_to_fit();
    mask_ = 0;
    shift_ = 64;
    count_ = 0;
}
