// One conversion as one value: the default and the whole-drawing modes, SVG drawings, files
// and bytes, failures and writing the pattern.
#include "convert/convert.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "pattern/file_names.h"
#include "pattern/pattern_reader.h"
#include "support/dxf_fixtures.h"
#include "support/temp_dir.h"

using dxftest::Contains;
using dxftest::Drawing;
using dxftest::LineEntity;
using dxftest::SamePoints;

namespace {

// A closed square of four lines, a line apart from it and a circle, which the default
// conversion does not read; comment the pattern keeps, when given.
std::string SquareLineAndCircle(const std::string& comment = "") {
    // In DXF group codes, 10 and 20 give the centre (50, 50) and 40 gives the radius 5; the circle
    // therefore lies apart from the square and from the line at y = 0.
    const std::string circle = "0\nCIRCLE\n8\n0\n10\n50.0\n20\n50.0\n40\n5.0\n";
    // The 999 group is a DXF comment, written only when a comment is given, so the plain drawing
    // carries none.
    const std::string note = comment.empty() ? "" : "999\n\"No info: " + comment + "\"\n";
    return Drawing(note + LineEntity(0, 0, 10, 0) + LineEntity(10, 0, 10, 10) +
                   LineEntity(10, 10, 0, 10) + LineEntity(0, 10, 0, 0) + LineEntity(30, 0, 40, 0) +
                   circle);
}

// A triangle 20 mm wide and high, and a text that no mode stitches.
const char kTriangle[] =
    "<svg xmlns='http://www.w3.org/2000/svg' width='20mm' height='20mm' viewBox='0 0 20 20'>"
    "<path d='M0 20 L10 0 L20 20 Z' fill='none' stroke='red'/><text>label</text></svg>";

// Builds options that differ from the defaults only in their mode.
ConversionOptions Mode(ConvertMode mode) {
    ConversionOptions options;
    options.mode = mode;
    return options;
}

TEST(Convert, DefaultModeKeepsTheLongestPathAndSaysWhatWholeWouldAdd) {
    TempDir dir;
    const std::string path = dir / "Square Plate.dxf";
    WriteFileBytes(path, SquareLineAndCircle());
    std::string trace;
    ConversionOptions options;
    // Collects everything the conversion traces, so the batch outcome line can be looked for
    // afterwards.
    options.trace = [&trace](const std::string& text) { trace += text; };
    const Conversion c = Convert(ConvertInput::File(path), options);

    EXPECT_EQ(c.file, path);
    EXPECT_EQ(c.name, "Square Plate");
    EXPECT_FALSE(c.whole());
    // kIssues still keeps a pattern: the failure stays ok and kept() is true, as the next two
    // lines check.
    ASSERT_EQ(c.outcome, ConversionOutcome::kIssues) << c.failure.message;
    EXPECT_TRUE(c.failure.ok());
    EXPECT_TRUE(c.kept());
    // Two paths were read, the square and the lone line; the circle is not read in this mode, so
    // it is not among them.
    EXPECT_EQ(c.figures.paths, 2u);
    ASSERT_EQ(c.leftout.size(), 1u);
    EXPECT_EQ(c.figures.points, c.path.size());
    // The square (closed: back at its start) is the longest path; the lone line is left out.
    ASSERT_EQ(c.path.size(), 5u);
    EXPECT_EQ(c.path.front().x, c.path.back().x);
    EXPECT_EQ(c.path.front().y, c.path.back().y);
    EXPECT_EQ(c.leftout[0].size(), 2u);
    EXPECT_EQ(c.figures.leftoutbydefault.at("CIRCLE"), 1u);
    // The hint puts the entities this mode did not read (1 CIRCLE) together with the paths it left
    // out (1 more path).
    EXPECT_EQ(c.hint, "1 CIRCLE and 1 more path");
    // The figures description is empty outside the whole-drawing mode.
    EXPECT_TRUE(DescribeFigures(c).empty());
    // The batch's outcome line went to the trace sink.
    EXPECT_TRUE(Contains(trace, "possible issues\n")) << trace;

    // The same path as the reader itself gives.
    DxfLib record;
    // The reference parse gets a sink of its own, so its output does not land in the trace checked
    // above.
    record.trace = TraceSink();
    ASSERT_TRUE(record.Parse(path).ok());
    // The kept path is the reader's first polyline and the left-out piece is its second, point for
    // point.
    EXPECT_TRUE(SamePoints(c.path, record.plines[0].ps));
    EXPECT_TRUE(SamePoints(c.leftout[0], record.plines[1].ps));

    // Without the hint asked for, nothing is counted.
    ConversionOptions nohint;
    // With hint off, neither the hint text nor the count of unread entities is filled in, yet the
    // path stays the same.
    nohint.hint = false;
    const Conversion bare = Convert(ConvertInput::File(path), nohint);
    EXPECT_TRUE(bare.hint.empty());
    EXPECT_TRUE(bare.figures.leftoutbydefault.empty());
    EXPECT_TRUE(SamePoints(bare.path, c.path));
}

TEST(Convert, WholeModeStitchesEveryPieceInOnePath) {
    TempDir dir;
    const std::string path = dir / "plate.dxf";
    WriteFileBytes(path, SquareLineAndCircle());
    const Conversion c = Convert(ConvertInput::File(path), Mode(ConvertMode::kWhole));

    EXPECT_TRUE(c.whole());
    ASSERT_EQ(c.outcome, ConversionOutcome::kSuccess) << c.failure.message;
    EXPECT_TRUE(c.leftout.empty());
    EXPECT_TRUE(c.hint.empty());
    EXPECT_EQ(c.figures.paths, 1u);
    EXPECT_EQ(c.figures.points, c.path.size());
    // The square, the line and the circle each become one run, so there are three runs joined by
    // two jumps.
    EXPECT_EQ(c.figures.route.runs, 3u);
    EXPECT_EQ(c.figures.route.jumps, 2u);
    // Two jumps, each one DASH marker between two runs.
    std::size_t markers = 0;
    // Each jump shows in the path as one copy of the dash marker, so counting the markers counts
    // the jumps.
    for (const Point& p : c.path) markers += IsCopyOf(p, kDashMarker) ? 1 : 0;
    EXPECT_EQ(markers, 2u);
    // An rfind from position 0 that returns 0 checks that the description starts with this text.
    EXPECT_EQ(DescribeFigures(c).rfind("whole drawing: 3 runs, 2 jumps, stitched ", 0), 0u)
        << DescribeFigures(c);
}

TEST(Convert, SvgIsAlwaysAWholeDrawing) {
    TempDir dir;
    const std::string path = dir / "Triangle.SVG";
    WriteFileBytes(path, kTriangle);
    // Asked for the default mode, by its name or by its first bytes.
    for (const ConvertInput& input :
         {ConvertInput::File(path), ConvertInput::Bytes(kTriangle, "drawing"),
          ConvertInput::Bytes(std::string("\xEF\xBB\xBF\n  ") + kTriangle, "drawing.dxf")}) {
        SCOPED_TRACE(input.path);
        EXPECT_TRUE(IsSvgInput(input));
        const Conversion c = Convert(input, ConversionOptions());
        EXPECT_TRUE(c.whole());
        ASSERT_EQ(c.outcome, ConversionOutcome::kSuccess) << c.failure.message;
        EXPECT_EQ(c.figures.route.runs, 1u);
        // Only the path counts as a stitched entity; the text element lands in the skipped counts.
        EXPECT_EQ(c.figures.entities, 1u);
        EXPECT_EQ(c.figures.skipped.at("text"), 1u);
        EXPECT_TRUE(c.hint.empty());
    }
    // A file is judged by its name alone, so this file need not exist.
    EXPECT_FALSE(IsSvgInput(ConvertInput::File(dir / "drawing.dxf")));
    // The names a folder listing takes as drawings.
    for (const char* name : {"a.dxf", "B.DXF", "c.Svg", "d.svg"}) EXPECT_TRUE(IsDrawingName(name));
    // A name with nothing before the extension, a further suffix, another extension or no dot at
    // all is not a drawing.
    for (const char* name : {".dxf", "e.dxf.bak", "f.pvp", "svg"})
        EXPECT_FALSE(IsDrawingName(name));
    // A file is known by its name alone: bytes are looked at only in memory.
    WriteFileBytes(dir / "xml.dxf", kTriangle);
    EXPECT_FALSE(IsSvgInput(ConvertInput::File(dir / "xml.dxf")));
    // SVG content under a .dxf name goes down the DXF way and does not take the whole-drawing
    // mode.
    EXPECT_FALSE(Convert(ConvertInput::File(dir / "xml.dxf"), ConversionOptions()).whole());
}

::testing::AssertionResult SameConversion(const Conversion& a, const Conversion& b) {
    // The file field is not compared, since a file input carries its full path while a bytes input
    // carries only the name given.
    if (a.name != b.name) return ::testing::AssertionFailure() << a.name << " vs " << b.name;
    if (a.mode != b.mode || a.outcome != b.outcome || a.failure.code != b.failure.code ||
        a.failure.message != b.failure.message || a.failure.line != b.failure.line ||
        a.issue != b.issue || a.comments != b.comments || a.hint != b.hint) {
        return ::testing::AssertionFailure()
               << "outcome, failure, issue, comments or hint differ: '" << a.failure.message
               << "' / '" << b.failure.message << "', '" << a.hint << "' / '" << b.hint << "'";
    }
    const ConversionFigures &f = a.figures, &g = b.figures;
    if (f.paths != g.paths || f.points != g.points || f.route.runs != g.route.runs ||
        f.route.jumps != g.route.jumps || f.route.stitchedlength != g.route.stitchedlength ||
        f.skipped != g.skipped || f.leftoutbydefault != g.leftoutbydefault ||
        f.entities != g.entities || f.tolerance != g.tolerance || f.scale != g.scale) {
        return ::testing::AssertionFailure() << "figures differ";
    }
    if (a.leftout.size() != b.leftout.size()) return ::testing::AssertionFailure() << "pieces";
    for (std::size_t i = 0; i < a.leftout.size(); ++i) {
        // The first piece that differs returns SamePoints' own failure, with its message.
        const auto same = SamePoints(a.leftout[i], b.leftout[i]);
        if (!same) return same;
    }
    return SamePoints(a.path, b.path);
}

TEST(Convert, BytesAndFileGiveTheSameConversion) {
    struct Case {
        const char* name;
        std::string bytes;
        ConvertMode mode;
    };
    // The cases cover a drawing with a comment, the whole mode, an SVG, an empty drawing in both
    // modes, a drawing cut short without ENDSEC or EOF, and plain text.
    const Case cases[] = {
        {"plate.dxf", SquareLineAndCircle("made for the test"), ConvertMode::kDefault},
        {"plate.dxf", SquareLineAndCircle(), ConvertMode::kWhole},
        {"triangle.svg", kTriangle, ConvertMode::kDefault},
        {"empty.dxf", Drawing(""), ConvertMode::kDefault},
        {"empty.dxf", Drawing(""), ConvertMode::kWhole},
        {"cut.dxf", "0\nSECTION\n2\nENTITIES\n" + LineEntity(0, 0, 5, 5), ConvertMode::kDefault},
        {"text.dxf", "not a drawing at all\n", ConvertMode::kDefault},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::string(c.mode == ConvertMode::kWhole ? " whole" : ""));
        WriteFileBytes(dir / c.name, c.bytes);
        const Conversion fromfile = Convert(ConvertInput::File(dir / c.name), Mode(c.mode));
        const Conversion frombytes = Convert(ConvertInput::Bytes(c.bytes, c.name), Mode(c.mode));
        // A bytes input reports the name it was given as its file.
        EXPECT_EQ(frombytes.file, c.name);
        EXPECT_TRUE(SameConversion(fromfile, frombytes));
    }
}

