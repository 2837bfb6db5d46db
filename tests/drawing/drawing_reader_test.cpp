// The drawing reader: sections, tables, blocks, entity values, bounds and faults.
#include "drawing/drawing_reader.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "drawing/drawing_text.h"
#include "support/corpus_files.h"

using namespace drawingtest;

namespace {

// Collects everything one read produces: the return status, the layers, blocks and header values
// in context, every entity handed to the callback, and the error.
struct ReadResult {
    int status = 0;
    DrawingContext context;
    std::vector<Entity> entities;
    DrawingError error;
};

// Reads a drawing from memory with the given limits. The callback copies each entity and returns
// true, so reading continues to the end.
ReadResult ReadText(const std::string& text, const DrawingLimits& limits = DrawingLimits()) {
    ReadResult result;
    result.status = ReadDrawingMemory(
        text.data(), text.size(), limits, result.context,
        [&result](Entity& entity, DrawingError&) {
            // The entity is pushed as an lvalue reference, so push_back stores a copy that
            // outlives the callback.
            result.entities.push_back(entity);
            // Returning false would stop the read with status -1, as CallbackStopsTheRead shows.
            return true;
        },
        result.error);
    return result;
}

TEST(DrawingReader, ReadsLayersBlocksAndModelSpace) {
    // Among the three layers, "Off" has a negative second argument and "FROZEN" a third argument
    // of 1. Both must read as hidden, while "Shown" must not.
    const std::string tables = Text({{0, "TABLE"}, {2, "LAYER"}, {70, "3"}}) +
                               LayerText("Shown", 7, 0) + LayerText("Off", -7, 0) +
                               LayerText("FROZEN", 3, 1) + Text({{0, "ENDTAB"}});
    const std::string blocks = BlockText("Part", 1, 2, LineText(0, 0, 1, 0) + LineText(1, 0, 1, 1));
    // The insert names the block "part" in lower case. The last LINE has group 67 set to 1, which
    // marks paper space.
    const std::string entities =
        LineText(0, 0, 5, 5, "Shown") + InsertText("part", 10, 10) +
        Text({{0, "TEXT"}, {8, "0"}, {1, "hello"}, {10, "0"}, {20, "0"}}) +
        Text({{0, "LINE"}, {8, "0"}, {67, "1"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}});
    // The header pair $INSUNITS / 70 lands in context.insunits.
    const ReadResult read = ReadText(Section("HEADER", Text({{9, "$INSUNITS"}, {70, "4"}})) +
                                     Drawing(entities, blocks, tables));
    ASSERT_EQ(read.status, 0) << read.error.Describe();
    EXPECT_EQ(read.context.insunits, 4);
    // Layer names are compared without regard to case: "shown" finds "Shown" and "Frozen" finds
    // "FROZEN".
    EXPECT_FALSE(read.context.LayerHidden("shown"));
    EXPECT_TRUE(read.context.LayerHidden("off"));
    EXPECT_TRUE(read.context.LayerHidden("Frozen"));
    // Block lookup also ignores case: "PART" finds the block read as "Part".
    const Block* part = read.context.FindBlock("PART");
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->base.x, 1.0);
    EXPECT_EQ(part->base.y, 2.0);
    ASSERT_EQ(part->entities.size(), 2u);
    // p1 holds the line's second point, as LineText(0, 0, 5, 5) giving p1.x = 5 below shows.
    EXPECT_EQ(part->entities[1].p1.y, 1.0);
    // The paper-space line is left out.
    ASSERT_EQ(read.entities.size(), 3u);
    EXPECT_EQ(read.entities[0].kind, EntityKind::kLine);
    EXPECT_EQ(read.entities[0].p1.x, 5.0);
    EXPECT_EQ(read.entities[1].kind, EntityKind::kInsert);
    EXPECT_EQ(read.entities[1].block, "part");
    // An entity type the reader has no fields for is still passed on, as kOther with its type name
    // kept.
    EXPECT_EQ(read.entities[2].kind, EntityKind::kOther);
    EXPECT_EQ(read.entities[2].type, "TEXT");
}

