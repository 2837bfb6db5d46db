#include "session/conversion_session.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "pattern/file_names.h"
#include "pattern/pattern_writer.h"
#include "svg/svg_conversion.h"
#include "whole/default_hint.h"
#include "whole/whole_record.h"

namespace {

std::string Plural(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Why a drawing could not be converted: the message of the reader's failure value.
std::string FailureReason(const ConversionResult& result) {
    return result.failure.message.empty() ? std::string("the drawing could not be read")
                                          : result.failure.message;
}

// A drawing converted on a worker, held until it is its turn to be reported.
struct Converted {
    ConvertedFile report;
    ConversionResult result;
    DxfLib record;
    std::string trace;  // the reader's trace, written out when the drawing is reported
};

// Converts dir/file the way the batch does. Touches no shared state.
Converted ConvertOne(const std::string& dir, const std::string& file, const BatchOptions& options) {
    Converted converted;
    converted.report.file = file;
    DxfLib& record = converted.record;
    record.trace = [&converted](const std::string& text) { converted.trace += text; };
    std::string& status = converted.report.status;
    ConversionResult& result = converted.result;
    LeftOutReading leftout;
    // An SVG drawing has no other conversion than the whole-drawing one.
    const bool whole = options.whole || IsSvgName(file);
    if (whole) {
        WholeOptions wholeoptions;
        wholeoptions.retrace = options.retrace;
        WholeResult figures;
        result = ConvertWholeDrawingFile(dir, file, wholeoptions, record, figures);
        // Runs, jumps and lengths of the route, before the outcome line.
        const std::string described = DescribeWholeResult(figures);
        if (!described.empty()) status += described + ". ";
    } else {
        // The default conversion hands the bytes it reads to leftout, which counts from them
        // what the whole-drawing mode would add: the drawing is read once.
        record.bytesink = &leftout;
        result = ConvertDxfFile(dir, file, record);
        record.bytesink = nullptr;
    }
    switch (result.outcome) {
        case ConversionOutcome::kFailed:
            status += "Conversion failed: " + FailureReason(result) + "\n";
            break;
        case ConversionOutcome::kIssues:
            // Why, when several paths are not the reason.
            if (!result.issue.empty()) status += result.issue + ". ";
            break;
        case ConversionOutcome::kNoPattern:
        case ConversionOutcome::kSuccess:
            break;
    }
    status += OutcomeStatusText(result.outcome);
    if (!whole && (result.failure.ok() || result.failure.code == FailureCode::kNoPath)) {
        const std::size_t paths = record.plines.size();
        status += LeftOutHintLine(DescribeLeftOut(
            leftout.Counts(dir + PathSeparatorFor(dir) + file), paths > 1 ? paths - 1 : 0));
    }
    // The kept record narrates to standard output again, as every record does.
    record.trace = StdoutTrace();
    converted.report.outcome = result.outcome;
    return converted;
}

unsigned WorkersFor(const BatchOptions& options, std::size_t files) {
    unsigned workers = options.workers;
    if (workers == 0) workers = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(workers, files)));
}

}  // namespace

// Converts the files of one batch on worker threads and hands the results out in list
// order. A worker does not run more than a window of results ahead of the reporting, so
// that finished patterns do not pile up while one large drawing holds the front.
class ConversionSession::Runner {
public:
    Runner(std::string dir, std::vector<std::string> files, const BatchOptions& options)
        : dir_(std::move(dir)), files_(std::move(files)), options_(options), done_(files_.size()) {
        const unsigned workers = WorkersFor(options_, files_.size());
        ahead_ = std::size_t{16} * workers;
        for (unsigned t = 0; t < workers; ++t) threads_.emplace_back([this] { Work(); });
    }
    ~Runner() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        room_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }
    // Workers take no further drawing; those in hand are finished and dropped.
    void Stop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        room_.notify_all();
    }
    // The next result in list order, waited for when wait; nothing when it is not there.
    std::optional<Converted> Next(bool wait) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (reported_ == files_.size()) return std::nullopt;
        if (wait) {
            ready_.wait(lock, [this] { return done_[reported_].has_value(); });
        } else if (!done_[reported_]) {
            return std::nullopt;
        }
        std::optional<Converted> converted = std::move(done_[reported_]);
        done_[reported_].reset();
        converted->report.index = reported_;
        ++reported_;
        lock.unlock();
        room_.notify_all();
        return converted;
    }

private:
    void Work() {
        for (;;) {
            std::size_t index;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                room_.wait(lock, [this] {
                    return stopping_ || next_ == files_.size() || next_ < reported_ + ahead_;
                });
                if (stopping_ || next_ == files_.size()) return;
                index = next_++;
            }
            Converted converted = ConvertOne(dir_, files_[index], options_);
            std::lock_guard<std::mutex> lock(mutex_);
            done_[index] = std::move(converted);
            ready_.notify_all();
        }
    }

    const std::string dir_;
    const std::vector<std::string> files_;
    const BatchOptions options_;
    std::vector<std::optional<Converted>> done_;
    std::size_t ahead_ = 0;
    std::size_t next_ = 0;      // the next drawing a worker takes
    std::size_t reported_ = 0;  // results handed out so far
    bool stopping_ = false;
    std::mutex mutex_;
    std::condition_variable ready_, room_;
    std::vector<std::thread> threads_;
};

