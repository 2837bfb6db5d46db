// Any bytes as a DXF drawing, read from memory through the reader's own line reader and
// post-processed. A drawing that converts is encoded as a pattern file in memory and decoded
// again: the bytes must hold exactly the first path, narrowed to floats, and the comments.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "dxf/dxf_lib.h"
#include "fuzz/fuzz_support.h"
#include "pattern/pattern_reader.h"
#include "pattern/pattern_writer.h"

namespace {

bool FitsFloat(double v) { return std::fabs(v) <= FLT_MAX; }

bool SameFloat(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    DxfLib record;
    record.trace = nullptr;
    if (record.ParseMemory(data, size).failed()) return 0;

    bool fits = true;
    for (const Polyline& polyline : record.plines) {
        FUZZ_CHECK(polyline.ps.size() >= 2);
        for (const Point& p : polyline.ps) {
            FUZZ_CHECK(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        }
    }
    if (record.plines.empty()) return 0;
    for (const Point& p : record.plines[0].ps) fits = fits && FitsFloat(p.x) && FitsFloat(p.y);

    std::string bytes;
    const Failure failure = EncodePattern(record.plines[0].ps, "fuzz", record.comments, bytes);
    if (failure.failed()) {
        // The only refusal a converted drawing can meet.
        FUZZ_CHECK(!fits && failure.code == FailureCode::kDoesNotFit && bytes.empty());
        return 0;
    }
    FUZZ_CHECK(fits);
    const PatternContents contents =
        DecodePattern(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    FUZZ_CHECK(contents.well_formed && contents.generation == 2 && contents.name == "fuzz");
    FUZZ_CHECK(contents.comments == record.comments && contents.password_checks.empty());
    const std::vector<Point>& path0 = record.plines[0].ps;
    FUZZ_CHECK(contents.points.size() == path0.size());
    for (std::size_t i = 0; i < path0.size(); ++i) {
        FUZZ_CHECK(SameFloat(contents.points[i].x, static_cast<float>(path0[i].x)));
        FUZZ_CHECK(SameFloat(contents.points[i].y, static_cast<float>(path0[i].y)));
    }
    return 0;
}
