// Any bytes as a drawing for the whole-drawing conversion: a path that keeps the promises of
// fuzz/whole_checks.h, or a message and no path.
#include <cstdint>

#include "fuzz/whole_checks.h"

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
    CheckWholeResult(ConvertWholeMemory(data, size, options, result), result);
    return 0;
}
