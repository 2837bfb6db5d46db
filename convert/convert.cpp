/*
 * Convert picks the mode and hands the work to one of two local routines, each filling the same
 * Conversion value. An SVG name, or in-memory bytes that start as XML, forces the whole-drawing
 * mode; otherwise the mode asked for is used. The default routine parses with the DXF reader,
 * keeps the first polyline as the path, moves the rest to leftout, and may count what the whole
 * mode would add. The whole routine copies a WholeResult's figures and path. DescribeOutcome,
 * DescribeFigures and WritePattern then only read that value.
 */
#include "convert/convert.h"

#include <utility>

#include "base/c_locale.h"
#include "dxf/dxf_lib.h"
#include "pattern/conversion.h"
#include "pattern/file_names.h"
#include "pattern/pattern_writer.h"
#include "svg/svg_conversion.h"
#include "whole/default_hint.h"

namespace {

// Only '/' splits the path: "dir/a.dxf" gives "a.dxf", and a path without a slash comes back
// whole.
std::string BaseNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool StartsAsXml(const std::string& bytes) {
    // Skips a UTF-8 byte order mark when present. Bytes shorter than three simply compare unequal,
    // so at starts at 0.
    std::size_t at = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (at < bytes.size() &&
           (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\r' || bytes[at] == '\n')) {
        ++at;
    }
    // Empty or all-blank bytes give false.
    return at < bytes.size() && bytes[at] == '<';
}

// The default conversion: the reader's polylines, the first one the path.
void ConvertDefault(const ConvertInput& input, const ConversionOptions& options,
                    Conversion& conversion) {
    // The reader is local to this call, so its lists and state belong to this conversion alone.
    DxfLib record;
    // Nobody listens to the trace unless asked: no line is formatted then.
    record.trace = options.trace;
    // The reader hands the bytes it reads to leftout, which looks at them as they pass for
    // what the conversion leaves out: most drawings name none of it, and need nothing more.
    LeftOutReading leftout;
    // The byte sink only watches file reads; for in-memory bytes, CountLeftOutOf scans input.bytes
    // afterwards instead.
    if (options.hint && !input.inmemory) record.bytesink = &leftout;
    const Failure failure = input.inmemory
                                ? record.ParseMemory(input.bytes.data(), input.bytes.size())
                                : record.Parse(input.path);
    // Detached once parsing ends, so the reader keeps no pointer to the local leftout.
    record.bytesink = nullptr;
    // ClassifyParse turns the parse failure and what was read into outcome, failure and issue,
    // which are copied as they are.
    const ConversionResult result = ClassifyParse(failure, record);
    conversion.outcome = result.outcome;
    conversion.failure = result.failure;
    conversion.issue = result.issue;
    // After a failed parse the lists hold whatever was read before the failure: no result.
    if (failure.ok()) {
        // paths counts every polyline read, including those moved to leftout: three polylines give
        // paths 3, the first as the path and two in leftout.
        conversion.figures.paths = record.plines.size();
        if (!record.plines.empty()) {
            conversion.path = std::move(record.plines[0].ps);
            conversion.figures.points = conversion.path.size();
            for (std::size_t i = 1; i < record.plines.size(); ++i) {
                conversion.leftout.push_back(std::move(record.plines[i].ps));
            }
        }
        conversion.comments = std::move(record.comments);
    }
    // A drawing read to its end may hold what only the whole-drawing mode stitches.
    if (options.hint && (failure.ok() || failure.code == FailureCode::kNoPath)) {
        // The hint is also worked out for kNoPath, a drawing read to its end without a path; other
        // failures leave leftoutbydefault and hint empty.
        conversion.figures.leftoutbydefault =
            input.inmemory ? CountLeftOutOf(input.bytes) : leftout.Counts(input.path);
        // DescribeLeftOut gets both the counts and how many polylines the default mode already
        // left out.
        conversion.hint =
            DescribeLeftOut(conversion.figures.leftoutbydefault, conversion.leftout.size());
    }
}

void ConvertWhole(const ConvertInput& input, const ConversionOptions& options, bool svg,
                  Conversion& conversion) {
    WholeOptions whole;
    whole.tolerance = options.tolerance;
    whole.retrace = options.retrace;
    WholeResult result;
    if (input.inmemory) {
        const char* data = input.bytes.data();
        const std::size_t size = input.bytes.size();
        // There are four entry points (SVG or DXF, memory or file), and all of them fill the same
        // WholeResult.
        if (svg) {
            ConvertSvgMemory(data, size, whole, result);
        } else {
            ConvertWholeMemory(data, size, whole, result);
        }
    } else if (svg) {
        ConvertSvgFile(input.path, whole, result);
    } else {
        ConvertWholeFile(input.path, whole, result);
    }
    // The figures are copied before the failure check, so skipped kinds and counts survive a
    // failed drawing.
    ConversionFigures& figures = conversion.figures;
    figures.route = result.stats;
    figures.skipped = std::move(result.skipped);
    figures.entities = result.entities;
    figures.hidden = result.hidden;
    figures.paperspace = result.paperspace;
    figures.tolerance = result.tolerance;
    figures.scale = result.scale;
    if (result.failure.failed()) {
        conversion.outcome = ConversionOutcome::kFailed;
        conversion.failure = std::move(result.failure);
        return;
    }
    // The path is taken only after success; the whole mode gives exactly one path.
    conversion.path = std::move(result.path);
    figures.paths = 1;
    figures.points = conversion.path.size();
    ConversionResult outcome;
    outcome.outcome = ConversionOutcome::kSuccess;
    // NoteCutShort is told whether the route reached its end (!cutshort) and may change outcome
    // and issue, which are copied next.
    NoteCutShort(!result.cutshort, outcome);
    conversion.outcome = outcome.outcome;
    conversion.issue = outcome.issue;
}

}  // namespace

ConvertInput ConvertInput::File(std::string path) {
    ConvertInput input;
    input.path = std::move(path);
    return input;
}

ConvertInput ConvertInput::Bytes(std::string bytes, std::string name) {
    ConvertInput input;
    // The name is stored as path, so the pattern name and SVG detection treat it like a file path.
    input.path = std::move(name);
    input.inmemory = true;
    input.bytes = std::move(bytes);
    return input;
}

bool IsSvgInput(const ConvertInput& input) {
    // A file is judged by its name alone; the XML check applies only to in-memory bytes.
    return IsSvgName(input.path) || (input.inmemory && StartsAsXml(input.bytes));
}

Conversion Convert(const ConvertInput& input, const ConversionOptions& options) {
    Conversion conversion;
    conversion.file = input.path;
    conversion.name =
        options.name.empty() ? PatternNameFromFileName(BaseNameOf(input.path)) : options.name;
    const bool svg = IsSvgInput(input);
    // The mode is set before dispatch because whole() reads it.
    conversion.mode = svg ? ConvertMode::kWhole : options.mode;
    if (conversion.whole()) {
        ConvertWhole(input, options, svg, conversion);
    } else {
        ConvertDefault(input, options, conversion);
    }
    return conversion;
}

bool IsDrawingName(const std::string& name) {
    return HasExtensionNoCase(name, ".dxf") || IsSvgName(name);
}

std::string DescribeOutcome(const Conversion& conversion) {
    const std::size_t paths = conversion.figures.paths, points = conversion.figures.points;
    switch (conversion.outcome) {
        case ConversionOutcome::kSuccess:
            return "Successful Conversion, " + std::to_string(points) + " points";
        case ConversionOutcome::kIssues: {
            std::string what = "converted with possible issues, ";
            // With one path or none, only the point count is named.
            what += paths > 1 ? std::to_string(paths) + " paths, the longest has " +
                                    std::to_string(points) + " points"
                              : std::to_string(points) + " points";
            if (!conversion.issue.empty()) what += ", " + conversion.issue;
            return what;
        }
        case ConversionOutcome::kNoPattern:
            return "No pattern found inside DXF, unsupported";
        case ConversionOutcome::kFailed:
            // kFailed falls through to the failure text below, as would any value outside the
            // enum.
            break;
    }
    const Failure& failure = conversion.failure;
    // A whole drawing that holds nothing to stitch fails at no one line.
    if (conversion.whole() && failure.line == 0) return "failed: " + failure.message;
    return FormatC("failed at line %ld: %s", failure.line, failure.message.c_str());
}

std::string DescribeFigures(const Conversion& conversion) {
    // Empty for the default mode and for a failed whole-drawing conversion.
    if (!conversion.whole() || conversion.failure.failed()) return std::string();
    return DescribeWholeFigures(conversion.figures.route, conversion.figures.skipped);
}

Failure WritePattern(const Conversion& conversion, const std::string& path, const std::string& name,
                     std::FILE* log, const std::string& logname) {
    return WritePatternFile(conversion.path, conversion.comments, path,
                            name.empty() ? NormalizePatternName(conversion.name) : name, log,
                            logname);
}