TEST(Convert, OutcomesOfDrawingsWithoutAPattern) {
    // A drawing cut short keeps its pattern with the reason why it may be incomplete.
    const Conversion cut = Convert(
        ConvertInput::Bytes("0\nSECTION\n2\nENTITIES\n" + LineEntity(0, 0, 5, 5), "cut.dxf"),
        ConversionOptions());
    EXPECT_EQ(cut.outcome, ConversionOutcome::kIssues);
    // The drawing's line is still read, but the missing end of the file is named as the issue.
    EXPECT_EQ(cut.issue, kCutShortIssue);

    const Conversion text =
        Convert(ConvertInput::Bytes("not a drawing at all\n", "text.dxf"), ConversionOptions());
    EXPECT_EQ(text.outcome, ConversionOutcome::kFailed);
    EXPECT_EQ(text.failure.code, FailureCode::kNotADrawing);
    EXPECT_TRUE(text.path.empty());
    EXPECT_EQ(text.figures.paths, 0u);
    // A failed conversion has no path, so there is nothing to keep.
    EXPECT_FALSE(text.kept());

    const Conversion empty =
        Convert(ConvertInput::Bytes(Drawing(""), "empty.dxf"), Mode(ConvertMode::kWhole));
    EXPECT_EQ(empty.outcome, ConversionOutcome::kFailed);
    EXPECT_EQ(empty.failure.code, FailureCode::kNoPath);
    // A failed whole-drawing conversion gives no figures line.
    EXPECT_TRUE(DescribeFigures(empty).empty());
}

