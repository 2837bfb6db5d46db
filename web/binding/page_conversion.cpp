#include "web/binding/page_conversion.h"

#include <algorithm>
#include <cstdio>

#include "pattern/file_names.h"
#include "pattern/pattern_reader.h"
#include "pattern/pattern_writer.h"
#include "whole/default_hint.h"
#include "whole/whole_record.h"
#ifdef PVCONV_WITH_SVG
#include "svg/svg_conversion.h"
#endif

namespace {

bool IsSvg(const std::string& name) {
#ifdef PVCONV_WITH_SVG
    return IsSvgName(name);
#else
    (void)name;
    return false;
#endif
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

std::string StatusLine(const std::string& name, const PageConversion& c,
                       const ConversionResult& result, bool whole) {
    switch (c.outcome) {
        case ConversionOutcome::kSuccess:
            return name + ": Successful Conversion, " + std::to_string(c.points) + " points";
        case ConversionOutcome::kIssues: {
            std::string what = name + ": converted with possible issues, ";
            what += c.paths > 1 ? std::to_string(c.paths) + " paths, the longest has " +
                                      std::to_string(c.points) + " points"
                                : std::to_string(c.points) + " points";
            if (!result.issue.empty()) what += ", " + result.issue;
            return what;
        }
        case ConversionOutcome::kNoPattern:
            return name + ": " + c.reason;
        case ConversionOutcome::kFailed:
            break;
    }
    // A whole drawing that holds nothing to stitch fails at no one line.
    if (whole && result.failure.line == 0) return name + ": failed: " + c.reason;
    return name + ": failed at line " + std::to_string(result.failure.line) + ": " + c.reason;
}

}  // namespace

PageConversion ConvertDrawingBytes(const std::string& folder, const std::string& name,
                                   const std::string& bytes, const PageOptions& options) {
    PageConversion c;
    const std::string path = folder + "/" + name;
    if (!WriteBytes(path, bytes)) {
        c.reason = "cannot keep the drawing in memory";
        c.line = name + ": failed: " + c.reason;
        return c;
    }
    DxfLib record;
    const bool whole = options.whole || IsSvg(name);
    LeftOutReading leftout;
    WholeResult figures;
    ConversionResult result;
    if (whole) {
        WholeOptions wholeoptions;
        wholeoptions.tolerance = options.tolerance;
        wholeoptions.retrace = options.retrace;
#ifdef PVCONV_WITH_SVG
        result = ConvertWholeDrawingFile(folder, name, wholeoptions, record, figures);
#else
        result = ConvertWholeDxfFile(folder, name, wholeoptions, record, figures);
#endif
    } else {
        record.bytesink = &leftout;
        result = ConvertDxfFile(folder, name, record);
        record.bytesink = nullptr;
    }
    c.outcome = result.outcome;
    // The name the command-line tool gives the pattern: trimmed and cut to 30 bytes.
    c.patternname = NormalizePatternName(record.patternname);
    if (result.failure.ok()) {
        c.paths = record.plines.size();
        c.points = record.plines.empty() ? 0 : record.plines[0].ps.size();
    }
    if (whole) {
        c.figures = DescribeWholeResult(figures);
    } else if (result.failure.ok() || result.failure.code == FailureCode::kNoPath) {
        c.hint = DescribeLeftOut(leftout.Counts(path), c.paths > 1 ? c.paths - 1 : 0);
    }
    if (result.outcome == ConversionOutcome::kNoPattern) {
        c.reason = "No pattern found inside DXF, unsupported";
    } else if (result.outcome == ConversionOutcome::kFailed) {
        c.reason = result.failure.message;
    }
    c.line = StatusLine(name, c, result, whole);
    if (OutcomeKeepsRecord(result.outcome)) {
        const Failure encoded =
            EncodePattern(record.plines[0].ps, c.patternname, record.comments, c.pattern);
        if (encoded.failed()) {
            c.pattern.clear();
            c.reason = encoded.message;
            c.line += ", not saved: " + encoded.message;
        }
        c.plines = std::move(record.plines);
    }
    std::remove(path.c_str());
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
    if (reverse) std::reverse(points.begin(), points.end());
    out.clear();
    const Failure encoded = EncodePattern(points, name, contents.comments, out);
    if (encoded.failed()) {
        reason = encoded.message;
        return false;
    }
    return true;
}
