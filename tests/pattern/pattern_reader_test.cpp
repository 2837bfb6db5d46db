/*
 * Checks DecodePattern's verdict on bytes in memory and ReadPatternFile's errors for paths it
 * cannot read. kProtected is the 69-byte password-protected one-point pattern. Every proper prefix
 * of it, and each of a set of damaged chunk sequences, must be rejected with the exact problem
 * text, which names the chunk and its offset.
 */
#include "pattern/pattern_reader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "support/temp_dir.h"

namespace {

const std::string kProtected = FromHex(
    "53 74 69 74 63 68 56 32 20 20 20 20 20 20 20 20 00 00 00 00 00 00 00 00 04 00 00 00 "
    "01 00 00 00 41 07 00 00 00 04 00 00 00 00 00 C0 3F 00 00 10 C0 06 00 00 00 04 00 00 00 "
    "D0 98 65 CA 01 00 00 00 00 00 00 00");

// Adapts a std::string to the pointer-and-length form that DecodePattern takes.
PatternContents Decode(const std::string& bytes) {
    return DecodePattern(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

TEST(PatternReader, ProtectedFileDecodes) {
    const PatternContents c = Decode(kProtected);
    EXPECT_TRUE(c.well_formed) << c.problem;
    EXPECT_EQ("A", c.name);
    ASSERT_EQ(1u, c.points.size());
    EXPECT_EQ(1.5f, c.points[0].x);
    EXPECT_EQ(-2.25f, c.points[0].y);
    // The 4-byte check at offset 57 comes back as one 32-bit value read low byte first.
    EXPECT_EQ(std::vector<std::uint32_t>{0xCA6598D0u}, c.password_checks);
}

// What a file cut after length bytes of kProtected lacks, from its layout: magic (0-15),
// header (16-23), name chunk at 24 (8 + 1 bytes), points chunk at 33 (8 + 8), password chunk
// at 49 (8 + 4) and the end chunk at 61 (8).
std::string TruncationProblem(std::size_t length) {
    if (length < 16) return "shorter than the 16-byte magic";
    if (length < 24) return "file ends inside the header";
    const struct {
        std::size_t at, size;
        const char* cut;  // when the chunk's header is whole but its content is not
    } chunks[] = {
        {24, 9, "name chunk at offset 24 runs past the end"},
        {33, 16, "points chunk at offset 33 has an impossible size 4"},
        {49, 12, "password chunk at offset 49 is damaged"},
        {61, 8, ""},
    };
    // Traced for length 45: the name chunk passes, since 45 >= 33; at 33, 45 < 49 but the chunk's
    // 8-byte header is whole (45 >= 41), so the points chunk's cut text is expected. At length 40
    // the header itself is cut, and the answer is no end chunk at offset 33.
    for (const auto& chunk : chunks) {
        if (length >= chunk.at + chunk.size) continue;
        // The end chunk is exactly its 8-byte header, so this branch always answers for it and its
        // empty cut text is never returned.
        if (length < chunk.at + 8) {
            return "no end chunk (file ends at offset " + std::to_string(chunk.at) + ")";
        }
        return chunk.cut;
    }
    // Reached only for the full 69 bytes, which the test's loop never passes.
    return "";
}

TEST(PatternReader, EveryTruncationIsReportedWithWhereItEnds) {
    ASSERT_EQ(69u, kProtected.size());
    // Lengths 0 to 68, each proper prefix; the whole file is checked in the test above.
    for (std::size_t length = 0; length < kProtected.size(); ++length) {
        const PatternContents c = Decode(kProtected.substr(0, length));
        EXPECT_FALSE(c.well_formed) << "length " << length;
        EXPECT_EQ(TruncationProblem(length), c.problem) << "length " << length;
    }
}

TEST(PatternReader, DamagedChunkSequences) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* problem;
    };
    // The magic and the 8-byte header, so each damaged chunk below starts at offset 24.
    const std::string head = kProtected.substr(0, 24);
    const Case cases[] = {
        {"unknown magic", "StitchV3        " + kProtected.substr(16), "unknown magic"},
        {"bytes after the end chunk", kProtected + "x", "1 bytes follow the end chunk"},
        {"end chunk with a value", head + FromHex("01 00 00 00 05 00 00 00"),
         "end chunk at offset 24 holds 5, not 0"},
        {"unknown tag", head + FromHex("09 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00"),
         "unknown chunk tag 9 at offset 24"},
        {"name longer than the file", head + FromHex("04 00 00 00 FF FF FF FF 41"),
         "name chunk at offset 24 runs past the end"},
        {"comments longer than the file", head + FromHex("08 00 00 00 02 00 00 00 41"),
         "comments chunk at offset 24 runs past the end"},
        {"point count not a multiple of 4", head + FromHex("07 00 00 00 03 00 00 00"),
         "points chunk at offset 24 has an impossible size 3"},
        {"huge point count", head + FromHex("07 00 00 00 FC FF FF FF 00 00 00 00"),
         "points chunk at offset 24 has an impossible size 4294967292"},
        {"password chunk of wrong size", head + FromHex("06 00 00 00 08 00 00 00 01 02 03 04"),
         "password chunk at offset 24 is damaged"},
    };
    for (const Case& c : cases) {
        const PatternContents contents = Decode(c.bytes);
        EXPECT_FALSE(contents.well_formed) << c.what;
        EXPECT_EQ(c.problem, contents.problem) << c.what;
    }
}

TEST(PatternReader, UnreadableFileIsAnError) {
    TempDir dir;
    PatternContents contents;
    // Failures carry the errno and its strerror text: a missing file fails to open, while a
    // directory fails on reading with EISDIR.
    const Failure missing = ReadPatternFile(dir / "missing.pvp", contents);
    EXPECT_EQ(FailureCode::kCannotOpen, missing.code);
    EXPECT_EQ(ENOENT, missing.syserror);
    EXPECT_EQ(std::strerror(ENOENT), missing.message);
    const Failure directory = ReadPatternFile(dir.path(), contents);
    EXPECT_EQ(FailureCode::kCannotRead, directory.code);
    EXPECT_EQ(EISDIR, directory.syserror);
}

}  // namespace
