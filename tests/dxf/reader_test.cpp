// The line reader, the search for the ENTITIES line, the keyword scan, comment lines and
// the reader's failure messages.
#include <cstdio>
#include <string>
#include <vector>

#include "support/dxf_fixtures.h"

namespace {

using dxftest::Contains;
using dxftest::Conversion;
using dxftest::Drawing;
using dxftest::LineEntity;
using dxftest::P;
using dxftest::ParseFixture;
using dxftest::ParseText;
using dxftest::SamePoints;

using dxftest::kNoEntities;
using dxftest::kNoPolylines;

// The trace of a drawing that is one LINE from (0,0) to (10,0) and ends with an EOF line.
const char kOneLineTrace[] =
    "DxfEOF detected\n"
    "DxfLib::Parse() Before Consolidation plines.size() 1  combinelastlines.size() 0\n"
    "DxfLib::Parse() After Consolidation plines.size() 1  combinelastlines.size() 0\n"
    "plines[0] front[0.000000,0.000000,0.000000], back[10.000000,0.000000,0.000000] size: 2\n"
    "plines[0].size() 2\n";

// Checks that a variant input converts exactly like a reference, comparing result, trace,
// collected comments and both polyline lists; the what text names the variant that broke.
void ExpectSameConversion(const Conversion& a, const Conversion& b, const std::string& what) {
    EXPECT_EQ(a.result, b.result) << what;
    EXPECT_EQ(a.trace, b.trace) << what;
    EXPECT_EQ(a.comments, b.comments) << what;
    EXPECT_TRUE(dxftest::IdenticalPolylines(a.plines, b.plines)) << what;
    EXPECT_TRUE(dxftest::IdenticalPolylines(a.combinelastlines, b.combinelastlines)) << what;
}

// --- Line reader --------------------------------------------------------------------------

struct ReadLineCase {
    const char* name;
    std::string bytes;
    // The texts the reads should return, in order; the test adds one more empty text for the read
    // past the end.
    std::vector<std::string> lines;
};

// Reads count lines from bytes through a read-only memory stream, calling ReadLine even past the
// end, and returns the line counter as it stands after the last read through linenumber.
std::vector<std::string> ReadAllLines(const std::string& bytes, size_t count, long* linenumber) {
    DxfLib dxf;
    dxf.dxffile = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "r");
    std::vector<std::string> lines;
    // ReadLine is called a fixed number of times and AtEnd is never asked, so reads beyond the
    // data are part of what is compared.
    for (size_t i = 0; i < count; ++i) lines.push_back(dxf.ReadLine());
    *linenumber = dxf.linenumber;
    std::fclose(dxf.dxffile);
    return lines;
}

// The 1030-byte line comes back as 1023 bytes, then the remaining 7 (1030 = 1023 + 7), before B,
// because the reader hands out a long line in pieces of at most 1023 bytes.
TEST(ReadLine, TrimsLineEndsAndWhiteSpaceAndSplitsLongLines) {
    const std::string long_line(1030, 'A');
    const ReadLineCase cases[] = {
        {"plain lines", "a\nb\n", {"a", "b"}},
        {"last line without line feed", "a\nb", {"a", "b"}},
        {"CRLF", "LINE\r\n 10\r\n", {"LINE", "10"}},
        {"lone carriage return at the end", "x\r", {"x"}},
        {"two carriage returns", "x\r\r\n", {"x"}},
        {"C white space on both sides", " \t\v\fa b\t \r\n", {"a b"}},
        {"empty line in the middle", "a\n\nb\n", {"a", "", "b"}},
        {"line longer than 1023 bytes comes in pieces",
         long_line + "\nB\n",
         {std::string(1023, 'A'), std::string(7, 'A'), "B"}},
    };
    for (const auto& c : cases) {
        long linenumber = 0;
        // One read more than there are lines: the end of the data reads as the empty text.
        const auto lines = ReadAllLines(c.bytes, c.lines.size() + 1, &linenumber);
        // Matches the extra read requested above, which returns the empty text at the end of the
        // data.
        std::vector<std::string> expected = c.lines;
        expected.push_back("");
        EXPECT_EQ(lines, expected) << c.name;
    }
}

TEST(ReadLine, CountsPhysicalLinesNotPieces) {
    long linenumber = 0;
    ReadAllLines(std::string(1030, 'A') + "\nB\nC", 4, &linenumber);
    EXPECT_EQ(linenumber, 3);
}

// --- ENTITIES line and end of file -----------------------------------------------------------

