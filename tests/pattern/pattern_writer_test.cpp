/*
 * Checks WritePatternFile in two forms: one taking a conversion record, of which only plines[0]
 * and the comments are written, and one taking points and comments. Results are checked against
 * exact bytes, log lines and the folder's contents afterwards. EncodePattern gives the reference
 * bytes, and ReadPatternFile reads results back. A failed write must leave any older file at the
 * path whole and no temporary file behind. A coordinate outside float range must be refused before
 * the file is touched, whatever else would have gone wrong. WithFileSizeLimit makes writes fail as
 * they would on a full disk.
 */
#include "pattern/pattern_writer.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <limits>

#include "pattern/atomic_file.h"
#include "pattern/pattern_reader.h"
#include "pattern_test_util.h"
#include "support/log_names.h"
#include "support/temp_dir.h"

namespace {

const char kOnePointA[] =
    "53 74 69 74 63 68 56 32 20 20 20 20 20 20 20 20 00 00 00 00 00 00 00 00 04 00 00 00 "
    "01 00 00 00 41 07 00 00 00 04 00 00 00 00 00 C0 3F 00 00 10 C0 01 00 00 00 00 00 00 00";

// Counts a folder's entries, leaving out . and .. and any name beginning with two dots, so any
// extra file the writer leaves behind raises the count.
int CountEntries(const std::string& dir) {
    int count = 0;
    DIR* listing = opendir(dir.c_str());
    while (const dirent* entry = readdir(listing)) {
        if (entry->d_name[0] != '.' || (entry->d_name[1] != '\0' && entry->d_name[1] != '.'))
            ++count;
    }
    closedir(listing);
    return count;
}

TEST(PatternWriter, OnePointNamedAIsTheExact57Bytes) {
    TempDir dir;
    LogCapture log;
    const DxfLib record = RecordWith({{1.5, -2.25, 0.0}});
    ASSERT_TRUE(WritePatternFile(record, dir / "A.pvp", "A", log.stream(), kWriterLogName).ok());
    const std::string bytes = ReadFileBytes(dir / "A.pvp");
    EXPECT_EQ(57u, bytes.size());
    EXPECT_EQ(FromHex(kOnePointA), bytes);
    // The log gives the number of points written, then the length of the comments.
    EXPECT_EQ("VOVApp::WriteFile() Wrote out 1 points\ncomments.size(): 0\n", log.text());
    EXPECT_EQ(1, CountEntries(dir.path())) << "no temporary file may stay behind";
}

TEST(PatternWriter, LayoutOfPointsNameAndComments) {
    struct Case {
        const char* what;
        std::vector<Point> points;
        std::string name;
        std::string comments;
        std::string expectedtail;  // hex after the 24-byte header
        const char* expectedlog;
    };
    // Each expected tail runs from offset 24 through the end chunk; when there are comments, the
    // comments chunk comes just before the end chunk.
    const Case cases[] = {
        {"three points: length field 12, z dropped",
         {{0, 0, 0}, {1, 0, 7.0}, {1, 1, 0}},
         "ab",
         "",
         "04 00 00 00 02 00 00 00 61 62 07 00 00 00 0C 00 00 00 "
         "00 00 00 00 00 00 00 00 00 00 80 3F 00 00 00 00 00 00 80 3F 00 00 80 3F "
         "01 00 00 00 00 00 00 00",
         "VOVApp::WriteFile() Wrote out 3 points\ncomments.size(): 0\n"},
        {"empty name still has its chunk",
         {{1.5, -2.25, 0}},
         "",
         "",
         "04 00 00 00 00 00 00 00 07 00 00 00 04 00 00 00 00 00 C0 3F 00 00 10 C0 "
         "01 00 00 00 00 00 00 00",
         "VOVApp::WriteFile() Wrote out 1 points\ncomments.size(): 0\n"},
        {"comments chunk before the end chunk",
         {{1.5, -2.25, 0}},
         "A",
         "hi\n",
         "04 00 00 00 01 00 00 00 41 07 00 00 00 04 00 00 00 00 00 C0 3F 00 00 10 C0 "
         "08 00 00 00 03 00 00 00 68 69 0A 01 00 00 00 00 00 00 00",
         "VOVApp::WriteFile() Wrote out 1 points\ncomments.size(): 3\n"},
        {"markers are stored like points",
         {{0, 0, 0}, {11000, 11000, 11000}, {12000, 12000, 12000}},
         "m",
         "",
         "04 00 00 00 01 00 00 00 6D 07 00 00 00 0C 00 00 00 00 00 00 00 00 00 00 00 "
         "00 E0 2B 46 00 E0 2B 46 00 80 3B 46 00 80 3B 46 01 00 00 00 00 00 00 00",
         "VOVApp::WriteFile() Wrote out 3 points\ncomments.size(): 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        LogCapture log;
        DxfLib record = RecordWith(c.points, c.comments);
        record.plines.push_back(Polyline{{{5, 5, 0}, {6, 6, 0}}});  // never written
        ASSERT_TRUE(
            WritePatternFile(record, dir / "p.pvp", c.name, log.stream(), kWriterLogName).ok());
        const std::string bytes = ReadFileBytes(dir / "p.pvp");
        // Every file starts with the 16-byte space-padded magic and 8 zero bytes, so only the tail
        // differs between cases.
        EXPECT_EQ(std::string("StitchV2        ") + std::string(8, '\0') + FromHex(c.expectedtail),
                  bytes);
        EXPECT_EQ(c.expectedlog, log.text());
    }
}

TEST(PatternWriter, UnmetPreconditionsWriteAndLogNothing) {
    TempDir dir;
    LogCapture log;
    DxfLib noline;
    noline.trace = nullptr;
    DxfLib emptyline = RecordWith({});
    // A record with no polyline and one with an empty polyline are both refused with
    // kNothingToWrite before anything is logged or any file is created.
    EXPECT_EQ(FailureCode::kNothingToWrite,
              WritePatternFile(noline, dir / "a.pvp", "a", log.stream(), kWriterLogName).code);
    EXPECT_EQ(FailureCode::kNothingToWrite,
              WritePatternFile(emptyline, dir / "b.pvp", "b", log.stream(), kWriterLogName).code);
    EXPECT_EQ("", log.text());
    EXPECT_EQ(0, CountEntries(dir.path()));
}

TEST(PatternWriter, ExistingFileIsReplacedWhole) {
    TempDir dir;
    WriteFileBytes(dir / "A.pvp", std::string(500, 'x'));
    // A null log stream is accepted, and the 500-byte file is replaced by exactly the 57 expected
    // bytes.
    ASSERT_TRUE(
        WritePatternFile(RecordWith({{1.5, -2.25, 0}}), dir / "A.pvp", "A", nullptr, kWriterLogName)
            .ok());
    EXPECT_EQ(FromHex(kOnePointA), ReadFileBytes(dir / "A.pvp"));
}

TEST(PatternWriter, MissingDirectoryFailsWithTheOpenMessage) {
    TempDir dir;
    LogCapture log;
    const std::string path = dir / "missing/A.pvp";
    const Failure failure =
        WritePatternFile(RecordWith({{0, 0, 0}}), path, "A", log.stream(), kWriterLogName);
    EXPECT_EQ(FailureCode::kCannotCreate, failure.code);
    EXPECT_EQ(ENOENT, failure.syserror);  // the reason, for whoever tells the user
    // The log line quotes the full path that could not be created.
    EXPECT_EQ("VOVApp::WriteFile() Unable to open file for writing: '" + path + "'\n", log.text());
}

// Whether a folder takes a new file, asked before anything is written there; the probe leaves
// nothing behind.
TEST(PatternWriter, TheFolderCheckGivesTheSystemsReason) {
    TempDir dir;
    WriteFileBytes(dir / "file", "not a folder");
    // FolderWriteError returns 0 for a writable folder and the errno otherwise: ENOENT for a
    // missing path, ENOTDIR for a regular file.
    EXPECT_EQ(0, FolderWriteError(dir.path()));
    EXPECT_EQ(ENOENT, FolderWriteError(dir / "missing"));
    EXPECT_EQ(ENOTDIR, FolderWriteError(dir / "file"));
    // Only the file made above remains, so the probes left nothing.
    EXPECT_EQ(1, CountEntries(dir.path()));
}

TEST(PatternWriter, FullDiskLeavesTheOldFileAndNoPartialOne) {
    TempDir dir;
    const std::string old = std::string(100, 'o');
    WriteFileBytes(dir / "big.pvp", old);
    // 5000 points make a file far larger than the 4096-byte limit, so the write must fail partway.
    std::vector<Point> points(5000, Point{1, 2, 0});
    for (std::size_t i = 0; i < points.size(); ++i) points[i].x = static_cast<double>(i);
    const DxfLib record = RecordWith(points);
    const std::string logpath = dir / "log.txt";
    const int result = WithFileSizeLimit(4096, [&] {
        std::FILE* log = std::fopen(logpath.c_str(), "w");
        const Failure failure =
            WritePatternFile(record, dir / "big.pvp", "big", log, kWriterLogName);
        std::fclose(log);
        // A failure counts only with the system's reason for it.
        return failure.syserror == EFBIG ? failure.status() : 0;
    });
    // The body maps every failure without EFBIG to 0, so only a failure that carries EFBIG yields
    // -1 here.
    EXPECT_EQ(-1, result);
    EXPECT_EQ(old, ReadFileBytes(dir / "big.pvp"));
    EXPECT_EQ(2, CountEntries(dir.path())) << "only big.pvp and the log";
    // The log must say that nothing was written and name the file that was kept.
    EXPECT_NE(std::string::npos,
              ReadFileBytes(logpath).find("nothing written: '" + (dir / "big.pvp") + "'"));
}

TEST(PatternWriter, CoordinatesThatDoNotFitAFloatAreRefused) {
    // Values beyond float range in either sign, plus infinity and NaN, which a float can hold but
    // the writer must still refuse.
    const double values[] = {1e39, -1e300, std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    for (double v : values) {
        SCOPED_TRACE(v);
        TempDir dir;
        LogCapture log;
        const Failure failure = WritePatternFile(RecordWith({{0, 0, 0}, {1, v, 0}}), dir / "x.pvp",
                                                 "x", log.stream(), kWriterLogName);
        EXPECT_EQ(FailureCode::kDoesNotFit, failure.code);
        EXPECT_FALSE(FileExists(dir / "x.pvp"));
        EXPECT_NE(std::string::npos, log.text().find(dir / "x.pvp"));
        // The failure's message is the line the log shows.
        EXPECT_EQ(failure.message + "\n", log.text());
    }
}

TEST(PatternWriter, EveryCoordinateUpToTheLargestFloatFitsAndNothingBeyond) {
    const double largest = FLT_MAX;
    // The next double above FLT_MAX, the smallest magnitude that must be refused.
    const double beyond = std::nextafter(largest, std::numeric_limits<double>::infinity());
    struct Case {
        double value;
        bool fits;
    };
    const Case cases[] = {{largest, true},
                          {-largest, true},
                          {beyond, false},
                          {-beyond, false},
                          {-std::numeric_limits<double>::infinity(), false}};
    for (const Case& c : cases) {
        // In x or y, at the first, a middle or the last of several points.
        for (int at = 0; at < 6; ++at) {
            SCOPED_TRACE(testing::Message() << c.value << " at " << at);
            // Even values of at put the value in x and odd values in y, of point at / 2; at 3, for
            // one, sets points[1].y.
            std::vector<Point> points(3, Point{1, 2, 0});
            (at % 2 == 0 ? points[at / 2].x : points[at / 2].y) = c.value;
            TempDir dir;
            const Failure failure =
                WritePatternFile(RecordWith(points), dir / "x.pvp", "x", nullptr, kWriterLogName);
            EXPECT_EQ(c.fits, failure.ok());
            EXPECT_EQ(c.fits, FileExists(dir / "x.pvp"));
            std::string bytes;
            // EncodePattern must accept and refuse the same coordinates as WritePatternFile.
            EXPECT_EQ(c.fits, EncodePattern(points, "x", "", bytes).ok());
        }
    }
}

// A pattern far longer than the writer's buffer: the bytes come out as EncodePattern gives
// them, across every place where one batch of coordinates ends and the next begins.
TEST(PatternWriter, LongPatternIsWrittenAsEncoded) {
    std::vector<Point> points(100001);
    // x differs for every point, so a batch written twice, skipped or out of order would change
    // the bytes.
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = {0.5 * static_cast<double>(i), -static_cast<double>(i % 977), 0};
    TempDir dir;
    LogCapture log;
    ASSERT_TRUE(
        WritePatternFile(points, "one\n", dir / "long.pvp", "long", log.stream(), kWriterLogName)
            .ok());
    std::string bytes;
    ASSERT_TRUE(EncodePattern(points, "long", "one\n", bytes).ok());
    EXPECT_EQ(bytes, ReadFileBytes(dir / "long.pvp"));
    EXPECT_NE(std::string::npos, log.text().find("Wrote out 100001 points\n"));
    // One entry only: no temporary file remains after a long write.
    EXPECT_EQ(1, CountEntries(dir.path()));
}

// A coordinate that does not fit, anywhere in a long pattern, is the failure reported, as
// when every coordinate was checked before anything was written: whatever the file would
// have met, nothing is left of it, the old pattern stays, and the log has that line only.
TEST(PatternWriter, ACoordinateThatDoesNotFitComesBeforeAnyFaultOfTheFile) {
    enum class Folder { kTakesIt, kMissing, kFull };
    for (const Folder folder : {Folder::kTakesIt, Folder::kMissing, Folder::kFull}) {
        for (const std::size_t at : {std::size_t{0}, std::size_t{40000}, std::size_t{99999}}) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(folder) << " at " << at);
            std::vector<Point> points(100000, Point{1, 2, 0});
            // 1e39 is beyond float range; it is placed at the first, a middle or the last point.
            points[at].y = 1e39;
            TempDir dir;
            WriteFileBytes(dir / "old.pvp", "old");
            // kFull writes over old.pvp under a 4096-byte limit, kMissing aims into an absent
            // folder, and kTakesIt writes a new file beside old.pvp.
            const std::string path = folder == Folder::kMissing ? dir / "missing/x.pvp"
                                     : folder == Folder::kFull  ? dir / "old.pvp"
                                                                : dir / "x.pvp";
            const std::string logpath = dir / "log.txt";
            const int refused =
                WithFileSizeLimit(folder == Folder::kFull ? 4096 : RLIM_INFINITY, [&] {
                    std::FILE* log = std::fopen(logpath.c_str(), "w");
                    const Failure failure =
                        WritePatternFile(points, "", path, "x", log, kWriterLogName);
                    std::fclose(log);
                    // The child succeeds only if the failure is kDoesNotFit and the log holds
                    // exactly its message line, so no open or write failure was logged before it.
                    return failure.code == FailureCode::kDoesNotFit &&
                                   ReadFileBytes(logpath) == failure.message + "\n"
                               ? 0
                               : 1;
                });
            EXPECT_EQ(0, refused);
            EXPECT_EQ("old", ReadFileBytes(dir / "old.pvp"));
            // No temporary file is left, and in the missing-folder case no folder is created.
            EXPECT_EQ(2, CountEntries(dir.path())) << "only old.pvp and the log";
        }
    }
}

TEST(PatternWriter, WrittenFileReadsBack) {
    TempDir dir;
    const DxfLib record = RecordWith({{0.1, 0.2, 0}, {-3, 4e5, 0}}, "line one\nline two\n");
    ASSERT_TRUE(WritePatternFile(record, dir / "r.pvp", "Rose", nullptr, kWriterLogName).ok());
    PatternContents contents;
    ASSERT_TRUE(ReadPatternFile(dir / "r.pvp", contents).ok());
    EXPECT_TRUE(contents.well_formed) << contents.problem;
    // Files written here carry the second-generation magic.
    EXPECT_EQ(2, contents.generation);
    EXPECT_EQ("Rose", contents.name);
    ASSERT_EQ(2u, contents.points.size());
    // Coordinates are compared as floats, since the file stores them in float precision and 0.1
    // reads back as 0.1f.
    EXPECT_EQ(0.1f, contents.points[0].x);
    EXPECT_EQ(4e5f, contents.points[1].y);
    EXPECT_EQ("line one\nline two\n", contents.comments);
}

}  // namespace
