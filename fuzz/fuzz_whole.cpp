// Any bytes as a drawing for the whole-drawing conversion. A drawing that converts gives one
// path of finite points, sized and centred by the default rules, whose only markers are the
// DOT and DASH markers, with one run more than it has jumps; a drawing that does not gives a
// message and no path.
#include <cmath>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "whole/whole_conversion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WholeOptions options;
    // Small bounds keep each run short; the bounds themselves are what is being tried.
    options.maxpoints = 200000;
    options.shapes.maxplacements = 100000;
    options.shapes.maxdepth = 8;
    options.limits.maxsplinepoints = 2000;
    options.limits.maxblockentities = 20000;
    options.limits.maxgridcells = 10000;
    options.effort = 0.01;
    WholeResult result;
    const int status = ConvertWholeMemory(data, size, options, result);
    if (status != 0) {
        FUZZ_CHECK(!result.failure.message.empty());
        FUZZ_CHECK(result.path.empty());
        return 0;
    }
    FUZZ_CHECK(result.failure.message.empty());
    FUZZ_CHECK(result.path.size() >= 2);
    FUZZ_CHECK(result.stats.runs >= 1 && result.stats.jumps + 1 == result.stats.runs);
    std::size_t dashes = 0;
    for (const Point& p : result.path) {
        if (IsMarker(p)) {
            dashes += IsCopyOf(p, kDashMarker) ? 1 : 0;
            continue;
        }
        // Kept at its size only up to 100 units, and centred: nothing lies further out.
        FUZZ_CHECK(std::isfinite(p.x) && std::isfinite(p.y) && p.z == 0.0);
        FUZZ_CHECK(std::fabs(p.x) <= 50.0 + 1e-6 && std::fabs(p.y) <= 50.0 + 1e-6);
    }
    FUZZ_CHECK(dashes >= result.stats.jumps);
    FUZZ_CHECK(!IsMarker(result.path.front()) && !IsMarker(result.path.back()));
    return 0;
}
