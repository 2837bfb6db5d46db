#include "svg/svg_conversion.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "base/free_memory.h"
#include "pattern/file_names.h"
#include "whole/whole_record.h"

namespace {

// Reads the drawing in data and converts what was read; read, when given, is called as soon
// as the bytes of data are no longer needed.
int ReadAndConvert(const char* data, std::size_t size, const WholeOptions& options,
                   WholeResult& result, const SvgLimits& limits,
                   const std::function<void()>& read = nullptr) {
    result = WholeResult();
    SvgLimits bounds = limits;
    bounds.maxplacements = std::min(bounds.maxplacements, options.shapes.maxplacements);
    SvgDrawing drawing;
    std::string message;
    long line = 0;
    const bool ok = ReadSvgDrawing(data, size, bounds, drawing, message, line, &options, read);
    result.skipped = std::move(drawing.skipped);
    result.entities = drawing.placed;
    if (!ok) return FailWhole(result, FailureCode::kEntity, message, line);
    return ConvertWholeShapes(drawing.shapes, options, result);
}

}  // namespace

int ConvertSvgMemory(const char* data, std::size_t size, const WholeOptions& options,
                     WholeResult& result, const SvgLimits& limits) {
    return ReadAndConvert(data, size, options, result, limits);
}

int ConvertSvgStream(std::FILE* file, const WholeOptions& options, WholeResult& result) {
    // Read up to one byte past the bound, so that a larger file is refused by the reader
    // without being read to its end.
    const SvgLimits limits;
    // The bytes are read straight into a buffer left uninitialised (filling it first would
    // cost as much as reading), of the file's size where it is known (one byte more, to see
    // its end), not one that grows and moves as it is read.
    std::unique_ptr<char[]> data;
    std::size_t capacity = 0, size = 0;
    const long at = std::ftell(file);
    if (at >= 0 && std::fseek(file, 0, SEEK_END) == 0) {
        const long end = std::ftell(file);
        if (std::fseek(file, at, SEEK_SET) != 0) {
            const int error = errno;
            return FailWholeSystem(result, FailureCode::kCannotRead, "cannot read the drawing",
                                   error);
        }
        if (end > at) capacity = std::min(static_cast<std::size_t>(end - at), limits.maxbytes) + 1;
    }
    data.reset(new char[std::max<std::size_t>(capacity, 1)]);
    std::size_t got = 0;
    do {
        if (size == capacity) {
            // A file longer than it said, or of unknown size: twice the room.
            const std::size_t room = std::max<std::size_t>(65536, 2 * capacity);
            std::unique_ptr<char[]> bigger(new char[room]);
            if (size > 0) std::memcpy(bigger.get(), data.get(), size);
            data = std::move(bigger);
            capacity = room;
        }
        got = std::fread(data.get() + size, 1, capacity - size, file);
        size += got;
    } while (got > 0 && size <= limits.maxbytes);
    if (std::ferror(file) != 0) {
        const int error = errno;
        return FailWholeSystem(result, FailureCode::kCannotRead, "cannot read the drawing", error);
    }
    // The file's bytes go once the document is read, before the curves are flattened: the
    // points take their place.
    return ReadAndConvert(data.get(), size, options, result, limits, [&data, capacity] {
        data.reset();
        FreedMemory(kSvgReturnFreedBytes).Freed(capacity);
    });
}

int ConvertSvgFile(const std::string& path, const WholeOptions& options, WholeResult& result) {
    return ConvertWholeFileWith(ConvertSvgStream, path, options, result);
}

bool IsSvgName(const std::string& name) { return HasExtensionNoCase(name, ".svg"); }

ConversionResult ConvertWholeDrawingFile(const std::string& dir, const std::string& filename,
                                         const WholeOptions& options, DxfLib& record,
                                         WholeResult& whole) {
    if (!IsSvgName(filename)) return ConvertWholeDxfFile(dir, filename, options, record, whole);
    return ConvertWholeRecordWith(ConvertSvgFile, dir, filename, options, record, whole);
}
