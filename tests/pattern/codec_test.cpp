// The in-memory pattern codecs: encoding a path to bytes, decoding bytes, protecting bytes.
// The file functions wrap them, so their bytes must agree exactly.
#include <gtest/gtest.h>

#include <limits>

#include "pattern/password.h"
#include "pattern/pattern_reader.h"
#include "pattern/pattern_writer.h"
#include "pattern_test_util.h"
#include "support/log_names.h"
#include "support/temp_dir.h"

namespace {

// One point (1.5, -2.25) named "A", no comments: 57 bytes.
const std::string kOnePointA = FromHex(
    "53 74 69 74 63 68 56 32 20 20 20 20 20 20 20 20 00 00 00 00 00 00 00 00 04 00 00 00 "
    "01 00 00 00 41 07 00 00 00 04 00 00 00 00 00 C0 3F 00 00 10 C0 01 00 00 00 00 00 00 00");

// Passes the string's characters to DecodePattern as unsigned bytes, with the string's size as the
// length.
PatternContents Decode(const std::string& bytes) {
    return DecodePattern(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// The encoder appends rather than replaces: the "kept" prefix must survive in front of the 57
// encoded bytes, so callers can build a buffer in pieces.
TEST(EncodePattern, GivesTheExactBytesAndAppendsToWhatIsThere) {
    std::string bytes = "kept";
    ASSERT_TRUE(EncodePattern({{1.5, -2.25, 7.0}}, "A", "", bytes).ok());
    EXPECT_EQ("kept" + kOnePointA, bytes);
}

// The file writer and EncodePattern must produce byte-identical output for the same points, name
// and comments. 11000 is a coordinate a float holds exactly, so it decodes back unchanged.
TEST(EncodePattern, FileWriterWritesTheEncodedBytes) {
    TempDir dir;
    const std::vector<Point> points{{0.1, 0.2, 0}, {11000, 11000, 11000}, {-3, 4e5, 0}};
    const DxfLib record = RecordWith(points, "line one\n");
    ASSERT_TRUE(WritePatternFile(record, dir / "r.pvp", "Rose", nullptr, kWriterLogName).ok());
    std::string bytes;
    ASSERT_TRUE(EncodePattern(points, "Rose", "line one\n", bytes).ok());
    EXPECT_EQ(bytes, ReadFileBytes(dir / "r.pvp"));
    const PatternContents contents = Decode(bytes);
    EXPECT_TRUE(contents.well_formed) << contents.problem;
    EXPECT_EQ("Rose", contents.name);
    EXPECT_EQ("line one\n", contents.comments);
    ASSERT_EQ(3u, contents.points.size());
    // Decoded points are compared against a float literal, since the file holds single-precision
    // coordinates.
    EXPECT_EQ(11000.0f, contents.points[1].x);
}

// 1e39 lies beyond the largest finite float, about 3.4e38. -1e300, infinity and NaN are refused
// too, all with the same code and message.
TEST(EncodePattern, RefusesWhatAFloatCannotHoldAndLeavesTheBytes) {
    const double values[] = {1e39, -1e300, std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    for (double v : values) {
        SCOPED_TRACE(v);
        std::string bytes = "kept";
        const Failure failure = EncodePattern({{0, 0, 0}, {v, 1, 0}}, "x", "", bytes);
        EXPECT_EQ(FailureCode::kDoesNotFit, failure.code);
        EXPECT_EQ("A coordinate does not fit a pattern file", failure.message);
        // A refusal must leave the output string exactly as it was, with no partial point bytes
        // appended.
        EXPECT_EQ("kept", bytes);
    }
}

// Protection cuts the trailing 8-byte end chunk, inserts a 12-byte password chunk, then writes the
// same end chunk again. The 57-byte input therefore becomes 69 bytes.
TEST(ProtectPatternBytes, AddsThePasswordChunkBeforeTheEndChunk) {
    std::string copy;
    ASSERT_TRUE(ProtectPatternBytes(kOnePointA, "abc", copy).ok());
    EXPECT_EQ(kOnePointA.substr(0, kOnePointA.size() - 8) +
                  FromHex("06 00 00 00 04 00 00 00 D0 98 65 CA 01 00 00 00 00 00 00 00"),
              copy);
    // Protecting the copy again adds a second chunk; both checks are read back.
    std::string twice;
    // The copy still ends with an end chunk, so it can be protected again. A second chunk is added
    // after the first.
    ASSERT_TRUE(ProtectPatternBytes(copy, "", twice).ok());
    const PatternContents contents = Decode(twice);
    EXPECT_TRUE(contents.well_formed) << contents.problem;
    // Both checks are read back in file order, the one from the first protection first.
    EXPECT_EQ((std::vector<std::uint32_t>{0xCA6598D0u, 0u}), contents.password_checks);
}

// Each of these inputs is refused before anything is written to the output string. Short or
// foreign magic counts as no pattern at all, while a pattern with the right magic but bad chunks
// counts as damaged.
TEST(ProtectPatternBytes, RefusesWhatIsNoWholePatternFile) {
    struct Case {
        const char* what;
        std::string bytes;
        FailureCode code;
        std::string message;
    };
    const Case cases[] = {
        {"empty", "", FailureCode::kNotAPattern, "Does not appear to be a pattern file"},
        {"short magic", "StitchV2", FailureCode::kNotAPattern,
         "Does not appear to be a pattern file"},
        {"foreign magic", "StitchV3" + kOnePointA.substr(8), FailureCode::kNotAPattern,
         "Does not appear to be a pattern file"},
        {"no end chunk", kOnePointA.substr(0, kOnePointA.size() - 1), FailureCode::kDamagedPattern,
         "File does not end with an end chunk"},
        {"cut inside the first point",
         kOnePointA.substr(0, 33) + FromHex("07 00 00 00 00 01 00 00 00 00 00 00 00"),
         FailureCode::kDamagedPattern,
         "The pattern file is damaged (points chunk at offset 33 has an impossible size 256)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string copy = "kept";
        const Failure failure = ProtectPatternBytes(c.bytes, "abc", copy);
        EXPECT_EQ(c.code, failure.code);
        EXPECT_EQ(c.message, failure.message);
        EXPECT_EQ("kept", copy);
    }
}

// A missing file fails at open with ENOENT. A directory opens but fails on read with EISDIR, and
// its message names the path. A readable file that is not a pattern fails on its content, so
// syserror stays 0.
TEST(SetPatternPassword, UnreadableInputCarriesTheSystemsReason) {
    TempDir dir;
    const Failure missing = SetPatternPassword(dir / "gone.pvp", dir / "out.pvp", "abc", nullptr,
                                               nullptr, nullptr, kPasswordLogName);
    EXPECT_EQ(FailureCode::kCannotOpen, missing.code);
    EXPECT_EQ(ENOENT, missing.syserror);
    const Failure directory = SetPatternPassword(dir.path(), dir / "out.pvp", "abc", nullptr,
                                                 nullptr, nullptr, kPasswordLogName);
    EXPECT_EQ(FailureCode::kCannotRead, directory.code);
    EXPECT_EQ(EISDIR, directory.syserror);
    EXPECT_EQ("VOVApp::SetPatternPassword() Does not appear to be a pattern file: " + dir.path(),
              directory.message);
    // A readable file that is no pattern has no system error: it is the content.
    WriteFileBytes(dir / "notes.txt", "just some notes, long enough");
    const Failure notes = SetPatternPassword(dir / "notes.txt", dir / "out.pvp", "abc", nullptr,
                                             nullptr, nullptr, kPasswordLogName);
    EXPECT_EQ(FailureCode::kNotAPattern, notes.code);
    EXPECT_EQ(0, notes.syserror);
    // After all three refusals, no output file may have been created.
    EXPECT_FALSE(FileExists(dir / "out.pvp"));
}

}  // namespace
