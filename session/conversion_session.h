// A batch of drawings converted into patterns that wait for the user's word, without any
// toolkit. The drawings are converted on worker threads; their results are reported in the
// order of the list, whichever thread finished first, with each drawing's trace written out
// whole in that order. The session keeps the tally of how the drawings ended and the
// patterns that wait to be saved or declined.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/failure.h"
#include "base/trace.h"
#include "convert/convert.h"

// How the finished files of a batch ended. Failed and unusable drawings are kept with their
// reason for the overview, as are the patterns the user declined.
struct BatchTally {
    int total = 0;
    int converted = 0;
    int issues = 0;
    int failed = 0;
    std::vector<std::string> notconverted;  // "name: reason"
    std::vector<std::string> declined;

    int done() const { return converted + issues + failed; }
};

struct BatchOptions {
    bool whole = false;    // every drawing as a whole drawing (an SVG drawing always is)
    bool retrace = true;   // the whole-drawing mode stitches back instead of jumping
    unsigned workers = 0;  // threads converting at once; 0 for one per processor
    // Receives the batch's narration: for each reported drawing a line before, the reader's
    // trace, and a line after. Empty: the narration is not made at all.
    TraceSink trace;
};

// One drawing's result as the status page shows it.
struct ConvertedFile {
    std::string file;
    ConversionOutcome outcome = ConversionOutcome::kFailed;
    // What follows "Processing: 'file'... " on the status page, ending with a line feed:
    // the route's figures, the reason, the outcome and what the default mode left out.
    std::string status;
    std::size_t index = 0;  // place in the batch's list, from 0
};

// What a batch reports, always on the thread that asks the session to report.
struct BatchReports {
    // A drawing's result, in list order.
    std::function<void(const ConvertedFile& converted, const BatchTally& tally)> fileconverted;
    // Every file was reported, or the batch was stopped (stopped then).
    std::function<void(const BatchTally& tally, bool stopped)> batchfinished;
};

// The last line of a batch: the plain closing line when every file converted cleanly,
// otherwise how the files ended; a stopped batch says how far it came.
std::string BatchSummary(const BatchTally& tally, bool stopped);

// "  hint: ..." for what the whole-drawing mode would add to a default conversion (leftout
// as DescribeLeftOut gives it), with its line feed; empty when nothing is left out.
std::string LeftOutHintLine(const std::string& leftout);

class ConversionSession {
public:
    ConversionSession();
    ~ConversionSession();
    ConversionSession(const ConversionSession&) = delete;
    ConversionSession& operator=(const ConversionSession&) = delete;

    // Sets up a batch of the files of dir (in list order), whose workers start at the first
    // Report; pending patterns and the tally start afresh. A batch still running is dropped
    // first.
    void Start(const std::string& dir, std::vector<std::string> files, const BatchOptions& options);
    bool Running() const { return !filestoconvert.empty(); }

    // Reports finished drawings in list order to reports, at most most of them: each leaves
    // filestoconvert, a kept pattern joins conversions, and the last one finishes the batch.
    // With wait the next result is waited for; without, only results already there are
    // reported. Returns how many were reported.
    std::size_t Report(const BatchReports& reports, bool wait, std::size_t most);

    // Ends a running batch: what was reported stays, the drawings not reported are named in
    // the tally, and nothing more is reported. False when no batch runs.
    bool Stop(const BatchReports& reports);

    // Drops the batch and every pending pattern.
    void Discard();

    // Writes the front pending pattern to path under name (the log receives the writer's
    // lines); it stays pending.
    Failure SaveFront(const std::string& path, const std::string& name, std::FILE* log);
    // The same, and a saved pattern leaves the pending ones; a failed save keeps it.
    Failure AcceptFront(const std::string& path, const std::string& name, std::FILE* log);
    // The front pending pattern is dropped and named among the declined ones.
    void DeclineFront();

    // The drawings still to be reported, in list order.
    std::vector<std::string> filestoconvert;
    // The patterns waiting for Accept or Decline, front first.
    std::vector<Conversion> conversions;
    // How many patterns the last batch kept.
    int totalconversions = 0;
    // The name the pattern writer's log lines start with ("NAME() Wrote out ...").
    std::string writerlogname;
    BatchTally tally;

private:
    class Runner;
    void EndRunner();
    void Finish(const BatchReports& reports, bool stopped);

    std::string dir_;
    BatchOptions options_;
    bool started_ = false;
    std::unique_ptr<Runner> runner_;
    // Runners of stopped batches whose drawings in hand are still converting; their results
    // are dropped, and they are waited for before the next batch starts.
    std::vector<std::unique_ptr<Runner>> stopped_;
};
