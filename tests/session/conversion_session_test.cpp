// The conversion batch without a window: drawings converted on worker threads and reported
// in list order, with the trace of each written out whole in that order; Stop; saving and
// declining the pending patterns.
#include "session/conversion_session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/generate.h"
#include "support/temp_dir.h"

namespace {

// Records what the session reports, as a status page would show it.
class Recorder {
public:
    Recorder() {
        reports.fileconverted = [this](const ConvertedFile& converted, const BatchTally& tally) {
            FileConverted(converted, tally);
        };
        reports.batchfinished = [this](const BatchTally& tally, bool stopped) {
            BatchFinished(tally, stopped);
        };
    }
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    void FileConverted(const ConvertedFile& converted, const BatchTally& tally) {
        status += "Processing: '" + converted.file + "'... " + converted.status;
        indexes.push_back(converted.index);
        done.push_back(tally.done());
    }
    void BatchFinished(const BatchTally& tally, bool stopped) {
        status += BatchSummary(tally, stopped);
        ++finished;
        laststopped = stopped;
    }

    BatchReports reports;
    std::string status;
    std::vector<std::size_t> indexes;
    std::vector<int> done;
    int finished = 0;
    bool laststopped = false;
};

// A square of LINEs at x, joined into one path.
std::string Square(double x) {
    DxfText dxf;
    const Point corners[] = {{x, 0}, {x + 10, 0}, {x + 10, 10}, {x, 10}};
    for (int i = 0; i < 4; ++i) dxf.Line(corners[i], corners[(i + 1) % 4]);
    return dxf.Finish();
}

// Two squares far apart: two paths, converted with possible issues.
std::string TwoSquares() {
    DxfText dxf;
    for (double x : {0.0, 100.0}) {
        const Point corners[] = {{x, 0}, {x + 10, 0}, {x + 10, 10}, {x, 10}};
        for (int i = 0; i < 4; ++i) dxf.Line(corners[i], corners[(i + 1) % 4]);
    }
    return dxf.Finish();
}

// A square and a lone CIRCLE the default conversion leaves out.
std::string SquareAndCircle() {
    std::string text = Square(0);
    const std::size_t end = text.rfind("0\nENDSEC");
    text.insert(end, "0\nCIRCLE\n8\n0\n10\n50\n20\n50\n30\n0\n40\n5\n");
    return text;
}

struct Batch {
    std::string trace;
    std::string status;
    std::vector<std::string> names;  // of the pending patterns
    BatchTally tally;
};

// Runs a whole batch of dir's files with workers threads, reporting one file per step
// as the timer's steps do.
Batch RunBatch(const std::string& dir, const std::vector<std::string>& files, unsigned workers,
               bool whole = false) {
    Batch batch;
    {
        ConversionSession session;
        BatchOptions options;
        options.workers = workers;
        options.whole = whole;
        options.trace = [&batch](const std::string& text) { batch.trace += text; };
        session.Start(dir, files, options);
        Recorder recorder;
        while (session.Running()) {
            EXPECT_EQ(session.Report(recorder.reports, true, 1), 1u);
        }
        EXPECT_EQ(recorder.finished, 1);
        batch.status = recorder.status;
        batch.tally = session.tally;
        for (const Conversion& record : session.conversions) batch.names.push_back(record.name);
        EXPECT_EQ(session.totalconversions, static_cast<int>(session.conversions.size()));
    }
    return batch;
}

class ConversionSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The first drawing is large, so that workers finish the small ones after it first.
        Add("a_large.dxf", MakeWorkload(Workload::kChain, 40000));
        Add("b_square.dxf", Square(0));
        Add("c_broken.dxf", "0\nSECTION\n2\nHEADER\n0\nENDSEC\n0\nEOF\n");
        Add("d_two.dxf", TwoSquares());
        Add("e_circle.dxf", SquareAndCircle());
        for (int i = 0; i < 12; ++i) Add("f_square" + std::to_string(i) + ".dxf", Square(i * 20));
    }
    void Add(const std::string& name, const std::string& text) {
        WriteFileBytes(dir / name, text);
        files.push_back(name);
    }

    TempDir dir;
    std::vector<std::string> files;
};

// Whatever order the workers finish in, the status lines, the trace and the pending patterns
// come in list order, as one worker gives them.
TEST_F(ConversionSessionTest, WorkersReportInListOrderWithEachTraceWhole) {
    const Batch one = RunBatch(dir.path(), files, 1);
    for (unsigned workers : {2u, 4u}) {
        SCOPED_TRACE(workers);
        const Batch many = RunBatch(dir.path(), files, workers);
        EXPECT_EQ(many.status, one.status);
        EXPECT_EQ(many.trace, one.trace);
        EXPECT_EQ(many.names, one.names);
        EXPECT_EQ(many.tally.notconverted, one.tally.notconverted);
    }
    // Each drawing's trace stands between its own opening and closing lines.
    std::string expected;
    std::size_t at = 0;
    for (const std::string& file : files) {
        const std::string opening = "convertpage2, filestoconvert.size()>0\n";
        const std::string closing = "done with: " + file + "\n";
        ASSERT_EQ(one.trace.compare(at, opening.size(), opening), 0) << file;
        const std::size_t end = one.trace.find(closing, at);
        ASSERT_NE(end, std::string::npos) << file;
        EXPECT_EQ(one.trace.find("convertpage2", at + opening.size()) > end, true) << file;
        at = end + closing.size();
    }
    EXPECT_EQ(at, one.trace.size());
    EXPECT_EQ(one.tally.total, static_cast<int>(files.size()));
    EXPECT_EQ(one.tally.failed, 1);
    EXPECT_EQ(one.tally.notconverted,
              std::vector<std::string>{"c_broken.dxf: DxfLib::Parse() Unable to find the "
                                       "ENTITIES line, not a Dxf file"});
    EXPECT_EQ(one.names.size(), files.size() - 1);
    EXPECT_EQ(one.names.front(), "a_large");
}

