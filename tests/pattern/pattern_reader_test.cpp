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

PatternContents Decode(const std::string& bytes) {
    return DecodePattern(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

TEST(PatternReader, ProtectedFileDecodes) {
    const PatternContents c = Decode(kProtected);
    EXPECT_TRUE(c.wellformed) << c.problem;
    EXPECT_EQ("A", c.name);
    ASSERT_EQ(1u, c.points.size());
    EXPECT_EQ(1.5f, c.points[0].x);
    EXPECT_EQ(-2.25f, c.points[0].y);
    EXPECT_EQ(std::vector<std::uint32_t>{0xCA6598D0u}, c.passwordchecks);
}

TEST(PatternReader, EveryTruncationIsReportedNotWellFormed) {
    for (std::size_t length = 0; length < kProtected.size(); ++length) {
        const PatternContents c = Decode(kProtected.substr(0, length));
        EXPECT_FALSE(c.wellformed) << "length " << length;
        EXPECT_FALSE(c.problem.empty()) << "length " << length;
    }
}

TEST(PatternReader, DamagedChunkSequences) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    const std::string head = kProtected.substr(0, 24);
    const Case cases[] = {
        {"unknown magic", "StitchV3        " + kProtected.substr(16)},
        {"bytes after the end chunk", kProtected + "x"},
        {"end chunk with a value", head + FromHex("01 00 00 00 05 00 00 00")},
        {"unknown tag", head + FromHex("09 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00")},
        {"name longer than the file", head + FromHex("04 00 00 00 FF FF FF FF 41")},
        {"point count not a multiple of 4", head + FromHex("07 00 00 00 03 00 00 00")},
        {"huge point count", head + FromHex("07 00 00 00 FC FF FF FF 00 00 00 00")},
        {"password chunk of wrong size", head + FromHex("06 00 00 00 08 00 00 00 01 02 03 04")},
    };
    for (const Case& c : cases) {
        const PatternContents contents = Decode(c.bytes);
        EXPECT_FALSE(contents.wellformed) << c.what;
        EXPECT_FALSE(contents.problem.empty()) << c.what;
    }
}

TEST(PatternReader, UnreadableFileIsAnError) {
    TempDir dir;
    PatternContents contents;
    const Failure missing = ReadPatternFile(dir / "missing.pvp", contents);
    EXPECT_EQ(FailureCode::kCannotOpen, missing.code);
    EXPECT_EQ(ENOENT, missing.syserror);
    EXPECT_EQ(std::strerror(ENOENT), missing.message);
    const Failure directory = ReadPatternFile(dir.path(), contents);
    EXPECT_EQ(FailureCode::kCannotRead, directory.code);
    EXPECT_EQ(EISDIR, directory.syserror);
}

}  // namespace
