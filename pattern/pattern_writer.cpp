#include "pattern/pattern_writer.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "base/c_locale.h"
#include "pattern/atomic_file.h"

namespace {

void Log(std::FILE* log, const std::string& text) {
    if (log) std::fputs(text.c_str(), log);
}

constexpr char kNothingWritten[] =
    "VOVApp::WriteFile() Error writing pattern file, nothing written: '%s'\n";

bool FitsFloat(double v) { return std::isfinite(v) && std::fabs(v) <= FLT_MAX; }

void AppendF32(std::string& bytes, double v) {
    const float narrowed = static_cast<float>(v);
    std::uint32_t bits;
    std::memcpy(&bits, &narrowed, sizeof bits);
    AppendU32(bytes, bits);
}

}  // namespace

int WritePatternFile(const DxfLib& record, const std::string& path, const std::string& name,
                     std::FILE* log) {
    if (record.plines.empty() || record.plines[0].ps.empty()) return -1;
    const std::vector<Point>& points = record.plines[0].ps;
    const std::string& comments = record.comments;

    // The chunk sizes are 32-bit fields and the coordinates 32-bit floats: refuse what
    // they cannot hold instead of writing a corrupt file.
    for (const Point& p : points) {
        if (!FitsFloat(p.x) || !FitsFloat(p.y)) {
            Log(log, FormatC("VOVApp::WriteFile() A coordinate does not fit a pattern file: '%s'\n",
                             path.c_str()));
            return -1;
        }
    }
    if (points.size() > 0x3FFFFFFFu || name.size() > 0xFFFFFFFFu || comments.size() > 0xFFFFFFFFu) {
        Log(log, FormatC("VOVApp::WriteFile() Pattern too large for a pattern file: '%s'\n",
                         path.c_str()));
        return -1;
    }

    AtomicFile file(path);
    if (!file.Open()) {
        Log(log, FormatC("VOVApp::WriteFile() Unable to open file for writing: '%s'\n", path.c_str()));
        return -1;
    }
    if (!file.Write(kPatternMagicV2, kPatternMagicSize)) {
        Log(log, "VOVApp::WriteFile() Wrote the wrong size header\n");
        Log(log, FormatC(kNothingWritten, path.c_str()));
        return -1;
    }

    std::string bytes;
    bytes.reserve(32 + name.size() + 8 * points.size() + comments.size() + 16);
    AppendU32(bytes, 0);
    AppendU32(bytes, 0);
    AppendU32(bytes, kTagName);
    AppendU32(bytes, name.size());
    bytes += name;
    AppendU32(bytes, kTagPoints);
    AppendU32(bytes, 4 * points.size());
    for (const Point& p : points) {
        AppendF32(bytes, p.x);
        AppendF32(bytes, p.y);
    }
    Log(log, FormatC("VOVApp::WriteFile() Wrote out %lu points\n",
                     static_cast<unsigned long>(points.size())));
    if (log) std::fflush(log);
    Log(log, FormatC("comments.size(): %d\n", static_cast<int>(comments.size())));
    if (!comments.empty()) {
        AppendU32(bytes, kTagComments);
        AppendU32(bytes, comments.size());
        bytes += comments;
    }
    AppendU32(bytes, kTagEnd);
    AppendU32(bytes, 0);

    if (!file.Write(bytes.data(), bytes.size()) || !file.Commit()) {
        Log(log, FormatC(kNothingWritten, path.c_str()));
        return -1;
    }
    return 0;
}
