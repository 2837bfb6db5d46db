// What the default conversion leaves out: the counts from the drawing reader, and the look at
// the bytes that spares the reading when a drawing cannot hold anything to count.
#include "whole/default_hint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "drawing/drawing_text.h"
#include "drawing/group_reader.h"
#include "dxf/dxf_lib.h"
#include "support/corpus_files.h"
#include "support/temp_dir.h"

using namespace drawingtest;

namespace {

using Counts = std::map<std::string, std::size_t>;

std::string Vertex(double x, double y, const std::string& bulge = "") {
    Pairs pairs{{10, Num(x)}, {20, Num(y)}};
    if (!bulge.empty()) pairs.push_back({42, bulge});
    return Text(pairs);
}

std::string LwPolyline(int flags, const std::vector<std::string>& vertices) {
    std::string text = Text({{0, "LWPOLYLINE"},
                             {8, "0"},
                             {90, std::to_string(vertices.size())},
                             {70, std::to_string(flags)}});
    for (const std::string& v : vertices) text += v;
    return text;
}

std::string HiddenLayer(const std::string& name) {
    return Text({{0, "LAYER"}, {2, name}, {62, "-7"}, {70, "0"}});
}

Counts CountsOfFile(const std::string& path) { return LeftOutByDefault(path); }

Counts FullCountOfFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return {};
    const Counts counts = CountLeftOut(file);
    std::fclose(file);
    return counts;
}

// The counts from the bytes a default conversion of the file read, taken once the file is
// gone: they cannot come from a second reading.
Counts CountsOfDefaultReading(const std::string& path, const std::string& movedto,
                              std::size_t limit = LeftOutReading::kDefaultLimit) {
    LeftOutReading reading(limit);
    DxfLib record;
    record.trace = {};
    record.bytesink = &reading;
    record.Parse(path);
    EXPECT_EQ(0, std::rename(path.c_str(), movedto.c_str())) << path;
    const Counts counts = reading.Counts(path);
    EXPECT_EQ(0, std::rename(movedto.c_str(), path.c_str())) << path;
    return counts;
}

bool MayHold(const std::string& bytes) {
    std::FILE* file = OpenMemoryStream(bytes.data(), bytes.size());
    EXPECT_NE(file, nullptr);
    if (!file) return true;
    const bool may = MayHoldLeftOut(file);
    std::fclose(file);
    return may;
}

struct HintCase {
    const char* what;
    std::string drawing;
    Counts expected;
};

