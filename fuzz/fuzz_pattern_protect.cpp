// Any bytes as a pattern file given to the header check and to password protection. The
// input never changes; a protected copy appears exactly when the file has a known magic and
// ends with the end chunk, and is then the input without its last 8 bytes followed by the
// password chunk and the end chunk; a refusal leaves nothing in the output folder.
#include <sys/stat.h>

#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "pattern/file_names.h"
#include "pattern/password.h"
#include "pattern/pattern_reader.h"
#include "pattern/pattern_writer.h"

namespace {

bool SamePoints(const std::vector<PatternPoint>& a, const std::vector<PatternPoint>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string in = ScratchPath("in.pvp");
    static const std::string out_dir = [] {
        const std::string dir = ScratchPath("out");
        FUZZ_CHECK(mkdir(dir.c_str(), 0700) == 0);
        return dir;
    }();
    const std::string out = out_dir + "/copy.pvp";
    const std::string input(reinterpret_cast<const char*>(data), size);
    WriteFileBytes(in, input);

    const bool knownmagic =
        size >= kPatternMagicSize && (std::memcmp(data, kPatternMagicV1, kPatternMagicSize) == 0 ||
                                      std::memcmp(data, kPatternMagicV2, kPatternMagicSize) == 0);
    static const char kEndChunk[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    const bool endsright = size >= 8 && std::memcmp(data + size - 8, kEndChunk, 8) == 0;
    FUZZ_CHECK((PatternManager::ReadFileHeader(in, TraceSink(), MessageSink()) == 0) == knownmagic);

    // Only a well-formed chunk sequence is protected: a cut file can end in bytes that look
    // like an end chunk.
    const PatternContents before = DecodePattern(data, size);
    const int result =
        SetPatternPassword(in, out, "abc", nullptr, TraceSink(), MessageSink()).status();
    FUZZ_CHECK((result == 0) == (knownmagic && endsright && before.well_formed));
    FUZZ_CHECK(ReadFileBytes(in) == input);
    // The file function and the in-memory one agree byte for byte.
    std::string inmemory;
    FUZZ_CHECK(ProtectPatternBytes(input, "abc", inmemory).status() == result);
    std::vector<std::string> left;
    FUZZ_CHECK(ListDirectory(out_dir, left) == 0);
    if (result != 0) {
        FUZZ_CHECK(left.empty());
        return 0;
    }
    FUZZ_CHECK(left.size() == 1 && left[0] == "copy.pvp");
    const std::string copy = ReadFileBytes(out);
    std::remove(out.c_str());
    static const char kTail[20] = {6,    0,      0, 0, 4, 0, 0, 0, '\xD0', '\x98',
                                   0x65, '\xCA', 1, 0, 0, 0, 0, 0, 0,      0};
    FUZZ_CHECK(copy == input.substr(0, size - 8) + std::string(kTail, sizeof kTail));
    FUZZ_CHECK(copy == inmemory);

    // A well-formed input stays well formed, with one more password chunk and nothing else new.
    {
        const PatternContents after =
            DecodePattern(reinterpret_cast<const unsigned char*>(copy.data()), copy.size());
        FUZZ_CHECK(after.well_formed && after.generation == before.generation);
        FUZZ_CHECK(after.name == before.name && after.comments == before.comments);
        FUZZ_CHECK(SamePoints(after.points, before.points));
        std::vector<std::uint32_t> checks = before.password_checks;
        checks.push_back(0xCA6598D0u);
        FUZZ_CHECK(after.password_checks == checks);
    }
    return 0;
}
