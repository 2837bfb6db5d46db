// The chunked array under the chainer's per-polyline records: every element stays where it
// was put, holds what it was given across chunk boundaries, and is destroyed exactly once.
#include "dxf/big_array.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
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

}  // namespace