// The default mode says on the drawing's line what the whole-drawing mode would add.
TEST_F(ConversionSessionTest, TheDefaultModeNamesWhatItLeftOut) {
    const Batch batch = RunBatch(dir.path(), {"e_circle.dxf", "b_square.dxf"}, 2);
    EXPECT_EQ(batch.status,
              "Processing: 'e_circle.dxf'... Successful Conversion.\n"
              "  hint: 'Stitch the whole drawing' would also stitch 1 CIRCLE\n"
              "Processing: 'b_square.dxf'... Successful Conversion.\n"
              "All files have been converted, please hit 'Next'\n");
    const Batch whole = RunBatch(dir.path(), {"e_circle.dxf"}, 1, true);
    EXPECT_EQ(whole.status.find("hint"), std::string::npos) << whole.status;
}

// Stop ends the batch at once: what was reported stays, the rest is named as not reached,
// and nothing more is reported, although the workers had finished drawings ahead.
TEST_F(ConversionSessionTest, StopEndsTheBatchAfterWhatWasReported) {
    ConversionSession session;
    BatchOptions options;
    options.workers = 2;
    session.Start(dir.path(), files, options);
    Recorder recorder;
    ASSERT_EQ(session.Report(recorder.reports, true, 1), 1u);
    ASSERT_EQ(session.Report(recorder.reports, true, 1), 1u);
    EXPECT_TRUE(session.Stop(recorder.reports));
    EXPECT_TRUE(recorder.laststopped);
    EXPECT_FALSE(session.Running());
    EXPECT_EQ(session.Report(recorder.reports, true, 10), 0u);
    EXPECT_FALSE(session.Stop(recorder.reports));
    EXPECT_EQ(recorder.finished, 1);
    EXPECT_EQ(session.conversions.size(), 2u);
    EXPECT_EQ(session.totalconversions, 2);
    EXPECT_EQ(session.tally.notconverted.size(), files.size() - 2);
    EXPECT_EQ(session.tally.notconverted.front(), "c_broken.dxf: the batch was stopped before it");
    const std::string summary = "Stopped after 2 of " + std::to_string(files.size()) +
                                " files: 2 converted, 0 with possible issues, 0 failed, please "
                                "hit 'Next'\n";
    EXPECT_EQ(recorder.status.substr(recorder.status.size() - summary.size()), summary);
    // A new batch starts afresh, while the dropped one's workers may still be busy.
    session.Start(dir.path(), {"b_square.dxf"}, options);
    EXPECT_TRUE(session.conversions.empty());
    EXPECT_EQ(session.Report(recorder.reports, true, 5), 1u);
    EXPECT_EQ(session.tally.total, 1);
    EXPECT_EQ(session.conversions.size(), 1u);
}

// Reporting without waiting shows only what is there and never blocks.
TEST_F(ConversionSessionTest, ReportingWithoutWaitingTakesWhatIsDone) {
    ConversionSession session;
    session.Start(dir.path(), files, BatchOptions());
    Recorder recorder;
    std::size_t reported = 0;
    while (session.Running()) reported += session.Report(recorder.reports, false, 1000);
    EXPECT_EQ(reported, files.size());
    EXPECT_EQ(recorder.indexes.size(), files.size());
    for (std::size_t i = 0; i < recorder.indexes.size(); ++i) {
        EXPECT_EQ(recorder.indexes[i], i);
        EXPECT_EQ(recorder.done[i], static_cast<int>(i + 1));
    }
}

// Accept writes the front pattern and moves on; a failed save keeps it; Decline names it.
TEST_F(ConversionSessionTest, AcceptAndDeclineTakeTheFrontPattern) {
    ConversionSession session;
    session.Start(dir.path(), {"b_square.dxf", "e_circle.dxf", "f_square1.dxf"}, BatchOptions());
    Recorder recorder;
    while (session.Running()) session.Report(recorder.reports, true, 1);
    ASSERT_EQ(session.conversions.size(), 3u);
    std::FILE* log = std::tmpfile();
    const Failure refused = session.AcceptFront(dir.path() + "/missing/b.pvp", "b", log);
    EXPECT_TRUE(refused.failed());
    EXPECT_EQ(session.conversions.size(), 3u);
    EXPECT_TRUE(session.AcceptFront(dir / "b.pvp", "b", log).ok());
    EXPECT_FALSE(ReadFileBytes(dir / "b.pvp").empty());
    ASSERT_EQ(session.conversions.size(), 2u);
    EXPECT_EQ(session.conversions.front().name, "e_circle");
    session.DeclineFront();
    EXPECT_EQ(session.tally.declined, std::vector<std::string>{"e_circle"});
    EXPECT_EQ(session.conversions.front().name, "f_square1");
    session.Discard();
    EXPECT_TRUE(session.conversions.empty());
    std::fclose(log);
}

}  // namespace