struct FixtureCase {
    const char* fixture;
    int result;
    std::string trace;
};

TEST(Parse, EntitiesSearchAndEmptyResultsGiveTheirMessages) {
    const FixtureCase cases[] = {
        // The read that returns the last line hits the end of the file: no entities at all.
        {"reader/entities_last_line_no_lf.dxf", -1, kNoEntities},
        // With a final line feed the scan starts, finds nothing and reports no polylines.
        {"reader/entities_last_line_lf.dxf", -1, kNoPolylines},
        {"reader/empty.dxf", -1, kNoEntities},
        {"reader/header_only.dxf", -1, kNoEntities},
        {"reader/spline_only.dxf", -1,
         std::string("Dxf::OnSpline()\nDxfEOF detected\n") + kNoPolylines},
    };
    for (const auto& c : cases) {
        // The fixture is parsed by path; the same bytes are then parsed from memory and must give
        // an identical conversion.
        const Conversion from_file = ParseFixture(c.fixture);
        EXPECT_EQ(from_file.result, c.result) << c.fixture;
        EXPECT_EQ(from_file.trace, c.trace) << c.fixture;
        // The memory entry point keeps the C stream's end-of-file behaviour exactly.
        ExpectSameConversion(ParseText(dxftest::ReadWholeFile(dxftest::FixturePath(c.fixture))),
                             from_file, std::string(c.fixture) + " from memory");
    }
}

// Only a marker line that trims to exactly ENTITIES starts the scan; case and extra characters
// count, so those cases end with the no-entities trace.
TEST(Parse, OnlyTheLineEntitiesCountsAsTheStartOfTheEntities) {
    const std::string line = LineEntity(0, 0, 10, 0) + "0\nEOF\n";
    const struct {
        const char* name;
        std::string marker;
        int result;
    } cases[] = {
        {"exact", "ENTITIES", 0},
        {"surrounded by white space", " \tENTITIES  \r", 0},
        {"lower case", "entities", -1},
        {"longer word", "ENTITIES2", -1},
    };
    for (const auto& c : cases) {
        // A minimal section header whose name line is the marker under test, followed by one LINE
        // and an EOF line.
        const Conversion run = ParseText("0\nSECTION\n2\n" + c.marker + "\n" + line);
        EXPECT_EQ(run.result, c.result) << c.name;
        if (c.result != 0) {
            EXPECT_EQ(run.trace, kNoEntities) << c.name;
        }
    }
}

TEST(Parse, UnreadablePathFailsAndEmptiesTheResult) {
    DxfLib dxf;
    std::string trace;
    dxf.trace = [&trace](const std::string& text) { trace += text; };
    // Stale polyline and comment set up beforehand so that the emptying can be seen.
    dxf.plines.push_back(Polyline{{P(1, 1), P(2, 2)}});
    dxf.comments = "old\n";
    const Failure failure = dxf.Parse("/nonexistent/folder/x.dxf");
    EXPECT_EQ(failure.code, FailureCode::kCannotOpen);
    EXPECT_EQ(failure.message, "DxfLib::Parse(/nonexistent/folder/x.dxf) Unable to open file");
    EXPECT_EQ(failure.syserror, ENOENT);
    EXPECT_EQ(failure.line, 0);
    // The failure message also reaches the trace callback, with a line feed added.
    EXPECT_EQ(trace, "DxfLib::Parse(/nonexistent/folder/x.dxf) Unable to open file\n");
    EXPECT_TRUE(dxf.plines.empty());
    EXPECT_TRUE(dxf.comments.empty());
}

// Parsing the same file twice must not add up: one comment and one two-point polyline, as after a
// single call.
TEST(Parse, StartsAfreshOnEveryCall) {
    DxfLib dxf;
    dxf.trace = nullptr;
    const std::string path = dxftest::FixturePath("reader/comment_pattern_by.dxf");
    ASSERT_TRUE(dxf.Parse(path).ok());
    ASSERT_TRUE(dxf.Parse(path).ok());
    EXPECT_EQ(dxf.comments, "Pattern by X\n");
    ASSERT_EQ(dxf.plines.size(), 1u);
    EXPECT_EQ(dxf.plines[0].ps.size(), 2u);
}

