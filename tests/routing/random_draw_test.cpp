#include "routing/random_draw.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <vector>

namespace {

// The first numbers each range gives from a generator seeded with 1: the same in every build,
// whichever standard library it has. The last two ranges do not divide 2^32 and take the
// redraw now and then.
TEST(DrawBetween, GivesTheSameNumbersOnEveryBuild) {
    struct Case {
        std::size_t lo, hi;
        std::vector<std::size_t> first;
    };
    const Case cases[] = {
        {1, 10, {5, 10, 8, 10, 1, 2}},
        {1, 30, {13, 30, 22, 28, 1, 4}},
        {5, 5, {5, 5, 5, 5, 5, 5}},
        {1, 3000000000u, {1251065996, 2991554425u, 2160973468u, 2797672084u, 384373344, 440267678}},
        {0, 4294967294u, {1791095844, 4282876138u, 3093770123u, 4005303367u, 491262, 550290312}},
    };
    for (const Case& c : cases) {
        std::mt19937 random(1);
        std::vector<std::size_t> got;
        for (std::size_t i = 0; i < c.first.size(); ++i)
            got.push_back(DrawBetween(random, c.lo, c.hi));
        EXPECT_EQ(got, c.first) << "[" << c.lo << ", " << c.hi << "]";
    }
}

#ifdef __GLIBCXX__
// With libstdc++ (the desktop build's), the numbers are its distribution's, draw for draw,
// so the desktop's routes are the ones it always gave.
TEST(DrawBetween, DrawsAsTheDesktopsStandardLibraryDoes) {
    std::mt19937 ours(7), theirs(7);
    for (std::size_t i = 0; i < 100000; ++i) {
        const std::size_t hi = 1 + (i * 7919) % (i % 3 == 0 ? 4000000000u : 1000u);
        std::uniform_int_distribution<std::size_t> distribution(1, hi);
        ASSERT_EQ(DrawBetween(ours, 1, hi), distribution(theirs))
            << "draw " << i << ", [1, " << hi << "]";
    }
}
#endif

}  // namespace
