#include "pattern/pattern_writer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "base/c_locale.h"
#include "pattern/atomic_file.h"

namespace {

void Log(std::FILE* log, const std::string& text) {
    if (log) std::fputs(text.c_str(), log);
}

// Finite and no larger than the largest float (a NaN or an infinity fails the comparison).
bool FitsFloat(double v) { return std::fabs(v) <= FLT_MAX; }

// Puts the float nearest v at out: four bytes, least significant first (on a little-endian
// machine the float's own bytes, copied as they are).
[[maybe_unused]] void PutF32(char* out, double v) {
    const float narrowed = static_cast<float>(v);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::memcpy(out, &narrowed, sizeof narrowed);
#else
    std::uint32_t bits;
    std::memcpy(&bits, &narrowed, sizeof bits);
    for (int k = 0; k < 4; ++k) out[k] = static_cast<char>((bits >> (8 * k)) & 0xFF);
#endif
}

// The writer's log line for a failure, naming the file; the line is the failure's message.
Failure WriterFailure(FailureCode code, const std::string& what, const std::string& path,
                      std::FILE* log, const std::string& logname) {
    Failure failure = MakeFailure(code, NamedLogLine(logname, what + ": '" + path + "'"));
    Log(log, failure.message + "\n");
    return failure;
}

constexpr char kNothingWritten[] = "Error writing pattern file, nothing written";

// Checks that the chunks of points, name and comments fit their 32-bit size fields.
bool SizesFit(const std::vector<Point>& points, const std::string& name,
              const std::string& comments) {
    return points.size() <= 0x3FFFFFFFu && name.size() <= 0xFFFFFFFFu &&
           comments.size() <= 0xFFFFFFFFu;
}

Failure CoordinateDoesNotFit() {
    return MakeFailure(FailureCode::kDoesNotFit, "A coordinate does not fit a pattern file");
}

// Checks that points, name and comments fit a pattern file (see EncodePattern).
Failure CheckFits(const std::vector<Point>& points, const std::string& name,
                  const std::string& comments) {
    // The chunk sizes are 32-bit fields and the coordinates 32-bit floats: refuse what
    // they cannot hold instead of writing a corrupt file.
    for (const Point& p : points) {
        if (!FitsFloat(p.x) || !FitsFloat(p.y)) return CoordinateDoesNotFit();
    }
    if (!SizesFit(points, name, comments)) {
        return MakeFailure(FailureCode::kDoesNotFit, "Pattern too large for a pattern file");
    }
    return Failure();
}

// The bytes before the coordinates: magic, the empty first chunk, the name and the head of
// the points chunk.
void AppendHead(std::size_t count, const std::string& name, std::string& bytes) {
    bytes.append(kPatternMagicV2, kPatternMagicSize);
    AppendU32(bytes, 0);
    AppendU32(bytes, 0);
    AppendU32(bytes, kTagName);
    AppendU32(bytes, name.size());
    bytes += name;
    AppendU32(bytes, kTagPoints);
    AppendU32(bytes, 4 * count);
}

// The coordinates of points[first, last) at out, eight bytes a point: a pattern holds
// millions of them, and an append each costs more than the conversion to float. Tells
// whether every coordinate fits a float (FitsFloat), found in the same walk.
bool PutPoints(const Point* first, const Point* last, char* out) {
#if defined(__SSE2__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // x and y side by side: both converted and stored by the same instructions (the
    // conversion rounds each as the single one does). The walk keeps the largest and the
    // smallest of them, and a sum of each times 0, NaN once one was a NaN or an infinity.
    typedef float FloatPair __attribute__((vector_size(8)));
    XYPair largest = {0.0, 0.0};
    XYPair smallest = {0.0, 0.0};
    XYPair nonfinite = {0.0, 0.0};
    for (const Point* p = first; p != last; ++p) {
        const XYPair xy = PairOf(*p);
        const FloatPair narrowed = __builtin_convertvector(xy, FloatPair);
        std::memcpy(out, &narrowed, sizeof narrowed);
        largest = __builtin_ia32_maxpd(largest, xy);
        smallest = __builtin_ia32_minpd(smallest, xy);
        nonfinite = nonfinite + xy * 0.0;
        out += 8;
    }
    bool fits = true;
    for (int k = 0; k < 2; ++k) {
        fits = fits && nonfinite[k] == 0.0 && FitsFloat(largest[k]) && FitsFloat(smallest[k]);
    }
    return fits;
#else
    bool fits = true;
    for (const Point* p = first; p != last; ++p) {
        PutF32(out, p->x);
        PutF32(out + 4, p->y);
        // Both tested at every point, with no branch on the first.
        const bool xfits = FitsFloat(p->x), yfits = FitsFloat(p->y);
        fits = fits & xfits & yfits;
        out += 8;
    }
    return fits;
#endif
}

// The bytes after the coordinates: the comments chunk, if any, and the end chunk.
void AppendTail(const std::string& comments, std::string& bytes) {
    if (!comments.empty()) {
        AppendU32(bytes, kTagComments);
        AppendU32(bytes, comments.size());
        bytes += comments;
    }
    AppendU32(bytes, kTagEnd);
    AppendU32(bytes, 0);
}

}  // namespace