TEST(Convert, AMissingFileFailsWithTheSystemsReason) {
    TempDir dir;
    for (const ConvertMode mode : {ConvertMode::kDefault, ConvertMode::kWhole}) {
        for (const char* name : {"gone.dxf", "gone.svg"}) {
            SCOPED_TRACE(name);
            // Both extensions fail the same way in both modes, so the error from opening the file
            // comes before any SVG or DXF handling.
            const Conversion c = Convert(ConvertInput::File(dir / name), Mode(mode));
            EXPECT_EQ(c.outcome, ConversionOutcome::kFailed);
            EXPECT_EQ(c.failure.code, FailureCode::kCannotOpen);
            EXPECT_EQ(c.failure.syserror, ENOENT);
            // A line of 0 marks a failure not tied to any line of the drawing.
            EXPECT_EQ(c.failure.line, 0);
            // The sentence ends with the system's text for ENOENT.
            EXPECT_EQ(c.failure.PlainSentence(),
                      "The file could not be opened: No such file or directory");
            EXPECT_TRUE(c.path.empty());
            EXPECT_TRUE(c.hint.empty());
            EXPECT_FALSE(c.kept());
        }
    }
    // The default reader's log line is the one the log has always had.
    EXPECT_EQ(Convert(ConvertInput::File(dir / "gone.dxf"), ConversionOptions()).failure.LogLine(),
              "DxfLib::Parse(" + (dir / "gone.dxf") + ") Unable to open file");
}

