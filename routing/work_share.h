// The routing's searches stop after an amount of work they count themselves (moves looked
// at, nodes visited), never at a time, so that a drawing's route depends on the drawing and
// the options alone. RouteOptions::effort scales every such amount.
#pragma once

#include <cstddef>

// `effort` times `amount`, rounded down: exactly `amount` for 1, nothing for 0, a negative
// effort or one that is not a number, and no more than 10^18 for a huge one.
inline std::size_t WorkShare(double effort, std::size_t amount) {
    if (!(effort > 0)) return 0;
    if (effort == 1) return amount;
    const double share = effort * static_cast<double>(amount);
    constexpr double kMost = 1e18;
    return share >= kMost ? static_cast<std::size_t>(kMost) : static_cast<std::size_t>(share);
}
