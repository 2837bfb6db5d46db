#include "pattern/pattern_writer.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/c_locale.h"
#include "pattern/atomic_file.h"

namespace {

void Log(std::FILE* log, const std::string& text) {
    if (log) std::fputs(text.c_str(), log);
}

// Not a number and the infinities fail the comparison as well.
bool FitsFloat(double v) { return std::fabs(v) <= FLT_MAX; }

// Puts the float nearest v at out: four bytes, least significant first (on a
// little-endian machine the float's own bytes, in one store).
void PutF32(char* out, double v) {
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

}  // namespace

Failure EncodePattern(const std::vector<Point>& points, const std::string& name,
                      const std::string& comments, std::string& bytes) {
    // The chunk sizes are 32-bit fields and the coordinates 32-bit floats: refuse what
    // they cannot hold instead of writing a corrupt file. The coordinates are checked as
    // they are written (one pass over a path of millions of points), and what was written
    // goes again when one does not fit.
    const auto coordinate = [] {
        return MakeFailure(FailureCode::kDoesNotFit, "A coordinate does not fit a pattern file");
    };
    if (points.size() > 0x3FFFFFFFu || name.size() > 0xFFFFFFFFu || comments.size() > 0xFFFFFFFFu) {
        for (const Point& p : points)
            if (!FitsFloat(p.x) || !FitsFloat(p.y)) return coordinate();
        return MakeFailure(FailureCode::kDoesNotFit, "Pattern too large for a pattern file");
    }
    const std::size_t before = bytes.size();
    bytes.reserve(bytes.size() + kPatternMagicSize + 32 + name.size() + 8 * points.size() +
                  comments.size() + 16);
    bytes.append(kPatternMagicV2, kPatternMagicSize);
    AppendU32(bytes, 0);
    AppendU32(bytes, 0);
    AppendU32(bytes, kTagName);
    AppendU32(bytes, name.size());
    bytes += name;
    AppendU32(bytes, kTagPoints);
    AppendU32(bytes, 4 * points.size());
    // The coordinates go straight into their place, eight bytes a point: a pattern holds
    // millions of them, and an append each costs more than the conversion to float.
    const std::size_t at = bytes.size();
    bytes.resize(at + 8 * points.size());
    char* out = bytes.data() + at;
    for (const Point& p : points) {
        if (!FitsFloat(p.x) || !FitsFloat(p.y)) {
            bytes.resize(before);
            return coordinate();
        }
        PutF32(out, p.x);
        PutF32(out + 4, p.y);
        out += 8;
    }
    if (!comments.empty()) {
        AppendU32(bytes, kTagComments);
        AppendU32(bytes, comments.size());
        bytes += comments;
    }
    AppendU32(bytes, kTagEnd);
    AppendU32(bytes, 0);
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

    std::string bytes;
    const Failure encoded = EncodePattern(points, name, comments, bytes);
    if (encoded.failed()) return WriterFailure(encoded.code, encoded.message, path, log, logname);

    AtomicFile file(path);
    // Each failure of the file carries the system's reason for the one who reports it.
    const auto filefailure = [&](FailureCode code, const std::string& what) {
        Failure failure = WriterFailure(code, what, path, log, logname);
        failure.syserror = file.error();
        return failure;
    };
    if (!file.Open()) {
        return filefailure(FailureCode::kCannotCreate, "Unable to open file for writing");
    }
    if (!file.Write(bytes.data(), kPatternMagicSize)) {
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
    if (!file.Write(bytes.data() + kPatternMagicSize, bytes.size() - kPatternMagicSize) ||
        !file.Commit()) {
        return filefailure(FailureCode::kWriteFailed, kNothingWritten);
    }
    return Failure();
}
