/*
 * Connects the SVG reader to the whole-drawing conversion. Each entry point resets the result and
 * caps the reader's placements by the options' own limit. It then reads the drawing and hands it
 * to Converted. Converted copies the left-out elements and the placement count into the result. It
 * then either records the reader's fault with its line or converts the shapes.
 * ConvertWholeDrawingFile chooses the SVG or the DXF route from the file name alone.
 */
#include "svg/svg_conversion.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "pattern/file_names.h"
#include "whole/whole_record.h"

namespace {

// The conversion of a drawing as the reader read it (ok false: message and line say why not).
int Converted(bool ok, SvgDrawing& drawing, const std::string& message, long line,
              const WholeOptions& options, WholeResult& result) {
    // These are set before the ok test, so a failed read still reports what was left out and
    // placed. The drawing is local to its caller and is not used after this move.
    result.skipped = std::move(drawing.skipped);
    result.entities = drawing.placed;
    if (!ok) return FailWhole(result, FailureCode::kEntity, message, line);
    return ConvertWholeShapes(drawing.shapes, options, result);
}

}  // namespace

int ConvertSvgMemory(const char* data, std::size_t size, const WholeOptions& options,
                     WholeResult& result, const SvgLimits& limits) {
    result = WholeResult();
    SvgLimits bounds = limits;
    // The smaller of the two limits applies, so a lower limit in the options overrides the
    // reader's bound.
    bounds.maxplacements = std::min(bounds.maxplacements, options.shapes.maxplacements);
    SvgDrawing drawing;
    std::string message;
    long line = 0;
    const bool ok = ReadSvgDrawing(data, size, bounds, drawing, message, line, &options);
    return Converted(ok, drawing, message, line, options, result);
}

int ConvertSvgStream(std::FILE* file, const WholeOptions& options, WholeResult& result) {
    result = WholeResult();
    SvgLimits bounds;
    bounds.maxplacements = std::min(bounds.maxplacements, options.shapes.maxplacements);
    // The file's size where it is known, so that the parser's buffer is made that large at
    // once, not grown and moved as the file is read.
    std::size_t expected = 0;
    // If the position cannot be told or the end cannot be sought, expected stays 0; the size is
    // only a hint for the buffer.
    const long at = std::ftell(file);
    if (at >= 0 && std::fseek(file, 0, SEEK_END) == 0) {
        const long end = std::ftell(file);
        // Once the end has been sought, failing to return would leave reading at the wrong place,
        // so it is a read failure with its errno.
        if (std::fseek(file, at, SEEK_SET) != 0) {
            const int error = errno;
            return FailWholeSystem(result, FailureCode::kCannotRead, "cannot read the drawing",
                                   error);
        }
        // Only the bytes after the current position are counted, capped at maxbytes; starting at
        // 100 with the end at 600 gives 500.
        if (end > at) expected = std::min(static_cast<std::size_t>(end - at), bounds.maxbytes);
    }
    SvgDrawing drawing;
    std::string message;
    long line = 0;
    int readerror = 0;
    const bool ok =
        ReadSvgDrawingFile(file, expected, bounds, drawing, message, line, readerror, &options);
    // A system read error takes precedence over any parse message the reader gave.
    if (readerror != 0)
        return FailWholeSystem(result, FailureCode::kCannotRead, "cannot read the drawing",
                               readerror);
    return Converted(ok, drawing, message, line, options, result);
}

int ConvertSvgFile(const std::string& path, const WholeOptions& options, WholeResult& result) {
    return ConvertWholeFileWith(ConvertSvgStream, path, options, result);
}

bool IsSvgName(const std::string& name) { return HasExtensionNoCase(name, ".svg"); }

ConversionResult ConvertWholeDrawingFile(const std::string& dir, const std::string& filename,
                                         const WholeOptions& options, DxfLib& record,
                                         WholeResult& whole) {
    // Any name without the ".svg" ending, including one with no extension, takes the DXF route.
    if (!IsSvgName(filename)) return ConvertWholeDxfFile(dir, filename, options, record, whole);
    return ConvertWholeRecordWith(ConvertSvgFile, dir, filename, options, record, whole);
}
