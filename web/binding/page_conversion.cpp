/*
 * Turns the page's plain values into calls on the core and back. ConvertDrawingBytes maps the page
 * options onto ConversionOptions, converts the bytes held in memory, copies the outcome, counts
 * and texts into a PageConversion and, when a path was kept, encodes the pattern and hands over
 * the path and left-out pieces for the preview. RewritePattern decodes a pattern, reverses its
 * point order if asked and encodes it again under the new name with its comments kept.
 */
#include "web/binding/page_conversion.h"

#include <algorithm>

#include "convert/convert.h"
#include "pattern/file_names.h"
#include "pattern/pattern_reader.h"
#include "pattern/pattern_writer.h"

PageConversion ConvertDrawingBytes(const std::string& name, std::string bytes,
                                   const PageOptions& options) {
    ConversionOptions chosen;
    chosen.mode = options.whole ? ConvertMode::kWhole : ConvertMode::kDefault;
    chosen.tolerance = options.tolerance;
    chosen.retrace = options.retrace;
    // bytes, taken by value, is moved on into the input rather than copied again.
    Conversion conversion = Convert(ConvertInput::Bytes(std::move(bytes), name), chosen);

    PageConversion c;
    c.outcome = conversion.outcome;
    // The name the command-line tool gives the pattern: trimmed and cut to 30 bytes.
    c.patternname = NormalizePatternName(conversion.name);
    c.paths = conversion.figures.paths;
    c.points = conversion.figures.points;
    c.hint = conversion.hint;
    c.figures = DescribeFigures(conversion);
    // The command-line tool's line for the drawing, up to where it says where the pattern went.
    c.line = name + ": " + DescribeOutcome(conversion);
    if (conversion.outcome == ConversionOutcome::kNoPattern) {
        c.reason = "No pattern found inside DXF, unsupported";
    } else if (conversion.outcome == ConversionOutcome::kFailed) {
        c.reason = conversion.failure.message;
    }
    // The path is moved out only after EncodePattern has read it; in the other order a moved-from
    // path would be encoded.
    if (conversion.kept()) {
        const Failure encoded =
            EncodePattern(conversion.path, c.patternname, conversion.comments, c.pattern);
        // A failed encoding still returns the path and pieces for the preview; only the pattern
        // bytes are dropped and the reason appended to the line.
        if (encoded.failed()) {
            c.pattern.clear();
            c.reason = encoded.message;
            c.line += ", not saved: " + encoded.message;
        }
        c.plines.push_back(std::move(conversion.path));
        for (std::vector<Point>& piece : conversion.leftout) c.plines.push_back(std::move(piece));
    }
    return c;
}

bool RewritePattern(const std::string& bytes, const std::string& name, bool reverse,
                    std::string& out, std::string& reason) {
    const PatternContents contents =
        DecodePattern(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    if (!contents.well_formed) {
        reason = contents.problem;
        return false;
    }
    // The floats widen to doubles exactly and narrow back to themselves.
    std::vector<Point> points;
    points.reserve(contents.points.size());
    for (const PatternPoint& p : contents.points) points.push_back(Point{p.x, p.y, 0.0});
    // Reversing before encoding makes the stitching run from the last point to the first.
    if (reverse) std::reverse(points.begin(), points.end());
    out.clear();
    const Failure encoded = EncodePattern(points, name, contents.comments, out);
    if (encoded.failed()) {
        reason = encoded.message;
        return false;
    }
    return true;
}
