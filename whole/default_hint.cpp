#include "whole/default_hint.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "base/text_input.h"
#include "drawing/drawing_reader.h"
#include "pattern/input_file.h"
#include "whole/whole_conversion.h"

namespace {

// Every entity type name CountLeftOut counts holds one of these ("MINSERT" holds "INSERT",
// "LWPOLYLINE" "POLYLINE"). The drawing reader takes type names byte for byte (only spaces
// and tabs around them trimmed), so bytes without any of them hold nothing to count. Each
// name is looked for at its 'P' or, failing that, its 'R': 'P' is rare in the line work of
// most drawings (LINE, ARC, numbers), and an 'R' only needs a closer look after the 'I' of
// CIRCLE or the 'E' of INSERT (not after the 'A' of every ARC).
struct CountedName {
    std::string_view name;
    std::size_t anchor;  // where its 'P' or 'R' is
};
constexpr CountedName kAtP[] = {{"SPLINE", 1}, {"ELLIPSE", 4}, {"POLYLINE", 0}};
constexpr CountedName kAtR[] = {{"CIRCLE", 2}, {"INSERT", 4}};
constexpr std::size_t kLongestName = 8;
constexpr std::size_t kBlockSize = 1 << 20;

// True when a name lies wholly within [data, end) with its anchor at at.
bool NameAt(const char* data, const char* end, const char* at) {
    if (*at != 'P' && *at != 'R') return false;
    const std::size_t before = static_cast<std::size_t>(at - data);
    const std::size_t after = static_cast<std::size_t>(end - at);
    const bool p = *at == 'P';
    const CountedName* first = p ? std::begin(kAtP) : std::begin(kAtR);
    const CountedName* last = p ? std::end(kAtP) : std::end(kAtR);
    for (const CountedName* n = first; n != last; ++n) {
        if (n->anchor <= before && n->name.size() - n->anchor <= after &&
            std::memcmp(at - n->anchor, n->name.data(), n->name.size()) == 0) {
            return true;
        }
    }
    return false;
}

// The next place after at, up to end, where NameAt may find a name, or null.
const char* NextAnchor(const char* at, const char* end) {
#ifdef __SSE2__
    // Each byte beside the byte before it: a 'P', or an 'R' after an 'I' or an 'E'. The bytes
    // before are only looked at in the blocks that hold one of the letters at all, and most
    // blocks hold neither.
    const __m128i pp = _mm_set1_epi8('P');
    const __m128i rr = _mm_set1_epi8('R');
    const __m128i ii = _mm_set1_epi8('I');
    const __m128i ee = _mm_set1_epi8('E');
    // The anchors among the sixteen bytes from from + 1 on, as bits.
    const auto anchors = [&](const char* from, __m128i isp, __m128i isr) {
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const __m128i afterie =
            _mm_or_si128(_mm_cmpeq_epi8(before, ii), _mm_cmpeq_epi8(before, ee));
        return _mm_movemask_epi8(_mm_or_si128(isp, _mm_and_si128(isr, afterie)));
    };
    for (; end - at > 32; at += 32) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 17));
        const __m128i ispa = _mm_cmpeq_epi8(a, pp), isra = _mm_cmpeq_epi8(a, rr);
        const __m128i ispb = _mm_cmpeq_epi8(b, pp), isrb = _mm_cmpeq_epi8(b, rr);
        const __m128i any = _mm_or_si128(_mm_or_si128(ispa, isra), _mm_or_si128(ispb, isrb));
        if (_mm_movemask_epi8(any) == 0) continue;
        if (const int mask = anchors(at, ispa, isra)) {
            return at + 1 + __builtin_ctz(static_cast<unsigned>(mask));
        }
        if (const int mask = anchors(at + 16, ispb, isrb)) {
            return at + 17 + __builtin_ctz(static_cast<unsigned>(mask));
        }
    }
    for (; end - at > 16; at += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
        if (const int mask = anchors(at, _mm_cmpeq_epi8(v, pp), _mm_cmpeq_epi8(v, rr))) {
            return at + 1 + __builtin_ctz(static_cast<unsigned>(mask));
        }
    }
