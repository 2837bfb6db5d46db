/*
 * Checks PatternManager::ReadFileHeader, which returns 0 only when a file's first 16 bytes are the
 * space-padded StitchV2 or StitchV1 magic, and -1 otherwise. Its trace and status callbacks are
 * called only when 16 bytes were read and they are not the magic. A short, empty, missing or
 * directory path fails without a word.
 */
#include "pattern/pattern_header.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

struct HeaderCase {
    const char* what;
    std::string content;
    int result;
    bool message;  // the wrong-magic trace and status message
};

TEST(PatternHeader, MagicDecides) {
    const HeaderCase cases[] = {
        {"second generation, rest ignored", std::string("StitchV2        ") + "garbage", 0, false},
        {"first generation", "StitchV1        ", 0, false},
        {"NUL padding", std::string("StitchV2") + std::string(8, '\0'), -1, true},
        {"tab padding", "StitchV2\t\t\t\t\t\t\t\t", -1, true},
        {"lower case", "stitchv2        ", -1, true},
        {"a drawing", "  0\nSECTION\n  2\nENTITIES\n", -1, true},
        {"15 bytes", "StitchV2       ", -1, false},
        {"empty file", "", -1, false},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir / "f.pvp";
        WriteFileBytes(path, c.content);
        std::string trace, status;
        // Each case gets a fresh folder and file, so trace and status collect only that case's
        // messages.
        EXPECT_EQ(c.result, PatternManager::ReadFileHeader(
                                path, [&](const std::string& t) { trace += t; },
                                [&](const std::string& m) { status += m; }));
        if (c.message) {
            EXPECT_EQ(
                "PatternManager::ReadFileHeader() This does not appear to be a pattern file\n",
                trace);
            EXPECT_EQ("Unable to read file: '" + path +
                          "', it is a uncompatible version, please re-convert the file.\n",
                      status);
        } else {
            // Files of fewer than 16 bytes never reach the magic comparison, so nothing is
            // reported for them.
            EXPECT_EQ("", trace);
            EXPECT_EQ("", status);
        }
    }
}

TEST(PatternHeader, MissingEmptyAndDirectoryPathsFailSilently) {
    TempDir dir;
    std::string said;
    const auto sink = [&](const std::string& t) { said += t; };
    EXPECT_EQ(-1, PatternManager::ReadFileHeader("", sink, sink));
    EXPECT_EQ(-1, PatternManager::ReadFileHeader(dir / "nothing.pvp", sink, sink));
    // A directory fails as silently as a missing file; the shared sink must stay empty across all
    // three calls.
    EXPECT_EQ(-1, PatternManager::ReadFileHeader(dir.path(), sink, sink));
    EXPECT_EQ("", said);
}

}  // namespace
