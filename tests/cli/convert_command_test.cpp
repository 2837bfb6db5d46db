// pvconv-cli convert, run as a separate process on small drawings.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/cli_runner.h"
#include "support/temp_dir.h"

namespace {

// One fixture and the fields its single JSON line must carry. written also decides the exit
// status, 0 when the pattern file appears and 1 otherwise, and a null reason means the line must
// have neither reason nor line.
struct ConvertCase {
    const char* fixture;
    const char* outcome;
    int result;
    int paths;
    int points;
    bool written;
    const char* reason;  // failed files: the reader's message
    long line;           // failed files: the line where reading stopped
};

// One drawing per outcome the command reports: success, issues, nopattern, and two kinds of
// failed, the only ones with result -1 and a reader's message.
const ConvertCase kConvertCases[] = {
    {"square.dxf", "success", 0, 1, 5, true, nullptr, 0},
    {"two_squares_apart.dxf", "issues", 0, 2, 5, true, nullptr, 0},
    {"polyline_single_vertex.dxf", "nopattern", 0, 0, 0, false, nullptr, 0},
    {"no_entities_section.dxf", "failed", -1, 0, 0, false,
     "DxfLib::Parse() Unable to find the ENTITIES line, not a Dxf file", 12},
    // After a LINE: the handler's own message, not the parser's generic "Processing
    // error" after it, and no paths although the LINE was read.
    {"arc_without_end_angle.dxf", "failed", -1, 0, 0, false,
     "Dxf::OnArc() Unable to find all parts of the ARC needed to decode", 33},
};

class ConvertCommand : public testing::TestWithParam<ConvertCase> {};

TEST_P(ConvertCommand, ReportsOneJsonLineAndWritesThePatternOnlyWhenUsable) {
    const ConvertCase& c = GetParam();
    const TempDir dir;
    const std::string drawing = CliDataPath(c.fixture);
    const CliRun run = RunCliBinary({"convert", "--json", "-o", dir.path(), drawing});

    // The exit status follows only whether a file was written: nopattern gives 1 though the
    // drawing was read.
    EXPECT_EQ(c.written ? 0 : 1, run.status) << run.err;
    const std::vector<std::string> lines = run.OutLines();
    ASSERT_EQ(1u, lines.size()) << run.out;
    const nlohmann::json line = ParseJsonLine(lines[0]);
    EXPECT_EQ(drawing, line.value("file", ""));
    // The defaults (99, -1, empty) are values no case expects, so a missing key fails the
    // comparison.
    EXPECT_EQ(c.result, line.value("result", 99));
    EXPECT_EQ(c.outcome, line.value("outcome", ""));
    EXPECT_EQ(c.paths, line.value("paths", -1));
    EXPECT_EQ(c.points, line.value("points", -1));

    // The pattern file is the fixture name less its last four characters, ".dxf", plus ".pvp":
    // square.dxf gives square.pvp.
    std::string name = c.fixture;
    name.resize(name.size() - 4);
    const std::string pattern = dir / (name + ".pvp");
    if (c.written) {
        EXPECT_EQ(pattern, line.value("output", ""));
        EXPECT_TRUE(FileExists(pattern));
    } else {
        // at throws if the key is absent, so the output key must be present and null, not just
        // missing.
        EXPECT_TRUE(line.at("output").is_null()) << lines[0];
        EXPECT_FALSE(FileExists(pattern));
    }
    if (c.reason) {
        EXPECT_EQ(c.reason, line.value("reason", ""));
        // -1L makes value return a long, the type the line number is compared as.
        EXPECT_EQ(c.line, line.value("line", -1L));
    } else {
        EXPECT_FALSE(line.contains("reason")) << lines[0];
        EXPECT_FALSE(line.contains("line")) << lines[0];
    }
    // No trace without --trace: the reader's messages stay out of both streams.
    EXPECT_EQ("", run.err);
}

// Test names may hold only letters, digits and underscores, so every other byte of the fixture
// name becomes '_': square.dxf runs under the name square_dxf.
INSTANTIATE_TEST_SUITE_P(Fixtures, ConvertCommand, testing::ValuesIn(kConvertCases),
                         [](const testing::TestParamInfo<ConvertCase>& param) {
                             std::string name = param.param.fixture;
                             for (char& ch : name) {
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return name;
                         });

// Byte for byte against the golden file, without --json; the locale test compares with the same
// golden file.
TEST(ConvertCommandOutput, GoodDrawingGivesTheGoldenPatternFile) {
    const TempDir dir;
    const CliRun run = RunCliBinary({"convert", "-o", dir.path(), CliDataPath("square.dxf")});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_EQ(ReadFileBytes(CliDataPath("square.pvp")), ReadFileBytes(dir / "square.pvp"));
}

// All five fixtures in one run: one human line each, in input order, with the hint for the drawing
// that had a second path. The status is 1 because three of them give no pattern file.
TEST(ConvertCommandOutput, HumanLinesSayWhatHappenedToEachFile) {
    const TempDir dir;
    std::vector<std::string> args{"convert", "-o", dir.path()};
    for (const ConvertCase& c : kConvertCases) args.push_back(CliDataPath(c.fixture));
    const CliRun run = RunCliBinary(args);
    EXPECT_EQ(1, run.status);
    EXPECT_EQ(
        CliDataPath("square.dxf") + ": Successful Conversion, 5 points, saved as '" +
            (dir / "square.pvp") + "'\n" + CliDataPath("two_squares_apart.dxf") +
            ": converted with possible issues, 2 paths, the longest has 5 points, saved as '" +
            (dir / "two_squares_apart.pvp") + "'\n" +
            "  hint: --whole would also stitch 1 more path\n" +
            CliDataPath("polyline_single_vertex.dxf") +
            ": No pattern found inside DXF, unsupported\n" +
            CliDataPath("no_entities_section.dxf") +
            ": failed at line 12: DxfLib::Parse() Unable to find the ENTITIES line, not a Dxf "
            "file\n" +
            CliDataPath("arc_without_end_angle.dxf") +
            ": failed at line 33: Dxf::OnArc() Unable to find all parts of the ARC needed to "
            "decode\n",
        run.out);
}

// The third argument is taken as the run's working directory, as the reported './square.pvp'
// shows: with no -o the pattern goes there under a relative name.
TEST(ConvertCommandOutput, WithoutOutputDirectoryWritesIntoTheWorkingDirectory) {
    const TempDir dir;
    const CliRun run =
        RunCliBinary({"convert", "--json", CliDataPath("square.dxf")}, "", dir.path());
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_EQ("./square.pvp", ParseJsonLine(run.out).value("output", ""));
    EXPECT_EQ(ReadFileBytes(CliDataPath("square.pvp")), ReadFileBytes(dir / "square.pvp"));
}

// The pattern name is the file name less its last four characters, normalised like the
// name field of the confirmation page: trimmed, cut to 30 bytes, trimmed again.
TEST(ConvertCommandOutput, PatternNameIsTheNormalisedFileName) {
    struct NameCase {
        const char* file;
        const char* pattern;
    };
    // Worked cuts: "  Flower  .dxf" less ".dxf" is "  Flower  ", trimmed to "Flower"; the
    // 40-character name is cut to its first 30 bytes; in the last, the 30th byte is the blank
    // after "012", so the second trim leaves 29 bytes.
    const NameCase cases[] = {
        {"Flower.DXF", "Flower"},
        {"a.b.dxf", "a.b"},
        {"  Flower  .dxf", "Flower"},
        {"abcdefghijklmnopqrstuvwxyz0123456789ABCD.dxf", "abcdefghijklmnopqrstuvwxyz0123"},
        {"abcdefghijklmnopqrstuvwxyz012 456789.dxf", "abcdefghijklmnopqrstuvwxyz012"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.file);
        // Each case writes the drawing under its odd name in its own fresh directories, so the
        // only .pvp in out is the one this run made.
        const TempDir in, out;
        WriteFileBytes(in / c.file, ReadFileBytes(CliDataPath("square.dxf")));
        const CliRun run = RunCliBinary({"convert", "--json", "-o", out.path(), in / c.file});
        ASSERT_EQ(0, run.status) << run.err;
        const std::string pattern = out / (std::string(c.pattern) + ".pvp");
        EXPECT_EQ(pattern, ParseJsonLine(run.out).value("output", ""));
        // The name chunk (offset 24: tag 4, length, bytes) holds the same name.
        const std::string bytes = ReadFileBytes(pattern);
        ASSERT_GT(bytes.size(), 32u);
        // Only the byte at 28 is read as the length, which holds for names of up to 30 bytes like
        // these; the name's bytes follow from 32.
        EXPECT_EQ(c.pattern, bytes.substr(32, static_cast<unsigned char>(bytes[28])));
    }
}

// File names are bytes: a name in Latin-1 is not UTF-8, and JSON output must cope with it.
TEST(ConvertCommandOutput, NameThatIsNotUtf8StillGetsItsJsonLine) {
    // 0xE9 is é in Latin-1 and on its own invalid UTF-8: the JSON line shows it as U+FFFD, while
    // the file on disk keeps the raw byte.
    const TempDir in, out;
    WriteFileBytes(in / "Caf\xE9.dxf", ReadFileBytes(CliDataPath("square.dxf")));
    const CliRun run = RunCliBinary({"convert", "--json", "-o", out.path(), in / "Caf\xE9.dxf"});
    EXPECT_EQ(0, run.status) << run.err;
    const nlohmann::json line = ParseJsonLine(run.out);
    EXPECT_EQ("success", line.value("outcome", "")) << run.out;
    EXPECT_EQ(out / "Caf\xEF\xBF\xBD.pvp", line.value("output", ""));  // U+FFFD in place
    EXPECT_TRUE(FileExists(out / "Caf\xE9.pvp"));
}

// A directory input takes entries whose names end in .dxf in any case and are longer than four
// characters, sorted by bytes, so the capitals A and C come before b and d. A directory named like
// a drawing is listed too and then fails to read.
TEST(ConvertCommandOutput, DirectoryInputListsDxfEntriesOfAnyCaseInByteOrder) {
    const TempDir in, out;
    const std::string square = ReadFileBytes(CliDataPath("square.dxf"));
    WriteFileBytes(in / "b.dxf", square);
    WriteFileBytes(in / "C.Dxf", ReadFileBytes(CliDataPath("two_squares_apart.dxf")));
    WriteFileBytes(in / "A.DXF", square);
    WriteFileBytes(in / "x.dxf.bak", square);  // not a DXF name
    WriteFileBytes(in / ".dxf", square);       // only 4 characters
    WriteFileBytes(in / "notes.txt", "hello");
    ASSERT_EQ(0, mkdir((in / "d.dxf").c_str(), 0755));  // listed like the wizard lists it

    const CliRun run = RunCliBinary({"convert", "--json", "-o", out.path(), in.path() + "/"});
    EXPECT_EQ(1, run.status) << run.err;  // d.dxf yields no pattern
    std::vector<std::string> files, outcomes;
    for (const std::string& text : run.OutLines()) {
        const nlohmann::json line = ParseJsonLine(text);
        files.push_back(line.value("file", ""));
        outcomes.push_back(line.value("outcome", ""));
    }
    EXPECT_EQ((std::vector<std::string>{in / "A.DXF", in / "C.Dxf", in / "b.dxf", in / "d.dxf"}),
              files);
    EXPECT_EQ((std::vector<std::string>{"success", "issues", "success", "failed"}), outcomes);
    EXPECT_TRUE(FileExists(out / "A.pvp"));
    EXPECT_TRUE(FileExists(out / "C.pvp"));
    EXPECT_TRUE(FileExists(out / "b.pvp"));
    EXPECT_NE(std::string::npos, run.err.find("cannot read '" + (in / "d.dxf") + "'")) << run.err;
}

// A missing file fails on its own line and on standard error, yet the square before it is still
// converted. One failure ends neither the run nor the other files; it only raises the status to 1.
TEST(ConvertCommandOutput, AnyFileWithoutPatternMakesTheStatusOne) {
    const TempDir dir;
    const CliRun run = RunCliBinary(
        {"convert", "-o", dir.path(), CliDataPath("square.dxf"), "missing.dxf"}, "", dir.path());
    EXPECT_EQ(1, run.status);
    const std::vector<std::string> lines = run.OutLines();
    ASSERT_EQ(2u, lines.size()) << run.out;
    EXPECT_EQ(0u, lines[1].find("missing.dxf: failed")) << lines[1];
    EXPECT_EQ("pvconv-cli: cannot read 'missing.dxf': No such file or directory\n", run.err);
    EXPECT_TRUE(FileExists(dir / "square.pvp"));
}

// --trace writes the reader's messages to standard error, so the one JSON line on standard output
// still parses.
TEST(ConvertCommandOutput, TraceGoesToStandardErrorOnly) {
    const TempDir dir;
    const CliRun run =
        RunCliBinary({"convert", "--json", "--trace", "-o", dir.path(), CliDataPath("square.dxf")});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_EQ(1u, run.OutLines().size()) << run.out;
    EXPECT_EQ("success", ParseJsonLine(run.out).value("outcome", ""));
    EXPECT_NE(std::string::npos, run.err.find("DxfEOF detected\n")) << run.err;
    EXPECT_NE(std::string::npos, run.err.find("COMMENT: Pattern by CLI test\n")) << run.err;
}

// The drawing itself converts, so the outcome stays success; only the saving fails, which nulls
// output, names the path in error and makes the status 1.
TEST(ConvertCommandOutput, UnwritablePatternIsReportedAndCountsAsNotProduced) {
    const TempDir dir;
    // A directory where the pattern file should go: the rename over it fails.
    ASSERT_EQ(0, mkdir((dir / "square.pvp").c_str(), 0755));
    const CliRun run =
        RunCliBinary({"convert", "--json", "-o", dir.path(), CliDataPath("square.dxf")});
    EXPECT_EQ(1, run.status);
    const nlohmann::json line = ParseJsonLine(run.out);
    EXPECT_EQ("success", line.value("outcome", ""));
    EXPECT_TRUE(line.at("output").is_null()) << run.out;
    EXPECT_NE(std::string::npos, line.value("error", "").find(dir / "square.pvp")) << run.out;
    EXPECT_EQ(0u, run.err.find("pvconv-cli: ")) << run.err;
}

// An output directory that does not exist stops the run before any drawing, as a usage error with
// status 2 and nothing on standard output.
TEST(ConvertCommandOutput, MissingOutputDirectoryIsAUsageError) {
    const TempDir dir;
    const CliRun run = RunCliBinary({"convert", "-o", dir / "nowhere", CliDataPath("square.dxf")});
    EXPECT_EQ(2, run.status);
    EXPECT_EQ("", run.out);
    EXPECT_EQ(
        "pvconv-cli: output directory '" + (dir / "nowhere") + "': No such file or directory\n",
        run.err);
}

// Drawings whose names meet in one pattern name: the first keeps it, each later one is saved
// under a numbered name that says so, and no pattern of the run replaces another, whatever
// the number of workers.
TEST(ConvertCommandOutput, DrawingsWhoseNamesMeetGetNumberedNamesInInputOrder) {
    struct Case {
        const char* what;
        std::vector<std::string> files;  // in input order; each the next drawing below
        std::vector<std::string> names;  // the pattern name each is saved under
    };
    // Lengths chosen to meet the 30-byte cut: 29 a's plus a blank reach it exactly, and 28 e's
    // plus the two-byte é fill it, so '-2' can fit only after dropping the é whole.
    const std::string e28(28, 'e'), a29(29, 'a');
    const Case cases[] = {
        {"extension in another case", {"Twin.DXF", "Twin.dxf"}, {"Twin", "Twin-2"}},
        {"same file name in two folders", {"one/x.dxf", "two/x.dxf"}, {"x", "x-2"}},
        {"blanks around the name", {" same.dxf", "same .dxf"}, {"same", "same-2"}},
        // Cut to 30 bytes, the first ends in a blank, which is trimmed.
        {"a blank at the cut", {a29 + " b.dxf", a29 + ".dxf"}, {a29, std::string(28, 'a') + "-2"}},
        // A two-byte letter ends both cut names; the numbered one drops it whole.
        {"a letter at the cut",
         {e28 + "\xC3\xA9x.dxf", e28 + "\xC3\xA9y.dxf", e28 + "\xC3\xA9z.dxf"},
         {e28 + "\xC3\xA9", e28 + "-2", e28 + "-3"}},
    };
    // The second drawing differs from the first, so if a later save replaced the first pattern,
    // the final comparison would see other bytes.
    const char* const drawings[] = {"square.dxf", "two_squares_apart.dxf", "square.dxf"};
    for (const Case& c : cases) {
        // With three workers, drawings may finish out of order; the numbers must still follow
        // input order.
        for (const char* workers : {"1", "3"}) {
            SCOPED_TRACE(std::string(c.what) + ", -j " + workers);
            const TempDir in, out;
            // Folders for the two-folder case, made for every case; their results are not checked.
            mkdir((in / "one").c_str(), 0755);
            mkdir((in / "two").c_str(), 0755);
            std::vector<std::string> args{"convert", "--json", "-j", workers, "-o", out.path()};
            for (std::size_t i = 0; i < c.files.size(); ++i) {
                WriteFileBytes(in / c.files[i], ReadFileBytes(CliDataPath(drawings[i])));
                args.push_back(in / c.files[i]);
            }
            const CliRun run = RunCliBinary(args);
            EXPECT_EQ(0, run.status) << run.err;
            const std::vector<std::string> lines = run.OutLines();
            ASSERT_EQ(c.files.size(), lines.size()) << run.out;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                const nlohmann::json line = ParseJsonLine(lines[i]);
                const std::string pattern = out / (c.names[i] + ".pvp");
                EXPECT_EQ(pattern, line.value("output", "")) << lines[i];
                // The pattern holds the name it is saved under.
                EXPECT_NE(std::string::npos, ReadFileBytes(pattern).find(c.names[i]));
                if (i == 0) {
                    EXPECT_FALSE(line.contains("renamedfrom")) << lines[i];
                } else {
                    // Each later drawing names the pattern name it lost, and takenby names the
                    // input path of the first drawing holding it.
                    EXPECT_EQ(c.names[0], line.value("renamedfrom", "")) << lines[i];
                    EXPECT_EQ(in / c.files[0], line.value("takenby", "")) << lines[i];
                }
            }
            EXPECT_EQ("", run.err);
            // The first pattern is the one its drawing gives alone: nothing replaced it.
            const TempDir alone;
            // Converting the first drawing alone gives the bytes it should have; its status is not
            // checked here.
            RunCliBinary({"convert", "-o", alone.path(), in / c.files[0]});
            EXPECT_EQ(ReadFileBytes(alone / (c.names[0] + ".pvp")),
                      ReadFileBytes(out / (c.names[0] + ".pvp")));
        }
    }
}

// The line of a renamed pattern names the name it would have had and whose name that is.
TEST(ConvertCommandOutput, TheResultLineOfARenamedPatternSaysWhy) {
    // Two directories as inputs, each with a Rose.dxf: the one listed second is saved as Rose-2,
    // and the human line says which input holds 'Rose'.
    const TempDir in, out;
    mkdir((in / "a").c_str(), 0755);
    mkdir((in / "b").c_str(), 0755);
    WriteFileBytes(in / "a/Rose.dxf", ReadFileBytes(CliDataPath("square.dxf")));
    WriteFileBytes(in / "b/Rose.dxf", ReadFileBytes(CliDataPath("square.dxf")));
    const CliRun run = RunCliBinary({"convert", "-o", out.path(), in / "a", in / "b"});
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ(in / "a/Rose.dxf" + ": Successful Conversion, 5 points, saved as '" +
                  (out / "Rose.pvp") + "'\n" + (in / "b/Rose.dxf") +
                  ": Successful Conversion, 5 points, saved as '" + (out / "Rose-2.pvp") +
                  "' (renamed: 'Rose' is the name of '" + (in / "a/Rose.dxf") + "' in this run)\n",
              run.out);
}

}  // namespace
