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

// Watches the bytes the default conversion reads (set as its DxfLib's bytesink), so that what
// it leaves out is counted without reading the drawing again by its name. Every byte is looked
// at for the type names of the counted entities as it passes, while it is fresh in the cache;
// a drawing without any of them has nothing to count, and nothing more is done. A regular
// file's bytes are not kept: its open file is held, and read again from its start only when a
// name occurred (moving or removing the file in the meantime changes nothing). The bytes of
// anything else (a pipe, a device, a stream in memory), which can be read only once, are
// kept, up to the limit; a larger one is counted from a second reading of its path.
class LeftOutReading : public ByteSink {
public:
    static constexpr std::size_t kDefaultLimit = std::size_t{64} << 20;

    explicit LeftOutReading(std::size_t limit = kDefaultLimit) : limit_(limit) {}
    ~LeftOutReading() override;
    LeftOutReading(const LeftOutReading&) = delete;
    LeftOutReading& operator=(const LeftOutReading&) = delete;

    void Start(std::FILE* stream) override;
    void Take(const char* data, std::size_t size) override;
    void Broken() override;

    // LeftOutByDefault(path) for the drawing at path whose bytes were taken: empty when the
    // stream broke or no counted name occurred in its bytes; otherwise from the open file, the
    // kept bytes, or, when they were too many to keep, the file at path.
    std::map<std::string, std::size_t> Counts(const std::string& path) const;
    // True when the bytes were to be kept but were too many, and Counts reads path again.
    bool overflowed() const { return overflowed_; }
    // The number of bytes kept.
    std::size_t kept() const { return bytes_.size(); }

private:
    void Look(const char* data, std::size_t size);

    std::size_t limit_;
    std::string bytes_;
    bool overflowed_ = false;
    bool broken_ = false;
    // A descriptor of the regular file being read, open on its own; -1 while the bytes are
    // kept instead.
    int file_ = -1;
    // A type name of a counted entity occurred in the bytes taken.
    bool named_ = false;
    // The last bytes taken, up to one less than the longest name: a name across two takes
    // lies within them and the start of the next.
    char seam_[7] = {};
    std::size_t seamsize_ = 0;
};

// False when the bytes from where file stands to its end cannot hold an entity that
// CountLeftOut counts (no type name of one of them occurs anywhere); true when they may, or
// when the stream could not be read to its end.
bool MayHoldLeftOut(std::FILE* file);

// "3 SPLINE, 1 INSERT and 2 more paths" for the counts and the paths of the default result
// beyond the first; empty when both are empty.
std::string DescribeLeftOut(const std::map<std::string, std::size_t>& counts,
                            std::size_t morepaths);
