// Any bytes as an SVG drawing for the whole-drawing conversion: a path that keeps the
// promises of fuzz/whole_checks.h, or a message and no path. The XML parser never reaches
// for another file or the network, whatever the document declares.
#include <cstdint>

#include "fuzz/whole_checks.h"
#include "svg/svg_conversion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WholeOptions options;
    // Small bounds keep each run short; the bounds themselves are what is being tried.
    options.maxpoints = 200000;
    options.shapes.maxplacements = 20000;
    options.effort = 0.01;
    SvgLimits limits;
    limits.maxdepth = 64;
    WholeResult result;
    const int status =
        ConvertSvgMemory(reinterpret_cast<const char*>(data), size, options, result, limits);
    CheckWholeResult(status, result);
    return 0;
}
