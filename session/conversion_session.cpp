#include "session/conversion_session.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "convert/in_order.h"
#include "pattern/file_names.h"

namespace {

std::string Plural(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Why a drawing could not be converted: the message of the reader's failure value.
std::string FailureReason(const Conversion& conversion) {
    return conversion.failure.message.empty() ? std::string("the drawing could not be read")
                                              : conversion.failure.message;
}

// What follows "Processing: 'file'... " on the status page.
std::string StatusOf(const Conversion& conversion) {
    std::string status;
    // Runs, jumps and lengths of the route, before the outcome line.
    const std::string figures = DescribeFigures(conversion);
    if (!figures.empty()) status += figures + ". ";
    switch (conversion.outcome) {
        case ConversionOutcome::kFailed:
            status += "Conversion failed: " + FailureReason(conversion) + "\n";
            break;
        case ConversionOutcome::kIssues:
            // Why, when several paths are not the reason.
            if (!conversion.issue.empty()) status += conversion.issue + ". ";
            break;
        case ConversionOutcome::kNoPattern:
        case ConversionOutcome::kSuccess:
            break;
    }
    status += OutcomeStatusText(conversion.outcome);
    return status + LeftOutHintLine(conversion.hint);
}

// A drawing converted, held until it is its turn to be reported.
struct Converted {
    ConvertedFile report;
    Conversion conversion;
    std::string trace;  // the reader's trace, written out when the drawing is reported
};

unsigned WorkersFor(const BatchOptions& options, std::size_t files) {
    unsigned workers = options.workers;
    if (workers == 0) workers = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(workers, files)));
}

}  // namespace

// Converts the files of one batch on worker threads (ConvertInOrder, driven from a thread of
// its own) and keeps the results, in list order, until the session takes them. At most a
// window of results waits, so that finished patterns do not pile up while the program is
// busy elsewhere.
class ConversionSession::Runner {
public:
    Runner(const std::string& dir, const std::vector<std::string>& files,
           const BatchOptions& options) {
        const std::string separator = PathSeparatorFor(dir);
        for (const std::string& file : files) {
            inputs_.push_back(ConvertInput::File(dir + separator + file));
        }
        options_.mode = options.whole ? ConvertMode::kWhole : ConvertMode::kDefault;
        options_.retrace = options.retrace;
        // Each drawing's trace is kept and comes, on the runner's thread, just before its
        // result; a batch nobody follows formats none.
        if (options.trace) options_.trace = [this](const std::string& text) { trace_ += text; };
        const unsigned workers = WorkersFor(options, files.size());
        window_ = std::size_t{16} * workers;
        thread_ = std::thread([this, files, workers] {
            ConvertInOrder(
                inputs_, options_, workers,
                [this, &files](std::size_t index, Conversion&& conversion) {
                    Converted converted;
                    converted.report.file = files[index];
                    converted.report.index = index;
                    converted.report.outcome = conversion.outcome;
                    converted.report.status = StatusOf(conversion);
                    converted.conversion = std::move(conversion);
                    converted.trace = std::move(trace_);
                    trace_.clear();
                    Keep(std::move(converted));
                },
                &stop_);
            std::lock_guard<std::mutex> lock(mutex_);
            finished_ = true;
            ready_.notify_all();
        });
    }
    ~Runner() {
        Stop();
        thread_.join();
    }
    // Workers take no further drawing; those in hand are finished and dropped.
    void Stop() {
        stop_ = true;
        std::lock_guard<std::mutex> lock(mutex_);
        room_.notify_all();
    }
    // The next result in list order, waited for when wait; nothing when it is not there.
    std::optional<Converted> Next(bool wait) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (wait) ready_.wait(lock, [this] { return !done_.empty() || finished_; });
        if (done_.empty()) return std::nullopt;
        std::optional<Converted> converted = std::move(done_.front());
        done_.pop_front();
        room_.notify_all();
        return converted;
    }

private:
    void Keep(Converted&& converted) {
        std::unique_lock<std::mutex> lock(mutex_);
        room_.wait(lock, [this] { return stop_ || done_.size() < window_; });
        if (stop_) return;
        done_.push_back(std::move(converted));
        ready_.notify_all();
    }

    std::vector<ConvertInput> inputs_;
    ConversionOptions options_;
    std::string trace_;  // the trace of the drawing whose result comes next
    std::size_t window_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable ready_, room_;
    std::deque<Converted> done_;
    bool finished_ = false;
    std::thread thread_;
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

ConversionSession::ConversionSession() = default;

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

std::size_t ConversionSession::Report(const BatchReports& reports, bool wait, std::size_t most) {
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
        if (options_.trace) {
            options_.trace("convertpage2, filestoconvert.size()>0\n" + converted->trace +
                           "done with: " + file + "\n");
        }
        switch (converted->report.outcome) {
            case ConversionOutcome::kFailed:
                tally.notconverted.push_back(file + ": " + FailureReason(converted->conversion));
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
        if (converted->conversion.kept()) conversions.push_back(std::move(converted->conversion));
        filestoconvert.erase(filestoconvert.begin());
        reports.fileconverted(converted->report, tally);
        if (filestoconvert.empty()) Finish(reports, false);
    }
    return reported;
}

bool ConversionSession::Stop(const BatchReports& reports) {
    if (filestoconvert.empty()) return false;
    tally.total = std::max(tally.total, tally.done() + static_cast<int>(filestoconvert.size()));
    // The overview names the drawings the batch did not reach, like those that failed.
    for (const std::string& file : filestoconvert) {
        tally.notconverted.push_back(file + ": the batch was stopped before it");
    }
    filestoconvert.clear();
    Finish(reports, true);
    return true;
}

void ConversionSession::Finish(const BatchReports& reports, bool stopped) {
    EndRunner();
    if (tally.total < tally.done()) tally.total = tally.done();
    totalconversions = static_cast<int>(conversions.size());
    reports.batchfinished(tally, stopped);
}

void ConversionSession::Discard() {
    EndRunner();
    filestoconvert.clear();
    conversions.clear();
}

Failure ConversionSession::SaveFront(const std::string& path, const std::string& name,
                                     std::FILE* log) {
    if (conversions.empty()) return MakeFailure(FailureCode::kNothingToWrite, std::string());
    return WritePattern(conversions.front(), path, name, log, writerlogname);
}

Failure ConversionSession::AcceptFront(const std::string& path, const std::string& name,
                                       std::FILE* log) {
    Failure written = SaveFront(path, name, log);
    if (written.ok()) conversions.erase(conversions.begin());
    return written;
}

void ConversionSession::DeclineFront() {
    if (conversions.empty()) return;
    tally.declined.push_back(conversions.front().name);
    conversions.erase(conversions.begin());
}
