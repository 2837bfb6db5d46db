// The large arrays of the reader: the chunked array under the chainer's per-polyline records
// (every element stays where it was put, holds what it was given across chunk boundaries, and
// is destroyed exactly once), and the reuse of freed large blocks within one reading.
#include "dxf/big_array.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace {

TEST(ChunkedArray, KeepsValuesAndAddressesAcrossChunkBoundaries) {
    // First chunk of 4 elements: chunks of 4, 8, 16, ... so 1000 elements span many chunks.
    ChunkedArray<std::size_t, 2> array;
    std::vector<const std::size_t*> addresses;
    for (std::size_t i = 0; i < 1000; ++i) {
        array.emplace_back(i * 7 + 1);
        addresses.push_back(&array.back());
    }
    ASSERT_EQ(array.size(), 1000u);
    for (std::size_t i = 0; i < array.size(); ++i) {
        EXPECT_EQ(array[i], i * 7 + 1) << "element " << i;
        EXPECT_EQ(&array[i], addresses[i]) << "element " << i << " moved";
    }
    array.clear();
    EXPECT_TRUE(array.empty());
    array.emplace_back(5u);
    EXPECT_EQ(array[0], 5u);
}

TEST(ChunkedArray, DestroysEveryElementOnceOnClearAndDestruction) {
    auto counter = std::make_shared<int>(0);
    {
        ChunkedArray<std::shared_ptr<int>, 1> array;
        for (int i = 0; i < 37; ++i) array.emplace_back(counter);
        EXPECT_EQ(counter.use_count(), 38);
        array.clear();
        EXPECT_EQ(counter.use_count(), 1);
        for (int i = 0; i < 5; ++i) array.emplace_back(counter);
        EXPECT_EQ(counter.use_count(), 6);
    }
    EXPECT_EQ(counter.use_count(), 1);
}

// The chainer and the reader that hold these arrays are values that callers copy and return:
// a copy has its own elements, a move takes them over and leaves its source empty.
TEST(ChunkedArray, CopiesAndMovesKeepEveryElementAndOwnership) {
    auto counter = std::make_shared<int>(0);
    {
        ChunkedArray<std::shared_ptr<int>, 1> array;
        for (int i = 0; i < 21; ++i) array.emplace_back(std::make_shared<int>(i));
        array.emplace_back(counter);

        ChunkedArray<std::shared_ptr<int>, 1> copy(array);
        ASSERT_EQ(copy.size(), 22u);
        EXPECT_EQ(counter.use_count(), 3);
        for (int i = 0; i < 21; ++i) {
            EXPECT_EQ(*copy[i], i);
            EXPECT_EQ(copy[i], array[i]) << "element " << i;
            EXPECT_NE(&copy[i], &array[i]) << "element " << i << " shared with the source";
        }

        const std::shared_ptr<int>* first = &array[0];
        ChunkedArray<std::shared_ptr<int>, 1> moved(std::move(array));
        EXPECT_TRUE(array.empty());
        ASSERT_EQ(moved.size(), 22u);
        EXPECT_EQ(&moved[0], first);
        EXPECT_EQ(counter.use_count(), 3);

        copy = moved;
        EXPECT_EQ(counter.use_count(), 3);
        copy = std::move(moved);
        EXPECT_TRUE(moved.empty());
        EXPECT_EQ(counter.use_count(), 2);
        ASSERT_EQ(copy.size(), 22u);
        EXPECT_EQ(*copy[20], 20);

        array.emplace_back(counter);
        EXPECT_EQ(array.size(), 1u);
        EXPECT_EQ(counter.use_count(), 3);
    }
    EXPECT_EQ(counter.use_count(), 1);
}

// Large enough for whole huge pages (at least two units).
using Big = BigArray<double>;
constexpr std::size_t kBigCount = (std::size_t{5} << 20) / sizeof(double);

TEST(BigBlockReuse, HandsAFreedBlockToTheNextArrayThatFits) {
    BigArrayAllocator<double> allocator;
    {
        BigBlockReuse reuse;
        double* a = allocator.allocate(kBigCount);
        a[0] = 7.0;
        a[kBigCount - 1] = 8.0;
        const auto address = reinterpret_cast<std::uintptr_t>(a);
        allocator.deallocate(a, kBigCount);
        // The same block, as it was left (memory the kernel hands out anew reads 0).
        double* b = allocator.allocate(kBigCount);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b), address);
        EXPECT_EQ(b[0], 7.0);
        EXPECT_EQ(b[kBigCount - 1], 8.0);
        // A second array while b lives cannot have b's block.
        double* c = allocator.allocate(kBigCount);
        EXPECT_NE(c, b);
        // A block far too large for a small array is not handed out for it.
        double* large = allocator.allocate(8 * kBigCount);
        const auto largeaddress = reinterpret_cast<std::uintptr_t>(large);
        allocator.deallocate(large, 8 * kBigCount);
        double* small = allocator.allocate(kBigCount);
        EXPECT_NE(reinterpret_cast<std::uintptr_t>(small), largeaddress);
        for (double* p : {b, c, small}) allocator.deallocate(p, kBigCount);
    }
}

TEST(BigBlockReuse, NestedScopesShareOneStoreUntilTheOutermostEnds) {
    BigBlockReuse outer;
    std::uintptr_t freed = 0;
    {
        BigBlockReuse inner;
        Big a(kBigCount, 1.0);
        freed = reinterpret_cast<std::uintptr_t>(a.data());
    }
    // The inner scope ended, the outer still keeps what was freed inside it.
    Big b;
    b.reserve(kBigCount);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b.data()), freed);
}

}  // namespace
