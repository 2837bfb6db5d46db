// Any bytes decoded as a pattern file, as pvconv-cli info reads them: never a read outside the
// data, nothing decoded that the data cannot hold, and a problem named exactly when the file
// is not well formed.
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "pattern/pattern_reader.h"
#include "pattern/pattern_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const PatternContents contents = DecodePattern(data, size);
    FUZZ_CHECK(contents.well_formed == contents.problem.empty());
    FUZZ_CHECK(contents.generation >= 0 && contents.generation <= 2);
    FUZZ_CHECK(contents.points.size() <= size / 8);
    FUZZ_CHECK(contents.name.size() + contents.comments.size() <= size);
    FUZZ_CHECK(contents.password_checks.size() <= size / 12);
    if (contents.well_formed) {
        static const char kEndChunk[8] = {1, 0, 0, 0, 0, 0, 0, 0};
        FUZZ_CHECK(contents.generation != 0 && size >= kPatternMagicSize + 16);
        FUZZ_CHECK(std::memcmp(data + size - 8, kEndChunk, 8) == 0);
    }
    return 0;
}