TEST(Convert, EachFailureHasItsLogLineAndAPlainSentence) {
    const struct {
        const char* bytes;
        ConvertMode mode;
        FailureCode code;
        const char* logline;
        const char* sentence;
    } cases[] = {
        {"0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n", ConvertMode::kDefault,
         FailureCode::kNoPath, "DxfLib::Parse() plines.size()==0, no detected patter, aborting.",
         "The drawing holds no lines to stitch"},
        {"0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n", ConvertMode::kWhole, FailureCode::kNoPath,
         "nothing to stitch: the drawing is empty", "The drawing holds no lines to stitch"},
        {"not a drawing at all\n", ConvertMode::kDefault, FailureCode::kNotADrawing,
         "DxfLib::Parse() Unable to find the ENTITIES line, not a Dxf file",
         "The file is not a DXF drawing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logline);
        // The name "d.dxf" keeps these bytes on the DXF reader.
        const Conversion conversion = Convert(ConvertInput::Bytes(c.bytes, "d.dxf"), Mode(c.mode));
        EXPECT_EQ(conversion.outcome, ConversionOutcome::kFailed);
        EXPECT_EQ(conversion.failure.code, c.code);
        // The log line is the reader's own wording for each mode, while the plain sentence is the
        // same for both kNoPath cases.
        EXPECT_EQ(conversion.failure.LogLine(), c.logline);
        EXPECT_EQ(conversion.failure.PlainSentence(), c.sentence);
    }
}

TEST(Convert, WritesThePathAndCommentsUnderTheName) {
    TempDir dir;
    const std::string drawing = SquareLineAndCircle("made for the test");
    ConversionOptions named;
    // The name is kept exactly as given, spaces included; it is normalized only when written, as
    // the check after reading shows.
    named.name = "  A name given ";
    const Conversion c = Convert(ConvertInput::Bytes(drawing, "plate.dxf"), named);
    EXPECT_EQ(c.name, "  A name given ");
    ASSERT_TRUE(c.kept());
    EXPECT_TRUE(Contains(c.comments, "made for the test")) << c.comments;

    const std::string path = dir / "out.pvp";
    // An empty name argument writes the conversion's own name; "other" below overrides it.
    ASSERT_TRUE(WritePattern(c, path, "", nullptr).ok());
    PatternContents contents;
    ASSERT_TRUE(ReadPatternFile(path, contents).ok());
    EXPECT_EQ(contents.name, NormalizePatternName(c.name));
    EXPECT_EQ(contents.comments, c.comments);
    ASSERT_EQ(contents.points.size(), c.path.size());
    for (std::size_t i = 0; i < c.path.size(); ++i) {
        // The pattern stores floats, so each coordinate is compared after the same cast.
        EXPECT_EQ(contents.points[i].x, static_cast<float>(c.path[i].x));
        EXPECT_EQ(contents.points[i].y, static_cast<float>(c.path[i].y));
    }
    ASSERT_TRUE(WritePattern(c, path, "other", nullptr).ok());
    ASSERT_TRUE(ReadPatternFile(path, contents).ok());
    EXPECT_EQ(contents.name, "other");

    // Nothing to write: no file, and no log line.
    const Conversion failed = Convert(ConvertInput::File(dir / "gone.dxf"), ConversionOptions());
    const Failure nothing = WritePattern(failed, dir / "none.pvp", "none", nullptr);
    EXPECT_EQ(nothing.code, FailureCode::kNothingToWrite);
    // An empty message means no log line is written for this failure.
    EXPECT_TRUE(nothing.message.empty());
    // Nothing was written at the target path, so reading it yields no bytes.
    EXPECT_TRUE(ReadFileBytes(dir / "none.pvp").empty());
}

}  // namespace
