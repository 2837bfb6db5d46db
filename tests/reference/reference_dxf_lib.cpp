#include "tests/reference/reference_dxf_lib.h"

#include <cstddef>

namespace {

constexpr double kInitialSlack = 1e-7;
constexpr double kSlackLimit = 0.25;
constexpr int kFailedPassLimit = 5;
constexpr int kPassLimit = 10000;

}  // namespace

int ReferenceDxfLib::AddLine(Segment segment) {
    // DOT and DASH pieces each start a polyline of combinelastlines: no search involved.
    if (segment.linetype != "CONTINUOUS") return DxfLib::AddLine(segment);
    if (plines.empty()) plines.emplace_back();
    for (Polyline& polyline : plines) {
        if (AppendSegment(polyline, segment)) return 0;
    }
    plines.emplace_back();
    if (!AppendSegment(plines.back(), segment)) {
        TraceLine("DxfLib::AddLine() Unable to add new line.");
        return -1;
    }
    return 0;
}

void ReferenceDxfLib::Consolidate() {
    Trace("DxfLib::Parse() Before Consolidation plines.size() %d  combinelastlines.size() %d\n",
          static_cast<int>(plines.size()), static_cast<int>(combinelastlines.size()));
    double curslack = kInitialSlack;
    int pass = 1;
    int failedpasses = 0;
    for (;;) {
        if (pass == kPassLimit) {
            Trace("DxfLib::Parse() ERROR Loop gave up, i: %d curslack: %f\n", pass, curslack);
            break;
        }
        if (plines.size() <= 1 && combinelastlines.size() <= 1) break;

        bool joined = false;
        for (std::size_t j = 0; j + 1 < plines.size(); ++j) {
            for (std::size_t k = j + 1; k < plines.size();) {
                if (EndsMeet(plines[j], plines[k], curslack)) {
                    if (!JoinPolylines(plines[j], plines[k], curslack)) {
                        TraceLine("DxfLib::Parse() Trying to consolidate plines, unsuccessful");
                    }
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
            Trace("DxfLib::Parse() ERROR Loop gave up, i: %d curslack: %f\n", pass, curslack);
            break;
        }
        ++pass;
    }
    Trace("DxfLib::Parse() After Consolidation plines.size() %d  combinelastlines.size() %d\n",
          static_cast<int>(plines.size()), static_cast<int>(combinelastlines.size()));
}
