// Whole numbers drawn evenly from a range with a Mersenne Twister, the same on every build.
// std::mt19937 gives the same stream everywhere, but std::uniform_int_distribution's way of
// turning it into numbers is each standard library's own (the desktop's libstdc++ and the
// WebAssembly build's libc++ draw different numbers from one stream), and the routing's
// searches must take the same steps in both for the page to write the desktop's patterns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>

// A number in [lo, hi] (less than 2^32 of them) from random's next outputs, by Lemire's
// multiply-and-reject method ("Fast Random Integer Generation in an Interval", 2019): the
// high half of a 32 x 32-bit product, drawn again in the rare case that its low half falls
// where the range does not divide evenly. The same numbers as libstdc++'s distribution.
inline std::size_t DrawBetween(std::mt19937& random, std::size_t lo, std::size_t hi) {
    const std::uint32_t range = static_cast<std::uint32_t>(hi - lo + 1);
    std::uint64_t product =
        static_cast<std::uint64_t>(static_cast<std::uint32_t>(random())) * range;
    std::uint32_t low = static_cast<std::uint32_t>(product);
    if (low < range) {
        const std::uint32_t threshold = static_cast<std::uint32_t>(0u - range) % range;
        while (low < threshold) {
            product = static_cast<std::uint64_t>(static_cast<std::uint32_t>(random())) * range;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return lo + static_cast<std::size_t>(product >> 32);
}