TEST(Parse, ReadsOnlyFromTheEntitiesLineToTheEofLine) {
    const char* fixtures[] = {
        "reader/line_in_blocks_ignored.dxf",  // a LINE inside BLOCKS, before ENTITIES
        "reader/line_after_eof_ignored.dxf",  // a LINE after the EOF line
    };
    for (const char* fixture : fixtures) {
        // Each fixture holds one LINE in the scanned part and one outside it; only the scanned one
        // may appear.
        const Conversion run = ParseFixture(fixture);
        EXPECT_EQ(run.result, 0) << fixture;
        EXPECT_EQ(run.trace, kOneLineTrace) << fixture;
        ASSERT_EQ(run.plines.size(), 1u) << fixture;
        EXPECT_TRUE(SamePoints(run.plines[0].ps, {P(-5, 0), P(5, 0)})) << fixture;
    }
}

TEST(Parse, FileWithoutEofLineIsScannedToItsEnd) {
    // Without an EOF line the scan runs until the stream ends and still converts the one LINE.
    const Conversion run = ParseFixture("reader/no_eof_line.dxf");
    EXPECT_EQ(run.result, 0);
    // The same trace as with an EOF line, less the line that reports it.
    EXPECT_EQ(run.trace,
              std::string(kOneLineTrace).substr(std::string("DxfEOF detected\n").size()));
    ASSERT_EQ(run.plines.size(), 1u);
    EXPECT_TRUE(SamePoints(run.plines[0].ps, {P(-5, 0), P(5, 0)}));
}

TEST(Parse, SectionsAfterEntitiesAreScannedToo) {
    // The ENTITIES section is empty and the LINE sits in a later OBJECTS section; it is still
    // converted, so ENDSEC does not stop the scan.
    const std::string text = "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n" +
                             LineEntity(0, 0, 10, 0) + "0\nENDSEC\n0\nEOF\n";
    const Conversion run = ParseText(text);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.trace, kOneLineTrace);
}

TEST(Parse, LineEndingsAndPaddingDoNotChangeTheResult) {
    const std::string lf = Drawing(LineEntity(0, 0, 10, 0) + LineEntity(10, 0, 10, 5.5) +
                                   dxftest::ArcEntity(0, 0, 10, 0, 90));
    const Conversion reference = ParseText(lf);
    ASSERT_EQ(reference.result, 0);
    const struct {
        const char* name;
        std::string before, after;
    } variants[] = {
        {"CRLF", "", "\r"},
        {"leading spaces", "   ", ""},
        {"trailing tabs and spaces", "", " \t "},
        {"both", "\t ", "  \r"},
    };
    for (const auto& v : variants) {
        std::string text;
        size_t start = 0;
        for (size_t end; (end = lf.find('\n', start)) != std::string::npos; start = end + 1) {
            text += v.before + lf.substr(start, end - start) + v.after + "\n";
        }
        ExpectSameConversion(ParseText(text), reference, v.name);
    }
}

TEST(Parse, DrawingWhosePolylinesAllVanishSucceedsEmpty) {
    // A LINE from (3,3) to (3,3) is a single point whose polyline is removed; the result is still
    // 0 with no polylines, unlike a drawing with no entity.
    const Conversion run = ParseText(Drawing(LineEntity(3, 3, 3, 3)));
    EXPECT_EQ(run.result, 0);
    EXPECT_TRUE(run.plines.empty());
}

TEST(Parse, DashOnlyDrawingIsMovedIntoPlinesBeforeConsolidation) {
    const Conversion run = ParseFixture("reader/dash_lines_only.dxf");
    EXPECT_EQ(run.result, 0);
    // Two polylines are counted before consolidation and none remain among the lines combined
    // last, so the DASH pieces were moved into plines first.
    EXPECT_TRUE(Contains(
        run.trace,
        "DxfLib::Parse() Before Consolidation plines.size() 2  combinelastlines.size() 0\n"));
    EXPECT_TRUE(run.combinelastlines.empty());
    // Each piece is (start, DASH marker, end); trimming its front jump leaves one point.
    EXPECT_TRUE(run.plines.empty());
}

// --- Keyword scan -------------------------------------------------------------------------------