TEST(DefaultHint, CountsWhatTheDefaultModeLeavesOut) {
    const std::string line = LineText(0, 0, 1, 0);
    const std::string spline = Text({{0, "SPLINE"}, {8, "0"}, {70, "0"}, {71, "3"}});
    const std::string circle = Text({{0, "CIRCLE"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "2"}});
    const std::string ellipse =
        Text({{0, "ELLIPSE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "2"}, {21, "0"}, {40, "0.5"}});
    const std::string insert = Text({{0, "INSERT"}, {8, "0"}, {2, "B"}, {10, "0"}, {20, "0"}});
    const std::string minsert = Text({{0, "MINSERT"}, {8, "0"}, {2, "B"}, {10, "0"}, {20, "0"}});
    const std::string closed = LwPolyline(1, {Vertex(0, 0), Vertex(1, 0), Vertex(1, 1)});
    const std::string bulged = LwPolyline(0, {Vertex(0, 0, "0.5"), Vertex(1, 0)});
    const std::string oldpolyline = Text({{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, "1"}}) +
                                    Text({{0, "VERTEX"}, {8, "0"}, {10, "0"}, {20, "0"}}) +
                                    Text({{0, "VERTEX"}, {8, "0"}, {10, "1"}, {20, "0"}}) +
                                    Text({{0, "VERTEX"}, {8, "0"}, {10, "1"}, {20, "1"}}) +
                                    Text({{0, "SEQEND"}, {8, "0"}});
    const std::vector<HintCase> cases = {
        {"lines only", Drawing(line + line), {}},
        {"a spline", Drawing(line + spline), {{"SPLINE", 1}}},
        {"circles", Drawing(circle + line + circle), {{"CIRCLE", 2}}},
        {"an ellipse", Drawing(ellipse), {{"ELLIPSE", 1}}},
        {"block references", Drawing(insert + minsert), {{"INSERT", 1}, {"MINSERT", 1}}},
        {"a closed light polyline", Drawing(closed), {{"closing edge", 1}}},
        {"a bulged light polyline", Drawing(bulged), {{"bulged polyline", 1}}},
        {"a closed polyline with vertices", Drawing(oldpolyline), {{"closing edge", 1}}},
        {"an open polyline without bulges",
         Drawing(LwPolyline(0, {Vertex(0, 0), Vertex(1, 0), Vertex(1, 1)})),
         {}},
        // Type names are taken as written: other letter cases are other (unknown) types.
        {"names in lower case",
         Drawing(Text({{0, "spline"}, {8, "0"}}) + Text({{0, "Circle"}, {8, "0"}, {40, "1"}})),
         {}},
        {"a name padded with spaces",
         Drawing(Text({{0, "  SPLINE\t"}, {8, "0"}})),
         {{"SPLINE", 1}}},
        {"a name that is only a value", Drawing(LineText(0, 0, 1, 0, "SPLINE")), {}},
        {"on a hidden layer",
         Drawing(Text({{0, "CIRCLE"}, {8, "Off"}, {40, "1"}}), "", HiddenLayer("off")),
         {}},
        {"a spline inside a block only", Drawing(line, BlockText("B", 0, 0, spline), ""), {}},
        {"a drawing that fails to read", "0\nSECTION\n2\nENTITIES\n0\nSPLINE\nx\n", {}},
        {"CRLF line ends",
         [&] {
             std::string text = Drawing(spline + circle);
             std::string crlf;
             for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
             return crlf;
         }(),
         {{"CIRCLE", 1}, {"SPLINE", 1}}},
        // The default scan stops at a line "EOF" even where it is a value, here before the
        // end of its first block of the file; the entities after it still count.
        {"a text that reads EOF",
         Drawing(Text({{0, "TEXT"}, {8, "0"}, {1, "EOF"}}) + std::string(70000, ' ') + "\n" +
                 spline + circle),
         {{"CIRCLE", 1}, {"SPLINE", 1}}},
        // The default scan reads to the end for the count of a light polyline without one.
        {"a light polyline without its count",
         Drawing(spline + Text({{0, "LWPOLYLINE"}, {8, "0"}, {70, "1"}}) + circle),
         {{"CIRCLE", 1}, {"SPLINE", 1}}},
    };
    const TempDir dir;
    for (const HintCase& c : cases) {
        const std::string path = dir / "drawing.dxf";
        WriteFileBytes(path, c.drawing);
        EXPECT_EQ(CountsOfFile(path), c.expected) << c.what;
        EXPECT_EQ(FullCountOfFile(path), c.expected) << c.what;
        EXPECT_EQ(CountsOfDefaultReading(path, dir / "moved.dxf"), c.expected) << c.what;
    }
}

TEST(DefaultHint, AStreamTooLargeToKeepIsReadAgainByItsPath) {
    // The bytes of a stream that cannot be read again (here one in memory) are kept up to the
    // limit; beyond it the count reads the file at the path, if there is one.
    const TempDir dir;
    const std::string path = dir / "drawing.dxf";
    const std::string bytes = Drawing(LineText(0, 0, 1, 0) + Text({{0, "SPLINE"}, {8, "0"}}));
    WriteFileBytes(path, bytes);
    const auto counts = [&](std::size_t limit, bool overflows) {
        LeftOutReading reading(limit);
        DxfLib record;
        record.trace = {};
        record.bytesink = &reading;
        record.ParseStream(OpenMemoryStream(bytes.data(), bytes.size()));
        EXPECT_EQ(reading.overflowed(), overflows) << limit;
        EXPECT_EQ(reading.kept(), overflows ? 0 : bytes.size()) << limit;
        return reading.Counts(path);
    };
    EXPECT_EQ(counts(16, true), (Counts{{"SPLINE", 1}}));
    EXPECT_EQ(counts(LeftOutReading::kDefaultLimit, false), (Counts{{"SPLINE", 1}}));
    ASSERT_EQ(0, std::remove(path.c_str()));
    // Gone by then: nothing to count, but from the bytes kept.
    EXPECT_EQ(counts(16, true), Counts());
    EXPECT_EQ(counts(LeftOutReading::kDefaultLimit, false), (Counts{{"SPLINE", 1}}));
}

TEST(DefaultHint, ARegularFileIsNotKeptButReadAgainThroughItsOpenFile) {
    // Its bytes are looked at as they pass, none is kept; a drawing that names a counted kind
    // is read again from the file it was read from, even when its name has gone meanwhile.
    const TempDir dir;
    const std::string path = dir / "drawing.dxf";
    struct Case {
        std::string drawing;
        Counts expected;
    };
    // Past the first 64 KiB the reader reads, so that the name comes in a later read.
    const std::string padding = Text({{999, std::string(70000, 'x')}});
    const std::vector<Case> cases = {
        {Drawing(LineText(0, 0, 1, 0)), {}},
        {Drawing(LineText(0, 0, 1, 0) + Text({{0, "SPLINE"}, {8, "0"}})), {{"SPLINE", 1}}},
        {Drawing(padding + Text({{0, "CIRCLE"}, {8, "0"}, {40, "1"}})), {{"CIRCLE", 1}}},
    };
    for (const Case& c : cases) {
        WriteFileBytes(path, c.drawing);
        LeftOutReading reading;
        DxfLib record;
        record.trace = {};
        record.bytesink = &reading;
        record.Parse(path);
        EXPECT_EQ(reading.kept(), 0u);
        EXPECT_FALSE(reading.overflowed());
        ASSERT_EQ(0, std::remove(path.c_str()));
        EXPECT_EQ(reading.Counts(path), c.expected) << c.drawing.substr(0, 200);
    }
}

TEST(DefaultHint, TheLookFindsNamesAcrossTheBytesTaken) {
    // A name cut into pieces by the takes is found in the bytes of a stream taken bit by bit,
    // whatever the pieces' sizes.
    const std::string drawing = Drawing(
        LineText(0, 0, 1, 0) +
        Text({{0, "ELLIPSE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "2"}, {21, "0"}, {40, "0.5"}}) +
        Text({{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, "1"}}) +
        Text({{0, "VERTEX"}, {8, "0"}, {10, "0"}, {20, "0"}}) +
        Text({{0, "VERTEX"}, {8, "0"}, {10, "1"}, {20, "0"}}) +
        Text({{0, "VERTEX"}, {8, "0"}, {10, "1"}, {20, "1"}}) + Text({{0, "SEQEND"}, {8, "0"}}));
    const std::string lines = Drawing(LineText(0, 0, 1, 0));
    for (std::size_t piece = 1; piece <= 17; ++piece) {
        LeftOutReading reading;
        LeftOutReading plain;
        for (std::size_t at = 0; at < drawing.size(); at += piece) {
            reading.Take(drawing.data() + at, std::min(piece, drawing.size() - at));
        }
        for (std::size_t at = 0; at < lines.size(); at += piece) {
            plain.Take(lines.data() + at, std::min(piece, lines.size() - at));
        }
        EXPECT_EQ(reading.Counts("/nonexistent"), (Counts{{"ELLIPSE", 1}, {"closing edge", 1}}))
            << piece;
        EXPECT_EQ(plain.Counts("/nonexistent"), Counts()) << piece;
    }
}

TEST(DefaultHint, NothingFromAStreamThatBroke) {
    LeftOutReading reading;
    const std::string bytes = Drawing(Text({{0, "SPLINE"}, {8, "0"}}));
    reading.Take(bytes.data(), bytes.size());
    EXPECT_EQ(reading.Counts("/nonexistent"), (Counts{{"SPLINE", 1}}));
    reading.Broken();
    EXPECT_EQ(reading.Counts("/nonexistent"), Counts());
}

TEST(DefaultHint, NothingForWhatIsNoRegularFile) {
    const TempDir dir;
    EXPECT_EQ(CountsOfFile(dir.path()), Counts());
    EXPECT_EQ(CountsOfFile(dir / "missing.dxf"), Counts());
}

TEST(DefaultHint, TheLookAtTheBytesFindsEveryCountedName) {
    struct Case {
        const char* bytes;
        bool may;
    };
    const std::vector<Case> cases = {
        {"", false},
        {"LINE\nARC\nLWPOLYLIN\nSPLIN\nCIRCL\nELLIPS\nINSER\nPOLYLIN\n", false},
        {"spline circle ellipse insert polyline", false},
        {"SPLINE", true},
        {"CIRCLE", true},
        {"ELLIPSE", true},
        {"INSERT", true},
        {"MINSERT", true},
        {"POLYLINE", true},
        {"LWPOLYLINE", true},
        // Part of a longer word or value still counts: the look is for bytes, not lines.
        {"xSPLINEx", true},
        {"PPPRRRCIRCLE", true},
    };
    for (const Case& c : cases) EXPECT_EQ(MayHold(c.bytes), c.may) << c.bytes;
    // Each name at every place of a few dozen bytes of look-alikes (the look goes sixteen
    // bytes at a time, each beside the byte before it), and the look-alikes alone.
    const std::string filler = "ARC\nIRE\nPOLYLIN\nRERIRC\nSPLIN\n";
    EXPECT_FALSE(MayHold(filler + filler));
    for (const std::string name : {"SPLINE", "CIRCLE", "ELLIPSE", "INSERT", "POLYLINE"}) {
        for (std::size_t at = 0; at <= 2 * filler.size(); ++at) {
            std::string bytes = filler + filler;
            bytes.insert(at, name);
            EXPECT_TRUE(MayHold(bytes)) << name << " at " << at;
        }
    }
}

TEST(DefaultHint, TheLookAtTheBytesFindsNamesAcrossItsBlocks) {
    // The bytes are looked at a megabyte at a time: names lying across the seam between two
    // blocks, at the very end and right after it.
    const std::size_t block = std::size_t{1} << 20;
    for (const std::string name : {"SPLINE", "ELLIPSE", "POLYLINE", "INSERT"}) {
        for (std::size_t at = block - name.size() - 1; at <= block + 1; ++at) {
            std::string bytes(block + 16, 'x');
            bytes.replace(at, name.size(), name);
            EXPECT_TRUE(MayHold(bytes)) << name << " at " << at;
        }
        std::string twoblocks(2 * block + 3, 'x');
        twoblocks.replace(twoblocks.size() - name.size(), name.size(), name);
        EXPECT_TRUE(MayHold(twoblocks)) << name << " at the end";
        // A name cut in two by something else in between is no name.
        std::string cut(block + 16, 'x');
        cut.replace(block - 3, name.size() + 1, name.substr(0, 3) + "\n" + name.substr(3));
        EXPECT_FALSE(MayHold(cut)) << name << " cut";
    }
}

TEST(DefaultHint, SkippingTheReadingNeverChangesTheCounts) {
    std::vector<std::string> files = DxfFilesBelow(PVCONV_CORPUS);
    const std::vector<std::string> fixtures = DxfFilesBelow(PVCONV_TEST_DATA);
    files.insert(files.end(), fixtures.begin(), fixtures.end());
    if (files.empty()) GTEST_SKIP() << "no drawings";
    std::size_t withcounts = 0;
    for (const std::string& path : files) {
        const Counts full = FullCountOfFile(path);
        EXPECT_EQ(CountsOfFile(path), full) << path;
        EXPECT_EQ(CountLeftOutOf(ReadFileBytes(path)), full) << path;
        // What a default conversion looks at, the file read once.
        LeftOutReading reading;
        DxfLib record;
        record.trace = {};
        record.bytesink = &reading;
        record.Parse(path);
        EXPECT_EQ(reading.Counts(path), full) << path;
        if (!full.empty()) ++withcounts;
    }
    // The comparison means something only if some drawings have counts.
    EXPECT_GT(withcounts, 0u);
}

}  // namespace
