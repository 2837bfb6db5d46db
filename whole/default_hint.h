// What the default conversion leaves out of a drawing that the whole-drawing mode would
// stitch: curve kinds it does not read, block references, the closing edges of closed
// polylines and the arcs of bulged ones. Read with the whole mode's drawing reader, without
// placing anything.
#pragma once

#include <cstddef>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>

#include "dxf/dxf_lib.h"

// Counts by what is left out ("SPLINE", "CIRCLE", "ELLIPSE", "INSERT", "closing edge",
// "bulged polyline"), for the visible model-space entities of the drawing at path. Empty when
// nothing is left out, the drawing cannot be read, or path is not a regular file. A drawing
// whose bytes name none of the entity types concerned is not read as a drawing at all.
std::map<std::string, std::size_t> LeftOutByDefault(const std::string& path);

// The same counts from a full reading of the open drawing, from where the stream stands.
std::map<std::string, std::size_t> CountLeftOut(std::FILE* file);

// The same counts from the bytes of a whole drawing held in memory.
std::map<std::string, std::size_t> CountLeftOutOf(std::string_view bytes);

// Keeps the bytes the default conversion reads (set as its DxfLib's bytesink), so that what
// it leaves out is counted from them and the file is read once. A drawing larger than the
// limit is not kept: its counts come from a second reading of the file.
class LeftOutReading : public ByteSink {
public:
    static constexpr std::size_t kDefaultLimit = std::size_t{64} << 20;

    explicit LeftOutReading(std::size_t limit = kDefaultLimit) : limit_(limit) {}

    // Makes room for a drawing of size bytes at once (up to the limit), so that keeping a
    // large file's bytes does not copy them again each time the buffer would grow.
    void Reserve(std::size_t size);

    void Take(const char* data, std::size_t size) override;
    void Broken() override;

    // LeftOutByDefault(path) for the drawing at path whose bytes were taken: empty when the
    // stream broke, from the kept bytes when they are all there, else from the file.
    std::map<std::string, std::size_t> Counts(const std::string& path) const;
    // True when the drawing was too large to keep and Counts reads the file again.
    bool overflowed() const { return overflowed_; }

private:
    std::size_t limit_;
    std::string bytes_;
    bool overflowed_ = false;
    bool broken_ = false;
};

// False when the bytes from where file stands to its end cannot hold an entity that
// CountLeftOut counts (no type name of one of them occurs anywhere); true when they may, or
// when the stream could not be read to its end.
bool MayHoldLeftOut(std::FILE* file);

// "3 SPLINE, 1 INSERT and 2 more paths" for the counts and the paths of the default result
// beyond the first; empty when both are empty.
std::string DescribeLeftOut(const std::map<std::string, std::size_t>& counts,
                            std::size_t morepaths);
