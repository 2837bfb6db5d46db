// Reads an SVG drawing into the shapes of the whole-drawing conversion: every element that
// shows (paths, basic shapes, used and nested content, transforms and viewports applied) in
// millimetres, with y pointing up as in every other drawing, so that the pattern looks like
// the picture. Text, images, clip paths, masks, markers and patterns are left out and
// counted by kind. The XML parser never reads another file or the network.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "whole/whole_conversion.h"

struct SvgLimits {
    std::size_t maxbytes = std::size_t(256) << 20;  // the document's size
    int maxdepth = 300;                             // elements inside elements, uses counted
    std::size_t maxplacements = 20000000;           // elements drawn, every used copy counted
};

struct SvgDrawing {
    WholeShapes shapes;
    std::map<std::string, std::size_t> skipped;  // elements left out, by kind
    std::size_t placed = 0;                      // elements that drew something
};

// True with drawing filled; false with message set (not XML, not SVG, a bound exceeded, a
// use that refers back to itself) and line where the XML parser stopped (0: no one line).
// With flatten, curves are not kept as shapes: each is flattened as it is read, at the
// tolerance the conversion with these options gives the drawing, into pieces that follow the
// straight ones (what the conversion of the kept shapes would give, held in far less memory);
// past flatten->maxpoints the reading fails. Nested viewports clip their content only in the
// pieces made here: kept shapes are the whole curves, unclipped. read, when given, is called
// once the bytes of data are no longer needed (before curves are flattened), so that the
// caller may free them.
bool ReadSvgDrawing(const char* data, std::size_t size, const SvgLimits& limits,
                    SvgDrawing& drawing, std::string& message, long& line,
                    const WholeOptions* flatten = nullptr,
                    const std::function<void()>& read = nullptr);
// The same for the document in file from where it stands to its end (expected: the bytes it
// is expected to hold, 0 when unknown), read straight into the XML parser's buffer instead
// of a copy of the caller's. When the file cannot be read, readerror is the system's error
// number (message stays empty); otherwise 0.
bool ReadSvgDrawingFile(std::FILE* file, std::size_t expected, const SvgLimits& limits,
                        SvgDrawing& drawing, std::string& message, long& line, int& readerror,
                        const WholeOptions* flatten = nullptr);

// Freed memory of a drawing at least this large (its file, its document) goes back to the
// system as soon as it is freed, so that what is made next grows into it; a smaller
// drawing's is kept for the allocations that follow, which would otherwise fault fresh
// pages in again.
constexpr std::size_t kSvgReturnFreedBytes = std::size_t{4} << 20;

// Millimetres per user unit of the outermost viewport when it is given in CSS pixels.
constexpr double kMillimetresPerPixel = 25.4 / 96.0;
