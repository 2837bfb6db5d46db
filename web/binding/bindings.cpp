// The web page's door to the core: plain JavaScript values in and out (embind).
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <string>

#include "pattern/file_names.h"
#include "pattern/password.h"
#include "pattern/pattern_info.h"
#include "pattern/pattern_names.h"
#include "pattern/pattern_reader.h"
#include "web/binding/page_conversion.h"

using emscripten::val;

namespace {

// Wraps the string's storage in a view without copying, then builds a JavaScript Uint8Array from
// the view, which copies the bytes; the view itself must not be kept.
val Bytes(const std::string& bytes) {
    // A copy that outlives the module's memory, which may move as it grows.
    val view = val(emscripten::typed_memory_view(
        bytes.size(), reinterpret_cast<const unsigned char*>(bytes.data())));
    return val::global("Uint8Array").new_(view);
}

// The bytes of a Uint8Array in one copy (TypedArray.set into the string's storage). Embind's own
// conversion to std::string copies them one by one in JavaScript, a fifth of a second for a
// 9 MB drawing.
std::string BytesIn(const val& array) {
    // The string is sized first so that the view has storage to write into; an empty array gives
    // an empty string and copies nothing.
    std::string bytes(array["length"].as<std::size_t>(), '\0');
    val(emscripten::typed_memory_view(bytes.size(), reinterpret_cast<unsigned char*>(bytes.data())))
        .call<void>("set", array);
    return bytes;
}

// Flattens the points into x,y pairs, leaving out any other coordinate of Point: three points
// become a Float64Array of six numbers. As in Bytes, the constructor copies out of xy before xy is
// destroyed.
val Coordinates(const std::vector<Point>& points) {
    std::vector<double> xy;
    xy.reserve(2 * points.size());
    for (const Point& p : points) {
        xy.push_back(p.x);
        xy.push_back(p.y);
    }
    val view = val(emscripten::typed_memory_view(xy.size(), xy.data()));
    return val::global("Float64Array").new_(view);
}

// Four outcomes become three names: no pattern and failure both become "failed", as would any
// value outside the listed cases, since the switch falls through to the last return.
const char* OutcomeName(ConversionOutcome outcome) {
    switch (outcome) {
        case ConversionOutcome::kSuccess:
            return "converted";
        case ConversionOutcome::kIssues:
            return "issues";
        case ConversionOutcome::kNoPattern:
        case ConversionOutcome::kFailed:
            break;
    }
    return "failed";
}

// Returns one object carrying every field whatever the outcome; the counts go out as doubles,
// which is what JavaScript numbers are.
val Convert(const std::string& name, const val& drawing, bool whole, double tolerance,
            bool retrace) {
    const std::string bytes = BytesIn(drawing);
    PageOptions options;
    options.whole = whole;
    options.tolerance = tolerance;
    options.retrace = retrace;
    const PageConversion c = ConvertDrawingBytes(name, bytes, options);
    val result = val::object();
    result.set("outcome", OutcomeName(c.outcome));
    result.set("line", c.line);
    result.set("reason", c.reason);
    result.set("hint", c.hint);
    result.set("figures", c.figures);
    result.set("paths", static_cast<double>(c.paths));
    result.set("points", static_cast<double>(c.points));
    result.set("name", c.patternname);
    // The path, then every left-out piece in one array with where each ends (in points): a
    // drawing of 100,000 loose lines would otherwise cost 100,000 JavaScript arrays.
    std::vector<Point> leftout;
    // Two pieces of 3 and 2 points give leftout of five points and ends [3, 5]: each piece starts
    // where the previous one ends, the first at 0.
    std::vector<std::uint32_t> ends;
    // Starting at 1 skips plines[0], the stitching path, which goes out separately as path.
    for (std::size_t i = 1; i < c.plines.size(); ++i) {
        leftout.insert(leftout.end(), c.plines[i].begin(), c.plines[i].end());
        ends.push_back(static_cast<std::uint32_t>(leftout.size()));
    }
    // With no plines, path, leftout and leftoutends are empty arrays rather than missing.
    result.set("path", Coordinates(c.plines.empty() ? std::vector<Point>() : c.plines[0]));
    result.set("leftout", Coordinates(leftout));
    result.set("leftoutends",
               val::global("Uint32Array")
                   .new_(val(emscripten::typed_memory_view(ends.size(), ends.data()))));
    // pattern is null, not an empty array, when no bytes were encoded.
    result.set("pattern", c.pattern.empty() ? val::null() : Bytes(c.pattern));
    return result;
}

// The object holds pattern on success or reason on failure, never both; which field is present
// tells the two cases apart.
val Rewrite(const val& pattern, const std::string& name, bool reverse) {
    const std::string bytes = BytesIn(pattern);
    std::string out, reason;
    val result = val::object();
    if (RewritePattern(bytes, name, reverse, out, reason)) {
        result.set("pattern", Bytes(out));
    } else {
        result.set("reason", reason);
    }
    return result;
}

val Protect(const val& pattern, const std::string& password) {
    const std::string bytes = BytesIn(pattern);
    std::string out;
    // The same shape as rewrite: pattern when the Failure reports ok, otherwise its message as
    // reason.
    const Failure failure = ProtectPatternBytes(bytes, password, out);
    val result = val::object();
    if (failure.ok()) {
        result.set("pattern", Bytes(out));
    } else {
        result.set("reason", failure.message);
    }
    return result;
}

// A pattern that is not well formed is still described: wellformed and problem say so, and the
// counts are of whatever the decoder returned.
val Info(const std::string& file, const val& pattern) {
    const std::string bytes = BytesIn(pattern);
    const PatternContents contents =
        DecodePattern(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    const PatternSummary summary = SummarizePattern(contents);
    val result = val::object();
    result.set("text", DescribePattern(file, contents, summary));
    result.set("name", contents.name);
    result.set("points", static_cast<double>(contents.points.size()));
    result.set("markers", static_cast<double>(summary.markers));
    // How many password check entries the decoder found in the file.
    result.set("passwordchunks", static_cast<double>(contents.password_checks.size()));
    result.set("wellformed", contents.well_formed);
    result.set("problem", contents.problem);
    return result;
}

// Exported as normalName; gives the name ConvertDrawingBytes gives its pattern.
std::string NormalName(const std::string& name) { return NormalizePatternName(name); }

}  // namespace

// The names in quotes are what the page calls; nameHint is bound directly to the pattern library's
// function.
EMSCRIPTEN_BINDINGS(pvconv) {
    emscripten::function("convert", &Convert);
    emscripten::function("rewrite", &Rewrite);
    emscripten::function("protect", &Protect);
    emscripten::function("info", &Info);
    emscripten::function("normalName", &NormalName);
    emscripten::function("nameHint", &PatternNameHint);
}