std::string BatchSummary(const BatchTally& tally, bool stopped) {
    std::string opening;
    if (stopped) {
        opening = "Stopped after " + std::to_string(tally.done()) + " of " +
                  Plural(tally.total, "file", "files");
    } else if (tally.issues == 0 && tally.failed == 0) {
        return "All files have been converted, please hit 'Next'\n";
    } else {
        opening = "Finished " + Plural(tally.total, "file", "files");
    }
    return opening + ": " + std::to_string(tally.converted) + " converted, " +
           std::to_string(tally.issues) + " with possible issues, " + std::to_string(tally.failed) +
           " failed, please hit 'Next'\n";
}

std::string LeftOutHintLine(const std::string& leftout) {
    if (leftout.empty()) return std::string();
    return "  hint: 'Stitch the whole drawing' would also stitch " + leftout + "\n";
}

ConversionSession::ConversionSession(std::FILE* trace) : trace_(trace) {}

ConversionSession::~ConversionSession() = default;

void ConversionSession::EndRunner() {
    if (!runner_) return;
    runner_->Stop();
    stopped_.push_back(std::move(runner_));
}

void ConversionSession::Start(const std::string& dir, std::vector<std::string> files,
                              const BatchOptions& options) {
    EndRunner();
    stopped_.clear();  // waits for drawings still in hand from an earlier batch
    filestoconvert = std::move(files);
    conversions.clear();
    totalconversions = 0;
    tally = BatchTally();
    tally.total = static_cast<int>(filestoconvert.size());
    // The workers start at the first report: a batch begins with its first step.
    dir_ = dir;
    options_ = options;
    started_ = false;
}

std::size_t ConversionSession::Report(ConversionObserver& observer, bool wait, std::size_t most) {
    std::size_t reported = 0;
    if (!started_ && !filestoconvert.empty()) {
        runner_ = std::make_unique<Runner>(dir_, filestoconvert, options_);
        started_ = true;
    }
    while (reported < most && runner_ && !filestoconvert.empty()) {
        std::optional<Converted> converted = runner_->Next(wait && reported == 0);
        if (!converted) break;
        ++reported;
        const std::string& file = converted->report.file;
        std::fputs("convertpage2, filestoconvert.size()>0\n", trace_);
        std::fwrite(converted->trace.data(), 1, converted->trace.size(), trace_);
        std::fprintf(trace_, "done with: %s\n", file.c_str());
        std::fflush(trace_);
        switch (converted->report.outcome) {
            case ConversionOutcome::kFailed:
                tally.notconverted.push_back(file + ": " + FailureReason(converted->result));
                ++tally.failed;
                break;
            case ConversionOutcome::kNoPattern:
                tally.notconverted.push_back(file + ": no pattern found inside the drawing");
                ++tally.failed;
                break;
            case ConversionOutcome::kSuccess:
                ++tally.converted;
                break;
            case ConversionOutcome::kIssues:
                ++tally.issues;
                break;
        }
        if (OutcomeKeepsRecord(converted->report.outcome)) {
            conversions.push_back(std::move(converted->record));
        }
        filestoconvert.erase(filestoconvert.begin());
        observer.FileConverted(converted->report, tally);
        if (filestoconvert.empty()) Finish(observer, false);
    }
    return reported;
}

bool ConversionSession::Stop(ConversionObserver& observer) {
    if (filestoconvert.empty()) return false;
    tally.total = std::max(tally.total, tally.done() + static_cast<int>(filestoconvert.size()));
    // The overview names the drawings the batch did not reach, like those that failed.
    for (const std::string& file : filestoconvert) {
        tally.notconverted.push_back(file + ": the batch was stopped before it");
    }
    filestoconvert.clear();
    Finish(observer, true);
    return true;
}

void ConversionSession::Finish(ConversionObserver& observer, bool stopped) {
    EndRunner();
    if (tally.total < tally.done()) tally.total = tally.done();
    totalconversions = static_cast<int>(conversions.size());
    observer.BatchFinished(tally, stopped);
}

void ConversionSession::Discard() {
    EndRunner();
    filestoconvert.clear();
    conversions.clear();
}

Failure ConversionSession::SaveFront(const std::string& path, const std::string& name,
                                     std::FILE* log) {
    if (conversions.empty()) return MakeFailure(FailureCode::kNothingToWrite, std::string());
    return WritePatternFile(conversions.front(), path, name, log);
}

Failure ConversionSession::AcceptFront(const std::string& path, const std::string& name,
                                       std::FILE* log) {
    Failure written = SaveFront(path, name, log);
    if (written.ok()) conversions.erase(conversions.begin());
    return written;
}

void ConversionSession::DeclineFront() {
    if (conversions.empty()) return;
    tally.declined.push_back(conversions.front().patternname);
    conversions.erase(conversions.begin());
}
