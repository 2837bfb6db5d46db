/*
 * Checks SetPatternPassword, which copies a pattern file to a new path with a password chunk
 * added, and PasswordCheckValue, which gives that chunk's check. Before each test the fixture
 * writes the 57-byte one-point pattern as the input, and Protect runs the copy against a captured
 * log. The tests pin the exact output bytes and require the input's bytes and modification time to
 * stay unchanged. They also require the log to mask the password, and every refusal to leave no
 * output and to report the same line it logs.
 */
#include "pattern/password.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pattern_test_util.h"
#include "support/log_names.h"
#include "support/temp_dir.h"

namespace {

const std::string kOnePointA = FromHex(
    "53 74 69 74 63 68 56 32 20 20 20 20 20 20 20 20 00 00 00 00 00 00 00 00 04 00 00 00 "
    "01 00 00 00 41 07 00 00 00 04 00 00 00 00 00 C0 3F 00 00 10 C0 01 00 00 00 00 00 00 00");

// Builds the 20 bytes that take the place of the input's last 8 from offset 49: an 8-byte chunk
// lead, the 4-byte check given in hex, then 8 more bytes; 57 - 8 + 20 gives the 69-byte copy.
std::string PasswordTail(const char* checkhex) {
    return FromHex(std::string("06 00 00 00 04 00 00 00 ") + checkhex + " 01 00 00 00 00 00 00 00");
}

TEST(PasswordCheckValue, KnownValues) {
    // The check for "abc", 0xCA6598D0, appears in the files low byte first, as D0 98 65 CA.
    EXPECT_EQ(0xCA6598D0u, PasswordCheckValue("abc"));
    EXPECT_EQ(0u, PasswordCheckValue(""));
    // Not the standard CRC-32 ("abc" would be 0x352441C2 there).
    EXPECT_NE(0x352441C2u, PasswordCheckValue("abc"));
}

class PasswordFiles : public ::testing::Test {
protected:
    void SetUp() override {
        in = dir / "A.pvp";
        out = dir / "out.pvp";
        WriteFileBytes(in, kOnePointA);
    }
    // Returns the Failure's status, which the tests expect to be 0 when the copy succeeds.
    int Protect(const std::string& from, const std::string& to, const std::string& password) {
        return SetPatternPassword(from, to, password, log.stream(), nullptr, nullptr,
                                  kPasswordLogName)
            .status();
    }
    TempDir dir;
    LogCapture log;
    std::string in, out;
};

TEST_F(PasswordFiles, The57ByteFileBecomesThe69ByteCopy) {
    struct stat before;
    ASSERT_EQ(0, stat(in.c_str(), &before));
    ASSERT_EQ(0, Protect(in, out, "abc"));
    const std::string copy = ReadFileBytes(out);
    ASSERT_EQ(69u, copy.size());
    // The copy keeps the input's first 49 bytes and puts the password chunk and a fresh end chunk
    // where the input's end chunk was.
    EXPECT_EQ(kOnePointA.substr(0, 49) + PasswordTail("D0 98 65 CA"), copy);
    struct stat after;
    ASSERT_EQ(0, stat(in.c_str(), &after));
    EXPECT_EQ(kOnePointA, ReadFileBytes(in));
    // Seconds and nanoseconds are both compared, so even a rewrite of the input with identical
    // bytes would show.
    EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
    const std::string text = log.text();
    EXPECT_EQ("VOVApp::SetPatternPassword(infilename: '" + in + "', outfilename: '" + out +
                  "', password: '********')\nVOVApp::SetPatternPassword() Wrote password\n",
              text);
    // The first log line names both paths but prints the password as asterisks; nothing else in
    // the log may contain it.
    EXPECT_EQ(std::string::npos, text.find("abc"));
}

// A second protection keeps the first password chunk as it was at offset 49 and adds another after
// it, so the result is 49 + 12 + 20 = 81 bytes.
TEST_F(PasswordFiles, ProtectingTwiceKeepsTheFirstChunk) {
    ASSERT_EQ(0, Protect(in, out, "abc"));
    const std::string twice = dir / "twice.pvp";
    ASSERT_EQ(0, Protect(out, twice, ""));
    EXPECT_EQ(kOnePointA.substr(0, 49) + FromHex("06 00 00 00 04 00 00 00 D0 98 65 CA") +
                  PasswordTail("00 00 00 00"),
              ReadFileBytes(twice));
}

TEST_F(PasswordFiles, FirstGenerationFilesAreCopiedTheSameWay) {
    std::string v1 = kOnePointA;
    // Byte 7 is the generation digit of the 16-byte magic, so this turns the second-generation
    // file into a first-generation one with the same chunks.
    v1[7] = '1';
    WriteFileBytes(in, v1);
    ASSERT_EQ(0, Protect(in, out, "abc"));
    EXPECT_EQ(v1.substr(0, 49) + PasswordTail("D0 98 65 CA"), ReadFileBytes(out));
}

TEST_F(PasswordFiles, ReadOnlyInputIsProtected) {
    // With the input read-only the copy must still succeed, so the input is opened only for
    // reading.
    ASSERT_EQ(0, chmod(in.c_str(), 0444));
    EXPECT_EQ(0, Protect(in, out, "abc"));
    EXPECT_EQ(kOnePointA, ReadFileBytes(in));
}

TEST_F(PasswordFiles, ExistingOutputIsOverwritten) {
    WriteFileBytes(out, std::string(1000, 'z'));
    ASSERT_EQ(0, Protect(in, out, "abc"));
    // 69 bytes rather than 1000 shows that the old output is replaced whole, not written over in
    // place.
    EXPECT_EQ(69u, ReadFileBytes(out).size());
}

TEST_F(PasswordFiles, RefusalsWriteNothingAndSayWhy) {
    ASSERT_EQ(0, symlink(in.c_str(), (dir / "link.pvp").c_str()));
    ASSERT_EQ(0, link(in.c_str(), (dir / "hard.pvp").c_str()));
    // Ends with an 8-byte chunk that the code does not take for an end chunk, in the place where
    // the end chunk was.
    WriteFileBytes(dir / "noend.pvp",
                   kOnePointA.substr(0, 49) + FromHex("02 00 00 00 00 00 00 00"));
    WriteFileBytes(dir / "notes.txt", "just some notes, long enough");
    // A 64-point pattern cut inside its first point: its last 8 bytes happen to read 1, 0.
    WriteFileBytes(dir / "cut.pvp",
                   kOnePointA.substr(0, 33) + FromHex("07 00 00 00 00 01 00 00 00 00 00 00 00"));
    struct Case {
        std::string from, to, expectedlog;
    };
    const Case cases[] = {
        {"", out, "VOVApp::SetPatternPassword() Filename is empty, cannot process\n"},
        {in, "", "VOVApp::SetPatternPassword() Filename is empty, cannot process\n"},
        {dir / "notes.txt", out,
         "VOVApp::SetPatternPassword() Does not appear to be a pattern file: " +
             (dir / "notes.txt") + "\n"},
        {dir / "gone.pvp", out,
         "VOVApp::SetPatternPassword() Does not appear to be a pattern file: " +
             (dir / "gone.pvp") + "\n"},
        {in, in,
         "VOVApp::SetPatternPassword() Output file is the input file, refusing to overwrite it: " +
             in + "\n"},
        {in, dir / "link.pvp",
         "VOVApp::SetPatternPassword() Output file is the input file, refusing to overwrite it: " +
             (dir / "link.pvp") + "\n"},
        {in, dir / "hard.pvp",
         "VOVApp::SetPatternPassword() Output file is the input file, refusing to overwrite it: " +
             (dir / "hard.pvp") + "\n"},
        {dir / "noend.pvp", out,
         "VOVApp::SetPatternPassword() File does not end with an end chunk: " +
             (dir / "noend.pvp") + "\n"},
        {dir / "cut.pvp", out,
         "VOVApp::SetPatternPassword() The pattern file is damaged (points chunk at offset 33 has "
         "an impossible size 256): " +
             (dir / "cut.pvp") + "\n"},
        {in, dir / "missing/out.pvp",
         "VOVApp::SetPatternPassword() Unable to open output file: " + (dir / "missing/out.pvp") +
             "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from + " -> " + c.to);
        LogCapture caselog;
        const Failure failure = SetPatternPassword(c.from, c.to, "abc", caselog.stream(), nullptr,
                                                   nullptr, kPasswordLogName);
        EXPECT_TRUE(failure.failed());
        const std::string text = caselog.text();
        // Every failing call still logs its argument line first; only what follows that line is
        // compared.
        const std::size_t firstline = text.find('\n');
        ASSERT_NE(std::string::npos, firstline);
        EXPECT_EQ(c.expectedlog, text.substr(firstline + 1));
        // The failure carries the very line the log shows.
        EXPECT_EQ(c.expectedlog, failure.message + "\n");
        // The usual output path must stay absent in every case, including those that aim
        // elsewhere.
        EXPECT_FALSE(FileExists(out));
    }
    // Even the cases that name the input, or a link to it, as the output leave its bytes as they
    // were.
    EXPECT_EQ(kOnePointA, ReadFileBytes(in));
}

TEST_F(PasswordFiles, FullDiskLeavesNoOutput) {
    std::string big = kOnePointA.substr(0, 49);
    big += std::string(20000, '\0');
    big += FromHex("01 00 00 00 00 00 00 00");
    WriteFileBytes(in, big);
    // The 20057-byte input cannot be copied under an 8192-byte limit; -1 means the child's Protect
    // returned non-zero, and no partial output may remain.
    EXPECT_EQ(-1, WithFileSizeLimit(8192, [&] { return Protect(in, out, "abc"); }));
    EXPECT_FALSE(FileExists(out));
    EXPECT_EQ(big, ReadFileBytes(in));
}

}  // namespace
