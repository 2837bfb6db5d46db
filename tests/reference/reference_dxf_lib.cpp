#include "tests/reference/reference_dxf_lib.h"

#include <cstddef>

namespace {

constexpr double kInitialSlack = 1e-7;
constexpr double kSlackLimit = 0.25;
constexpr int kFailedPassLimit = 5;
constexpr int kPassLimit = 10000;

// Chains a CONTINUOUS segment onto the first polyline, in list order, with a matching end;
// otherwise it starts a new polyline at the end of the list.
bool PlaceLiterally(std::vector<Polyline>& plines, const Segment& segment) {
    if (plines.empty()) plines.emplace_back();
    for (Polyline& polyline : plines) {
        if (AppendSegment(polyline, segment)) return true;
    }
    plines.emplace_back();
    return AppendSegment(plines.back(), segment);
}

Consolidator::Outcome ConsolidateLiterally(std::vector<Polyline>& plines,
                                           std::vector<Polyline>& combinelastlines) {
    Consolidator::Outcome outcome;
    double curslack = kInitialSlack;
    int pass = 1;
    int failedpasses = 0;
    for (;;) {
        if (pass == kPassLimit) {
            outcome = {true, pass, curslack};
            break;
        }
        if (plines.size() <= 1 && combinelastlines.size() <= 1) break;

        bool joined = false;
        for (std::size_t j = 0; j + 1 < plines.size(); ++j) {
            for (std::size_t k = j + 1; k < plines.size();) {
                if (EndsMeet(plines[j], plines[k], curslack)) {
                    // EndsMeet and JoinPolylines test the same ends: the join cannot fail.
                    JoinPolylines(plines[j], plines[k], curslack);
                    plines.erase(plines.begin() + static_cast<std::ptrdiff_t>(k));
                    joined = true;
                } else {
                    ++k;
                }
            }
        }

        if (joined) {
            failedpasses = 0;
        } else {
            curslack = 2 * curslack;
            ++failedpasses;
            if (failedpasses > kFailedPassLimit && !combinelastlines.empty()) {
                // Feed in the next DOT/DASH piece and start the tolerance over.
                plines.push_back(combinelastlines.front());
                combinelastlines.erase(combinelastlines.begin());
                curslack = kInitialSlack;
                failedpasses = 0;
            }
        }
        if (curslack > kSlackLimit) {
            outcome = {true, pass, curslack};
            break;
        }
        ++pass;
    }
    return outcome;
}

}  // namespace

const PathBuilder& LiteralPathBuilder() {
    static const PathBuilder builder{PlaceLiterally, ConsolidateLiterally};
    return builder;
}
