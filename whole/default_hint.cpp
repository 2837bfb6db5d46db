#include "whole/default_hint.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "drawing/drawing_reader.h"
#include "pattern/input_file.h"
#include "whole/whole_conversion.h"

namespace {

// Every entity type name CountLeftOut counts holds one of these ("MINSERT" holds "INSERT",
// "LWPOLYLINE" "POLYLINE"). The drawing reader takes type names byte for byte (only spaces
// and tabs around them trimmed), so bytes without any of them hold nothing to count. Each
// name is looked for at its 'P' or, failing that, its 'R': letters that the line work of
// most drawings (LINE, ARC, numbers) rarely holds, so few places need a closer look.
constexpr std::string_view kCountedNames[] = {"SPLINE", "CIRCLE", "ELLIPSE", "INSERT", "POLYLINE"};
constexpr std::size_t kLongestName = 8;
constexpr std::size_t kBlockSize = 1 << 20;

std::size_t AnchorOf(std::string_view name) {
    const std::size_t p = name.find('P');
    return p != std::string_view::npos ? p : name.find('R');
}

// True when one of the names lies wholly within data[0, size).
bool HoldsCountedName(const char* data, std::size_t size) {
    for (const char anchor : {'P', 'R'}) {
        const char* end = data + size;
        for (const char* at = data;
             (at = static_cast<const char*>(
                  std::memchr(at, anchor, static_cast<std::size_t>(end - at)))) != nullptr;
             ++at) {
            const std::size_t offset = static_cast<std::size_t>(at - data);
            for (const std::string_view name : kCountedNames) {
                const std::size_t a = AnchorOf(name);
                if (name[a] != anchor || a > offset || offset - a + name.size() > size) continue;
                if (std::memcmp(at - a, name.data(), name.size()) == 0) return true;
            }
        }
    }
    return false;
}

}  // namespace

bool MayHoldLeftOut(std::FILE* file) {
    // Blocks overlap by the longest name less one byte, so a name across two blocks is
    // wholly in the second.
    std::vector<char> buffer(kBlockSize);
    std::size_t kept = 0;
    for (;;) {
        const std::size_t got = std::fread(buffer.data() + kept, 1, buffer.size() - kept, file);
        if (got == 0) return std::ferror(file) != 0;
        const std::size_t size = kept + got;
        if (HoldsCountedName(buffer.data(), size)) return true;
        kept = std::min(size, kLongestName - 1);
        std::memmove(buffer.data(), buffer.data() + size - kept, kept);
    }
}

namespace {

// Counts what CountLeftOut counts through read, which reads the drawing with the callback.
template <typename Read>
std::map<std::string, std::size_t> CountWith(const Read& read) {
    std::map<std::string, std::size_t> counts;
    DrawingContext context;
    DrawingError error;
    read(
        context,
        [&counts, &context](Entity& e, DrawingError&) {
            if (context.LayerHidden(e.layer)) return true;
            // Any kind counted here needs its type name among kCountedNames.
            switch (e.kind) {
                case EntityKind::kSpline:
                case EntityKind::kCircle:
                case EntityKind::kEllipse:
                case EntityKind::kInsert:
                    ++counts[e.type];
                    break;
                case EntityKind::kLwPolyline:
                case EntityKind::kPolyline: {
                    if ((e.flags & (kPolygonMesh | kPolyfaceMesh)) != 0) break;
                    if ((e.flags & kPolylineClosed) != 0 && e.vertices.size() > 2) {
                        ++counts["closing edge"];
                    }
                    for (const PolylineVertex& v : e.vertices) {
                        if (v.bulge != 0.0) {
                            ++counts["bulged polyline"];
                            break;
                        }
                    }
                    break;
                }
                default:
                    break;
            }
            return true;
        },
        error);
    if (error.failed()) counts.clear();
    return counts;
}

}  // namespace

std::map<std::string, std::size_t> CountLeftOut(std::FILE* file) {
    return CountWith(
        [file](DrawingContext& context, const EntityCallback& onentity, DrawingError& error) {
            ReadDrawing(file, DrawingLimits(), context, onentity, error);
        });
}

std::map<std::string, std::size_t> CountLeftOutOf(std::string_view bytes) {
    // The same look at the bytes as MayHoldLeftOut spares most drawings the reading.
    if (!HoldsCountedName(bytes.data(), bytes.size())) return {};
    return CountWith([bytes](DrawingContext& context, const EntityCallback& onentity,
                             DrawingError& error) {
        ReadDrawingMemory(bytes.data(), bytes.size(), DrawingLimits(), context, onentity, error);
    });
}

void LeftOutReading::Reserve(std::size_t size) {
    if (!overflowed_) bytes_.reserve(std::min(size, limit_));
}

void LeftOutReading::Take(const char* data, std::size_t size) {
    if (overflowed_) return;
    if (size > limit_ - bytes_.size()) {
        overflowed_ = true;
        std::string().swap(bytes_);
        return;
    }
    bytes_.append(data, size);
}

void LeftOutReading::Broken() { broken_ = true; }

std::map<std::string, std::size_t> LeftOutReading::Counts(const std::string& path) const {
    // A drawing whose bytes could not all be read cannot be read by the drawing reader either.
    if (broken_) return {};
    if (overflowed_) return LeftOutByDefault(path);
    return CountLeftOutOf(bytes_);
}

std::map<std::string, std::size_t> LeftOutByDefault(const std::string& path) {
    std::map<std::string, std::size_t> counts;
    // A second reading is only for regular files: a pipe was drained by the conversion, and
    // opening it again would wait for a writer that never comes.
    if (KindOfInput(path) != InputKind::kRegular) return counts;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return counts;
    // Most drawings the default mode takes hold nothing it leaves out: a look at the bytes
    // tells at a fraction of the cost of reading the drawing.
    if (MayHoldLeftOut(file)) {
        std::rewind(file);
        counts = CountLeftOut(file);
    }
    std::fclose(file);
    return counts;
}

std::string DescribeLeftOut(const std::map<std::string, std::size_t>& counts,
                            std::size_t morepaths) {
    std::string text = DescribeSkipped(counts);
    if (morepaths == 0) return text;
    const std::string paths =
        std::to_string(morepaths) + (morepaths == 1 ? " more path" : " more paths");
    return text.empty() ? paths : text + " and " + paths;
}
