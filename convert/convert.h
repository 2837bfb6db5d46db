// One conversion of one drawing: Convert(input, options) reads a DXF or SVG drawing, from a
// file or from bytes, in the default or the whole-drawing mode, and returns everything the
// callers need as one plain value: the stitching path and the pieces left out, the outcome,
// the failure, the figures and the default mode's hint. Writing the pattern takes that value.
// The command-line tool, the program's batch and any other front end call this and nothing
// below it.
#pragma once

#include <cstddef>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "base/failure.h"
#include "base/point.h"
#include "base/trace.h"
#include "pattern/conversion_outcome.h"
#include "routing/route.h"

// The drawing to convert: a file, or bytes held in memory with the name they go by.
struct ConvertInput {
    // The file at path, read when it is converted.
    static ConvertInput File(std::string path);
    // The drawing's bytes; name is its file name (".svg" at its end marks an SVG drawing, as
    // do bytes that start as XML) and gives the pattern its name.
    static ConvertInput Bytes(std::string bytes, std::string name);

    // The file's path, or the name of the bytes.
    std::string path;
    bool inmemory = false;
    std::string bytes;  // the drawing, when inmemory
};

enum class ConvertMode {
    kDefault,  // the joined line work, the longest path stitched
    kWhole,    // every stitchable curve of the drawing in one path, jumps as DASH markers
};

struct ConversionOptions {
    // The mode asked for; an SVG drawing is always converted in the whole-drawing mode.
    ConvertMode mode = ConvertMode::kDefault;
    // The whole-drawing mode's chordal tolerance in drawing units; 0: 1/10000 of the
    // drawing's width + height.
    double tolerance = 0.0;
    // The whole-drawing mode stitches back along short lines already stitched instead of
    // jumping.
    bool retrace = true;
    // The pattern's name; empty: the one the file name gives (PatternNameFromFileName).
    std::string name;
    // The default mode works out what the whole-drawing mode would add (Conversion::hint);
    // false spares that work when nobody shows it.
    bool hint = true;
    // Where the reader's trace lines go; empty: nowhere, and none is formatted. Called on the
    // converting thread.
    TraceSink trace;
};

// What a conversion counted.
struct ConversionFigures {
    // Polylines the conversion gave: the stitching path and the pieces left out. A drawing
    // whose only polyline kept no point counts 1, with no pattern. 0 after a failure.
    std::size_t paths = 0;
    // Points of the stitching path, markers included.
    std::size_t points = 0;
    // The whole-drawing mode: runs, jumps and lengths of the route (zero after a failure).
    RouteStats route;
    // The whole-drawing mode: entities or elements left out, by kind ("TEXT", "HATCH", ...),
    // also after a failure.
    std::map<std::string, std::size_t> skipped;
    std::size_t entities = 0;    // stitchable entities placed
    std::size_t hidden = 0;      // entities on layers that are off or frozen
    std::size_t paperspace = 0;  // entities of paper space
    double tolerance = 0.0;      // the chordal tolerance used (drawing units)
    double scale = 1.0;          // factor of the size rule (1: none)
    // The default mode: what the whole-drawing mode would stitch besides, by kind
    // ("SPLINE", "INSERT", "closing edge", ...). Empty when the hint was not asked for.
    std::map<std::string, std::size_t> leftoutbydefault;
};

struct Conversion {
    // The input as given: the file's path, or the name of the bytes.
    std::string file;
    // The pattern's name: options.name, or the one the file name gives (not yet normalised
    // for the file format, see NormalizePatternName).
    std::string name;
    // The mode used (kWhole for an SVG drawing, whatever was asked).
    ConvertMode mode = ConvertMode::kDefault;
    ConversionOutcome outcome = ConversionOutcome::kFailed;
    // Why the drawing gave no result (outcome kFailed); no failure for the other outcomes.
    Failure failure;
    // Why a kept pattern may not be what the drawing holds (kCutShortIssue), with outcome
    // kIssues; empty when there is no such reason (several paths say it on their own).
    std::string issue;
    // The stitching path as it is written, scaled and centred, markers included; empty
    // without a pattern.
    std::vector<Point> path;
    // The default mode: the other paths, which the pattern leaves out; the preview shows them.
    std::vector<std::vector<Point>> leftout;
    // The drawing's comment text, written into the pattern.
    std::string comments;
    ConversionFigures figures;
    // The default mode: "3 SPLINE, 1 INSERT and 2 more paths", what --whole would add
    // besides the pattern; empty when nothing would, the drawing failed or it was not asked for.
    std::string hint;

    bool whole() const { return mode == ConvertMode::kWhole; }
    // True when the outcome keeps a pattern to confirm and save.
    bool kept() const { return OutcomeKeepsRecord(outcome); }
};

// Converts the drawing. Never throws for a bad drawing: what went wrong is in the result's
// failure. Touches no shared state, so drawings can be converted on several threads at once.
Conversion Convert(const ConvertInput& input, const ConversionOptions& options);

// True when the drawing is read as SVG: a name ending in ".svg" in any letter case, or bytes
// in memory that start (after white space and a byte order mark) with '<'.
bool IsSvgInput(const ConvertInput& input);

// True for a file name ending in ".dxf" or ".svg" in any letter case: a drawing Convert reads.
bool IsDrawingName(const std::string& name);

// "whole drawing: 3 runs, 1 jump, stitched 120.50, jumps 14.25, retraced 8.00; left out:
// 12 TEXT" for a whole-drawing conversion that gave a path; empty otherwise.
std::string DescribeFigures(const Conversion& conversion);

// The outcome as a result line tells it after the drawing's name: "Successful Conversion, 120
// points", "converted with possible issues, 3 paths, the longest has 80 points", "No pattern
// found inside DXF, unsupported", "failed at line 12: <reason>" or, for a whole drawing that
// holds nothing to stitch, "failed: <reason>".
std::string DescribeOutcome(const Conversion& conversion);

// Writes the conversion's path and comments to path as a pattern called name (the
// pattern's own name, normalised, when empty). The file is replaced only once it is complete.
// Fails silently (kNothingToWrite) without a path; otherwise the failure's message is the log
// line, which also goes to log (may be null) with the writer's other lines. Each log line
// starts with logname, the caller's name for the writer, as NamedLogLine writes it.
Failure WritePattern(const Conversion& conversion, const std::string& path, const std::string& name,
                     std::FILE* log, const std::string& logname = std::string());
