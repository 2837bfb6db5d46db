#include "cli/render.h"

#include <cmath>

#include "cli/cli_support.h"
#include "convert/convert.h"
#include "pattern/file_names.h"
#include "pattern/pattern_header.h"
#include "pattern/pattern_reader.h"

namespace {

// A stored point as the preview takes it: a stored marker becomes the marker it stands for
// (within 1 of the DOT marker's x a DOT marker, any other a DASH marker, a jump), a position
// a drawing point.
Point PointOfPattern(const PatternPoint& p) {
    if (!IsStoredMarker(p.x)) return {p.x, p.y, 0.0};
    return std::fabs(p.x - kDotMarker.x) < 1.0 ? kDotMarker : kDashMarker;
}

}  // namespace

int LoadRenderInput(const std::string& input, std::vector<Polyline>& plines, std::string& error,
                    bool whole) {
    plines.clear();
    // A file named as a pattern, or one that starts with a pattern magic, is read as a
    // pattern; its failures are worded as pvconv-cli info words them.
    if (HasExtensionNoCase(input, ".pvp") ||
        PatternManager::ReadFileHeader(input, TraceSink(), MessageSink()) == 0) {
        PatternContents contents;
        const Failure failure = ReadPatternFile(input, contents);
        if (failure.failed()) {
            error = failure.message;
            return -1;
        }
        if (contents.generation == 0) {
            error = "well formed: no, " + contents.problem;
            return -1;
        }
        Polyline path;
        for (const PatternPoint& p : contents.points) path.ps.push_back(PointOfPattern(p));
        if (path.ps.empty()) {
            error = "the pattern holds no points";
            return -1;
        }
        plines.push_back(std::move(path));
        return 0;
    }
    // A drawing that fails is worded as pvconv-cli convert words it.
    ConversionOptions options;
    options.mode = whole ? ConvertMode::kWhole : ConvertMode::kDefault;
    options.hint = false;
    Conversion conversion = Convert(ConvertInput::File(input), options);
    if (conversion.failure.failed()) {
        error = conversion.whole() && conversion.failure.line == 0
                    ? "failed: " + conversion.failure.message
                    : DrawingFailureText(conversion.failure);
        return -1;
    }
    if (conversion.figures.paths == 0) {
        error = "the drawing holds no stitching path";
        return -1;
    }
    plines.emplace_back();
    plines[0].ps = std::move(conversion.path);
    for (std::vector<Point>& piece : conversion.leftout) {
        plines.emplace_back();
        plines.back().ps = std::move(piece);
    }
    return 0;
}