#endif
    return FirstOfEither<'P', 'R'>(at + 1, end);
}

// True when one of the names lies wholly within data[0, size).
bool HoldsCountedName(const char* data, std::size_t size) {
    const char* end = data + size;
    if (size == 0) return false;
    for (const char* at = data; at != nullptr; at = NextAnchor(at, end)) {
        if (NameAt(data, end, at)) return true;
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

namespace {

std::map<std::string, std::size_t> CountInMemory(std::string_view bytes) {
    return CountWith([bytes](DrawingContext& context, const EntityCallback& onentity,
                             DrawingError& error) {
        ReadDrawingMemory(bytes.data(), bytes.size(), DrawingLimits(), context, onentity, error);
    });
}

}  // namespace

std::map<std::string, std::size_t> CountLeftOutOf(std::string_view bytes) {
    // The same look at the bytes as MayHoldLeftOut spares most drawings the reading.
    if (!HoldsCountedName(bytes.data(), bytes.size())) return {};
    return CountInMemory(bytes);
}

LeftOutReading::~LeftOutReading() {
    if (file_ >= 0) close(file_);
}

void LeftOutReading::Start(std::FILE* stream) {
    if (file_ >= 0) close(file_);
    file_ = -1;
    std::string().swap(bytes_);
    overflowed_ = broken_ = named_ = false;
    seamsize_ = 0;
    // A regular file can be read again from its start through a descriptor of its own, which
    // holds on to the file whatever happens to its name; a stream without a descriptor, or one
    // that cannot be duplicated, has its bytes kept.
    const int fd = stream ? fileno(stream) : -1;
    struct stat info;
    if (fd >= 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        file_ = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    }
}

void LeftOutReading::Look(const char* data, std::size_t size) {
    static_assert(sizeof seam_ == kLongestName - 1, "the seam holds a name less one byte");
    constexpr std::size_t kSeam = sizeof seam_;
    // A name lying across earlier takes and this one ends within its first kSeam bytes.
    char joined[2 * kSeam];
    const std::size_t head = std::min(size, kSeam);
    std::memcpy(joined, seam_, seamsize_);
    std::memcpy(joined + seamsize_, data, head);
    const std::size_t joinedsize = seamsize_ + head;
    named_ = HoldsCountedName(joined, joinedsize) || HoldsCountedName(data, size);
    if (size >= kSeam) {
        std::memcpy(seam_, data + size - kSeam, kSeam);
        seamsize_ = kSeam;
    } else {
        seamsize_ = std::min(joinedsize, kSeam);
        std::memcpy(seam_, joined + joinedsize - seamsize_, seamsize_);
    }
}

void LeftOutReading::Take(const char* data, std::size_t size) {
    if (!named_) Look(data, size);
    if (file_ >= 0 || overflowed_) return;
    if (size > limit_ - bytes_.size()) {
        overflowed_ = true;
        std::string().swap(bytes_);
        return;
    }
    bytes_.append(data, size);
}

void LeftOutReading::Broken() { broken_ = true; }

std::map<std::string, std::size_t> LeftOutReading::Counts(const std::string& path) const {
    // A drawing whose bytes could not all be read cannot be read by the drawing reader either;
    // one whose bytes name no counted type holds nothing to count.
    if (broken_ || !named_) return {};
    if (file_ >= 0) {
        const int fd = fcntl(file_, F_DUPFD_CLOEXEC, 0);
        std::FILE* file = fd >= 0 ? fdopen(fd, "rb") : nullptr;
        if (!file) {
            if (fd >= 0) close(fd);
            return {};
        }
        std::map<std::string, std::size_t> counts;
        if (std::fseek(file, 0, SEEK_SET) == 0) counts = CountLeftOut(file);
        std::fclose(file);
        return counts;
    }
    if (overflowed_) return LeftOutByDefault(path);
    return CountInMemory(bytes_);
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