Failure EncodePattern(const std::vector<Point>& points, const std::string& name,
                      const std::string& comments, std::string& bytes) {
    // A pattern too large for its size fields is never encoded: its coordinates are only
    // checked, for the failure that comes first.
    if (!SizesFit(points, name, comments)) return CheckFits(points, name, comments);
    const std::size_t before = bytes.size();
    bytes.reserve(before + kPatternMagicSize + 32 + name.size() + 8 * points.size() +
                  comments.size() + 16);
    AppendHead(points.size(), name, bytes);
    const std::size_t at = bytes.size();
    bytes.resize(at + 8 * points.size());
    if (!PutPoints(points.data(), points.data() + points.size(), bytes.data() + at)) {
        bytes.resize(before);
        return CoordinateDoesNotFit();
    }
    AppendTail(comments, bytes);
    return Failure();
}

Failure WritePatternFile(const DxfLib& record, const std::string& path, const std::string& name,
                         std::FILE* log, const std::string& logname) {
    if (record.plines.empty()) return MakeFailure(FailureCode::kNothingToWrite, std::string());
    return WritePatternFile(record.plines[0].ps, record.comments, path, name, log, logname);
}

Failure WritePatternFile(const std::vector<Point>& points, const std::string& comments,
                         const std::string& path, const std::string& name, std::FILE* log,
                         const std::string& logname) {
    if (points.empty()) return MakeFailure(FailureCode::kNothingToWrite, std::string());

    // The file's bytes are EncodePattern's. The coordinates are converted a batch at a time
    // into one small buffer and written from there (checking them as they are converted), so
    // that a pattern of millions of points is not built in memory of its own first. Whatever
    // fails, the failure reported is the one a check of every coordinate before any writing
    // would give: a coordinate that does not fit comes before any fault of the file.
    if (!SizesFit(points, name, comments)) {
        const Failure fits = CheckFits(points, name, comments);
        return WriterFailure(fits.code, fits.message, path, log, logname);
    }
    AtomicFile file(path);
    // Each failure of the file carries the system's reason for the one who reports it.
    const auto filefailure = [&](FailureCode code, const std::string& what) {
        Failure failure = WriterFailure(code, what, path, log, logname);
        failure.syserror = file.error();
        return failure;
    };
    // The file takes the bytes while it can; after a fault of the file (it did not open, or a
    // write failed), the coordinates are still converted, only to be checked.
    const bool opened = file.Open();
    std::string head;
    AppendHead(points.size(), name, head);
    const bool magic = opened && file.Write(head.data(), kPatternMagicSize);
    bool written =
        magic && file.Write(head.data() + kPatternMagicSize, head.size() - kPatternMagicSize);
    constexpr std::size_t kBatch = 32768;  // points: a buffer of 256 KiB
    const std::unique_ptr<char[]> buffer(new char[8 * std::min(kBatch, points.size())]);
    for (const Point *at = points.data(), *last = at + points.size(); at != last;) {
        const Point* const to = at + std::min<std::size_t>(kBatch, last - at);
        if (!PutPoints(at, to, buffer.get())) {
            const Failure fits = CoordinateDoesNotFit();
            return WriterFailure(fits.code, fits.message, path, log, logname);
        }
        written = written && file.Write(buffer.get(), 8 * static_cast<std::size_t>(to - at));
        at = to;
    }
    if (!opened) return filefailure(FailureCode::kCannotCreate, "Unable to open file for writing");
    if (!magic) {
        Log(log, NamedLogLine(logname, "Wrote the wrong size header\n"));
        return filefailure(FailureCode::kWriteFailed, kNothingWritten);
    }
    // Nothing is formatted for a log nobody keeps.
    if (log) {
        Log(log, NamedLogLine(logname, FormatC("Wrote out %lu points\n",
                                               static_cast<unsigned long>(points.size()))));
        std::fflush(log);
        Log(log, FormatC("comments.size(): %d\n", static_cast<int>(comments.size())));
    }
    std::string tail;
    AppendTail(comments, tail);
    if (!written || !file.Write(tail.data(), tail.size()) || !file.Commit()) {
        return filefailure(FailureCode::kWriteFailed, kNothingWritten);
    }
    return Failure();
}
