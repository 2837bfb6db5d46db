// Sorting by a number in place, a byte at a time from the top (an American flag sort): on the
// hundreds of thousands of piece ends of a large drawing it costs a fraction of a comparison
// sort, and unlike a radix sort from the bottom byte it needs no second array as large as the
// one sorted, which on a drawing of a million arcs would be the largest block the routing
// holds at its busiest moment.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace flag_sort {

// A double's bits as an unsigned number that orders as the double does: -0 and +0 give the
// same number, negatives come before positives. For numbers, not NaN.
inline std::uint64_t OrderedBits(double x) {
    x += 0.0;  // -0 becomes +0
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    constexpr std::uint64_t kSign = std::uint64_t{1} << 63;
    return (bits & kSign) ? ~bits : bits | kSign;
}

// Ranges this short are left to std::sort.
inline constexpr std::ptrdiff_t kShortRange = 64;

// Sorts [first, last) by less, where keyof(item) is a std::uint64_t that orders the items as
// less does as far as it goes: keyof(a) < keyof(b) means less(a, b). Items with equal keys
// are put in order by less at the end, so the result is that of std::sort with less whenever
// less is a strict total order (nothing equal under it); then it is the same on every
// platform.
template <typename Item, typename KeyOf, typename Less>
void SortByKey(Item* first, Item* last, KeyOf keyof, Less less, int shift = 56) {
    for (;;) {
        const std::ptrdiff_t n = last - first;
        if (n <= kShortRange || shift < 0) {
            std::sort(first, last, less);
            return;
        }
        auto byteof = [&](const Item& item) {
            return static_cast<unsigned>((keyof(item) >> shift) & 0xFF);
        };
        std::ptrdiff_t count[256] = {};
        for (const Item* p = first; p != last; ++p) ++count[byteof(*p)];
        // Every item has the same byte here: on to the next one without moving any.
        if (count[byteof(*first)] == n) {
            shift -= 8;
            continue;
        }
        std::ptrdiff_t head[256], tail[256];
        std::ptrdiff_t sum = 0;
        for (int b = 0; b < 256; ++b) {
            head[b] = sum;
            sum += count[b];
            tail[b] = sum;
        }
        // Each item goes straight to the next free place of its bucket; the one it displaces
        // goes on to its own, until the cycle closes.
        for (unsigned b = 0; b < 256; ++b) {
            while (head[b] < tail[b]) {
                Item item = std::move(first[head[b]]);
                for (unsigned d = byteof(item); d != b; d = byteof(item))
                    std::swap(item, first[head[d]++]);
                first[head[b]++] = std::move(item);
            }
        }
        std::ptrdiff_t begin = 0;
        for (int b = 0; b < 256; ++b) {
            if (count[b] > 1)
                SortByKey(first + begin, first + begin + count[b], keyof, less, shift - 8);
            begin += count[b];
        }
        return;
    }
}

}  // namespace flag_sort