TEST(DrawingReader, EntityValues) {
    // LWPOLYLINE: each 10/20 pair starts a vertex and 42 sets that vertex's bulge. POLYLINE:
    // VERTEX entities follow, ended by SEQEND. SPLINE: 40 are knots, 41 weights, 10/20/30 control
    // points and 11/21/31 fit points. ELLIPSE: 40 ratio, 42 end. INSERT: 41 x scale, 50 rotation,
    // 70 columns, 71 rows, 45 row spacing.
    const std::string entities =
        Text({{0, "LWPOLYLINE"},
              {8, "0"},
              {90, "3"},
              {70, "1"},
              {38, "2.5"},
              {10, "0"},
              {20, "0"},
              {42, "0.5"},
              {10, "1"},
              {20, "0"},
              {10, "1"},
              {20, "1"},
              {42, "-1"},
              {210, "0"},
              {220, "0"},
              {230, "-1"}}) +
        Text({{0, "POLYLINE"}, {8, "0"},  {66, "1"},     {70, "8"},     {10, "0"},
              {20, "0"},       {30, "0"}, {0, "VERTEX"}, {8, "0"},      {10, "1"},
              {20, "2"},       {30, "3"}, {0, "VERTEX"}, {8, "0"},      {10, "4"},
              {20, "5"},       {30, "6"}, {42, "0.25"},  {0, "SEQEND"}, {8, "0"}}) +
        Text({{0, "SPLINE"}, {8, "0"},  {70, "4"}, {71, "2"}, {72, "6"}, {73, "3"}, {40, "0"},
              {40, "0"},     {40, "0"}, {40, "1"}, {40, "1"}, {40, "1"}, {41, "1"}, {41, "0.5"},
              {41, "1"},     {10, "1"}, {20, "0"}, {30, "0"}, {10, "1"}, {20, "1"}, {30, "0"},
              {10, "0"},     {20, "1"}, {30, "0"}, {11, "9"}, {21, "8"}, {31, "7"}}) +
        Text({{0, "ELLIPSE"},
              {8, "0"},
              {10, "1"},
              {20, "2"},
              {30, "0"},
              {11, "3"},
              {21, "0"},
              {31, "0"},
              {40, "0.5"},
              {41, "0"},
              {42, "1.5"}}) +
        Text({{0, "INSERT"},
              {8, "0"},
              {2, "B"},
              {10, "1"},
              {20, "2"},
              {41, "-1"},
              {50, "90"},
              {70, "3"},
              {71, "2"},
              {44, "10"},
              {45, "20"}});
    const ReadResult read = ReadText(Drawing(entities));
    ASSERT_EQ(read.status, 0) << read.error.Describe();
    ASSERT_EQ(read.entities.size(), 5u);
    const Entity& lw = read.entities[0];
    EXPECT_EQ(lw.flags, 1);
    EXPECT_EQ(lw.elevation, 2.5);
    ASSERT_EQ(lw.vertices.size(), 3u);
    // A 42 applies to the vertex read just before it. The second vertex has none, so its bulge
    // stays 0.
    EXPECT_EQ(lw.vertices[0].bulge, 0.5);
    EXPECT_EQ(lw.vertices[1].bulge, 0.0);
    EXPECT_EQ(lw.vertices[2].bulge, -1.0);
    // Groups 210/220/230 give the extrusion, here pointing down the z axis.
    EXPECT_EQ(lw.extrusion.z, -1.0);
    const Entity& poly = read.entities[1];
    EXPECT_EQ(poly.flags, 8);
    ASSERT_EQ(poly.vertices.size(), 2u);
    EXPECT_EQ(poly.vertices[1].position.z, 6.0);
    EXPECT_EQ(poly.vertices[1].bulge, 0.25);
    const Entity& spline = read.entities[2];
    EXPECT_EQ(spline.degree, 2);
    EXPECT_EQ(spline.flags, 4);
    EXPECT_EQ(spline.knots.size(), 6u);
    // Group 41 gives the weights, in file order.
    EXPECT_EQ(spline.weights, (std::vector<double>{1, 0.5, 1}));
    ASSERT_EQ(spline.controlpoints.size(), 3u);
    EXPECT_EQ(spline.controlpoints[1].y, 1.0);
    ASSERT_EQ(spline.fitpoints.size(), 1u);
    // The single 11/21/31 triple becomes one fit point with z = 7.
    EXPECT_EQ(spline.fitpoints[0].z, 7.0);
    const Entity& ellipse = read.entities[3];
    EXPECT_EQ(ellipse.p1.x, 3.0);
    EXPECT_EQ(ellipse.ratio, 0.5);
    EXPECT_EQ(ellipse.end, 1.5);
    const Entity& insert = read.entities[4];
    // A negative scale is kept as read.
    EXPECT_EQ(insert.scale.x, -1.0);
    // The rotation is stored as written in the file, in degrees.
    EXPECT_EQ(insert.rotation, 90.0);
    EXPECT_EQ(insert.columns, 3);
    EXPECT_EQ(insert.rows, 2);
    EXPECT_EQ(insert.rowspacing, 20.0);
}

// With no SEQEND, the vertex list ends at the next entity that is not a VERTEX, and that entity is
// still read.
TEST(DrawingReader, PolylineWithoutSeqendEndsAtTheNextEntity) {
    const std::string entities = Text({{0, "POLYLINE"},
                                       {8, "0"},
                                       {70, "0"},
                                       {0, "VERTEX"},
                                       {10, "1"},
                                       {20, "2"},
                                       {0, "VERTEX"},
                                       {10, "3"},
                                       {20, "4"}}) +
                                 LineText(0, 0, 1, 1);
    const ReadResult read = ReadText(Drawing(entities));
    ASSERT_EQ(read.status, 0);
    ASSERT_EQ(read.entities.size(), 2u);
    EXPECT_EQ(read.entities[0].vertices.size(), 2u);
    EXPECT_EQ(read.entities[1].kind, EntityKind::kLine);
}

