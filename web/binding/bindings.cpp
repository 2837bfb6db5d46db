// The web page's door to the core: plain JavaScript values in and out (embind).
#include <emscripten/bind.h>
#include <emscripten/val.h>
#include <sys/stat.h>

#include <string>

#include "pattern/file_names.h"
#include "pattern/password.h"
#include "pattern/pattern_info.h"
#include "pattern/pattern_reader.h"
#include "web/binding/page_conversion.h"
#include "wizard/pattern_names.h"

using emscripten::val;

namespace {

// Drawings are put here, in the module's memory file system, while they are converted.
constexpr char kFolder[] = "/drawings";

val Bytes(const std::string& bytes) {
    // A copy that outlives the module's memory, which may move as it grows.
    val view = val(emscripten::typed_memory_view(
        bytes.size(), reinterpret_cast<const unsigned char*>(bytes.data())));
    return val::global("Uint8Array").new_(view);
}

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

val Convert(const std::string& name, const std::string& bytes, bool whole, double tolerance,
            bool retrace) {
    static const bool folder = mkdir(kFolder, 0700) == 0;
    (void)folder;
    PageOptions options;
    options.whole = whole;
    options.tolerance = tolerance;
    options.retrace = retrace;
    const PageConversion c = ConvertDrawingBytes(kFolder, name, bytes, options);
    val result = val::object();
    result.set("outcome", OutcomeName(c.outcome));
    result.set("line", c.line);
    result.set("reason", c.reason);
    result.set("hint", c.hint);
    result.set("figures", c.figures);
    result.set("paths", static_cast<double>(c.paths));
    result.set("points", static_cast<double>(c.points));
    result.set("name", c.patternname);
    val plines = val::array();
    for (const Polyline& pline : c.plines) plines.call<void>("push", Coordinates(pline.ps));
    result.set("plines", plines);
    result.set("pattern", c.pattern.empty() ? val::null() : Bytes(c.pattern));
    return result;
}

val Rewrite(const std::string& bytes, const std::string& name, bool reverse) {
    std::string out, reason;
    val result = val::object();
    if (RewritePattern(bytes, name, reverse, out, reason)) {
        result.set("pattern", Bytes(out));
    } else {
        result.set("reason", reason);
    }
    return result;
}

val Protect(const std::string& bytes, const std::string& password) {
    std::string out;
    const Failure failure = ProtectPatternBytes(bytes, password, out);
    val result = val::object();
    if (failure.ok()) {
        result.set("pattern", Bytes(out));
    } else {
        result.set("reason", failure.message);
    }
    return result;
}

val Info(const std::string& file, const std::string& bytes) {
    const PatternContents contents =
        DecodePattern(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    const PatternSummary summary = SummarizePattern(contents);
    val result = val::object();
    result.set("text", DescribePattern(file, contents, summary));
    result.set("name", contents.name);
    result.set("points", static_cast<double>(contents.points.size()));
    result.set("markers", static_cast<double>(summary.markers));
    result.set("passwordchunks", static_cast<double>(contents.password_checks.size()));
    result.set("wellformed", contents.well_formed);
    result.set("problem", contents.problem);
    return result;
}

std::string NormalName(const std::string& name) { return NormalizePatternName(name); }

}  // namespace

EMSCRIPTEN_BINDINGS(pvconv) {
    emscripten::function("convert", &Convert);
    emscripten::function("rewrite", &Rewrite);
    emscripten::function("protect", &Protect);
    emscripten::function("info", &Info);
    emscripten::function("normalName", &NormalName);
    emscripten::function("nameHint", &PatternNameHint);
}