TEST(KeywordScan, KeywordsAreExactAndCaseSensitiveAfterTrimming) {
    const struct {
        const char* keyword_line;
        bool is_line;
    } cases[] = {
        {"LINE", true},  {"  LINE", true}, {"LINE\t", true}, {"\t LINE  ", true}, {"LINE\r", true},
        {"line", false}, {"Line", false},  {"LINES", false}, {"L INE", false},    {"XLINE", false},
    };
    // Group 8 is the layer and groups 10/20 and 11/21 are the start and end x and y, here (0,0) to
    // (10,0), the LINE that kOneLineTrace reports.
    const std::string body = "8\n0\n10\n0\n20\n0\n11\n10\n21\n0\n";
    for (const auto& c : cases) {
        const Conversion run = ParseText(std::string("0\nSECTION\n2\nENTITIES\n0\n") +
                                         c.keyword_line + "\n" + body + "0\nEOF\n");
        if (c.is_line) {
            EXPECT_EQ(run.result, 0) << '"' << c.keyword_line << '"';
            EXPECT_EQ(run.trace, kOneLineTrace) << '"' << c.keyword_line << '"';
        } else {
            EXPECT_EQ(run.result, -1) << '"' << c.keyword_line << '"';
            // A line that is not exactly LINE is skipped, so the scan reaches EOF with no
            // polyline.
            EXPECT_EQ(run.trace, std::string("DxfEOF detected\n") + kNoPolylines)
                << '"' << c.keyword_line << '"';
        }
    }
}

// --- Comments -----------------------------------------------------------------------------------

TEST(Comments, NoInfoLinesAreCollected) {
    const struct {
        const char* line;
        // The marker is an opening quote and No Info in any case, 8 characters together; the text
        // is what follows the ninth character, less the last character.
        const char* text;  // nullptr: not a comment line
    } cases[] = {
        {"\"No Info:Pattern by X\"", "Pattern by X"},
        // The text starts after the ninth character, so a space after the colon stays.
        {"\"No Info: Pattern by X\"", " Pattern by X"},
        {"\"NO INFO:Shouted\"", "Shouted"},
        {"\"nO iNfO:Mixed Case\"", "Mixed Case"},
        {"  \"No Info:Trimmed first\"\t", "Trimmed first"},
        {"\"No Info?ab", "a"},         // the ninth character is dropped whatever it is
        {"\"No Info", " "},            // exactly 8 characters: a single space
        {"\"No Info:", ""},            // exactly 9 characters: empty text
        {"\"No Info:x", ""},           // the last character always goes
        {"No Info:Pattern", nullptr},  // no opening quote
        {"\"No_Info:x\"", nullptr},
        {"\"No Inf", nullptr},  // shorter than 8 characters
        {"'No Info:x'", nullptr},
    };
    for (const auto& c : cases) {
        // The candidate line is the value of a group with code 1 ahead of a LINE, so the drawing
        // still succeeds whether or not it is a comment.
        const Conversion run =
            ParseText(Drawing(dxftest::Group(1, c.line) + LineEntity(0, 0, 10, 0)));
        EXPECT_EQ(run.result, 0) << c.line;
        if (c.text) {
            // Each collected text is stored with a line feed and echoed in the trace after
            // COMMENT: ahead of the usual trace.
            EXPECT_EQ(run.comments, std::string(c.text) + "\n") << c.line;
            EXPECT_EQ(run.trace, std::string("COMMENT: ") + c.text + "\n" + kOneLineTrace)
                << c.line;
        } else {
            EXPECT_EQ(run.comments, "") << c.line;
            EXPECT_EQ(run.trace, kOneLineTrace) << c.line;
        }
    }
}

TEST(Comments, AccumulateInOrderOnlyInsideTheScannedPart) {
    const Conversion run = ParseFixture("reader/comment_pattern_by.dxf");
    EXPECT_EQ(run.result, 0);
    // The comment in the TABLES section comes before ENTITIES and is not read.
    EXPECT_EQ(run.comments, "Pattern by X\n");
    EXPECT_EQ(run.trace, std::string("COMMENT: Pattern by X\n") + kOneLineTrace);

    // Two comment groups, the second with a lower-case marker, collect in file order.
    const Conversion two =
        ParseText(Drawing(dxftest::Group(1, "\"No Info:First\"") +
                          dxftest::Group(1, "\"no info:Second\"") + LineEntity(0, 0, 10, 0)));
    EXPECT_EQ(two.comments, "First\nSecond\n");
}

TEST(Comments, AreKeptWhenNoPolylineIsFound) {
    // A drawing with only a comment fails with no polyline, yet the collected comment is not
    // cleared.
    const Conversion run = ParseText(Drawing(dxftest::Group(1, "\"No Info:Only words\"")));
    EXPECT_EQ(run.result, -1);
    EXPECT_EQ(run.comments, "Only words\n");
    EXPECT_EQ(run.trace, std::string("COMMENT: Only words\nDxfEOF detected\n") + kNoPolylines);
}

}  // namespace