// A missing ENDSEC or EOF, empty text, and text with only a 999 comment pair all end with status
// 0.
TEST(DrawingReader, FileWithoutEofOrSectionsEndsCleanly) {
    const ReadResult read =
        ReadText(Text({{0, "SECTION"}, {2, "ENTITIES"}}) + LineText(0, 0, 1, 0));
    EXPECT_EQ(read.status, 0);
    EXPECT_EQ(read.entities.size(), 1u);
    EXPECT_EQ(ReadText("").status, 0);
    EXPECT_EQ(ReadText("999\ncomment only\n").entities.size(), 0u);
}

TEST(DrawingReader, FaultsAndBoundsAreErrorsWithTheirLine) {
    DrawingLimits small;
    small.maxsplinedegree = 5;
    small.maxsplinepoints = 4;
    small.maxgridcells = 100;
    struct {
        const char* name;
        std::string text;
        const char* message;
        long line;
    } cases[] = {
        {"bad coordinate", Drawing(Text({{0, "LINE"}, {10, "1"}, {20, "x1"}})),
         "group code 20 needs a number, found \"x1\"", 10},
        {"infinite coordinate", Drawing(Text({{0, "LINE"}, {10, "1e999"}})),
         "group code 10 needs a number, found \"1e999\"", 8},
        {"truncated in a pair", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n",
         "the file ends after group code 10", 7},
        {"degree", Drawing(Text({{0, "SPLINE"}, {71, "6"}})),
         "too many degrees of a spline (more than 5)", 6},
        {"knots",
         Drawing(Text({{0, "SPLINE"}, {40, "0"}, {40, "0"}, {40, "0"}, {40, "0"}, {40, "1"}})),
         "too many knots in a spline (more than 4)", 6},
        {"control points",
         Drawing(Text({{0, "SPLINE"}, {10, "0"}, {10, "0"}, {10, "0"}, {10, "0"}, {10, "0"}})),
         "too many points in a spline (more than 4)", 6},
        {"grid", Drawing(Text({{0, "INSERT"}, {2, "B"}, {70, "11"}, {71, "10"}})),
         "too many cells in a block grid (more than 100)", 6},
        {"negative degree", Drawing(Text({{0, "SPLINE"}, {71, "-2"}})),
         "a spline of negative degree", 7},
    };
    // Each fault gives status -1 with the exact message and line. A grid of 11 columns by 10 rows
    // is 110 cells, past the limit of 100.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadResult read = ReadText(c.text, small);
        EXPECT_EQ(read.status, -1);
        EXPECT_EQ(read.error.message, c.message);
        EXPECT_EQ(read.error.line, c.line);
    }
}

// The callback sets the message and returns ++seen < 1, which is false for the first entity. So
// the second line never reaches it, the read returns -1, and the callback's message becomes the
// error.
TEST(DrawingReader, CallbackStopsTheRead) {
    const std::string text = Drawing(LineText(0, 0, 1, 0) + LineText(1, 0, 2, 0));
    DrawingContext context;
    DrawingError error;
    int seen = 0;
    const int status = ReadDrawingMemory(
        text.data(), text.size(), DrawingLimits(), context,
        [&seen](Entity&, DrawingError& failure) {
            failure.message = "stop";
            return ++seen < 1;
        },
        error);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(error.message, "stop");
}

// Every drawing of the corpus reads to its end, but for the three that are not whole DXF
// files: one cut off inside a pair, one that is not DXF at all, one with decimal commas.
TEST(DrawingReader, CorpusDrawingsRead) {
    // PVCONV_CORPUS gives the corpus root. The test is skipped, not failed, when no drawings are
    // found there.
    const std::string root = PVCONV_CORPUS;
    const std::vector<std::string> files = DxfFilesBelow(root);
    if (files.empty()) GTEST_SKIP() << "no corpus drawings under " << root;
    std::vector<std::string> failed;
    std::size_t entities = 0;
    for (const std::string& path : files) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr) << path;
        DrawingContext context;
        DrawingError error;
        const int status = ReadDrawing(
            file, DrawingLimits(), context,
            [&entities](Entity&, DrawingError&) {
                ++entities;
                return true;
            },
            error);
        std::fclose(file);
        // Only the file name after the last '/' is kept, so the expected list does not depend on
        // the root. Every failure must carry a message and a line above 0.
        if (status != 0) {
            failed.push_back(path.substr(path.rfind('/') + 1));
            EXPECT_FALSE(error.message.empty()) << path;
            EXPECT_GT(error.line, 0) << path;
            std::printf("  %s: %s\n", path.c_str(), error.Describe().c_str());
        }
    }
    std::printf("%zu drawings, %zu model-space entities, %zu unreadable\n", files.size(), entities,
                failed.size());
    // Sorted so the comparison does not depend on the order in which DxfFilesBelow lists the
    // files.
    std::sort(failed.begin(), failed.end());
    EXPECT_EQ(failed, (std::vector<std::string>{"entities__r1.4.dxf",
                                                "nothing-decimal-comma-separated.dxf", "top.dxf"}));
    // A lower bound on the model-space entities across all readable drawings.
    EXPECT_GT(entities, 90000u);
}

}  // namespace
