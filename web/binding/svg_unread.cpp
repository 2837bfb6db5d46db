// The web page's build has no XML parser yet: an SVG drawing fails there with a reason that
// says so, and every other part of the conversion is the same.
#include "svg/svg_reader.h"

bool ReadSvgDrawing(const char* /*data*/, std::size_t /*size*/, const SvgLimits& /*limits*/,
                    SvgDrawing& /*drawing*/, std::string& message, long& line,
                    const WholeOptions* /*flatten*/) {
    message = "SVG drawings cannot be read on this page yet";
    line = 0;
    return false;
}
