// pvconv-cli convert: DXF drawings to pattern files, converted and saved exactly as the
// wizard converts a batch and accepts each result under its proposed name.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cli/cli_support.h"
#include "cli/commands.h"
#include "convert/convert.h"
#include "convert/in_order.h"
#include "pattern/file_names.h"
#include "pattern/input_file.h"

namespace {

// The writer's log lines and failures start as the program's log has them.
constexpr char kWriterLogName[] = "VOVApp::WriteFile";

const char* OutcomeName(ConversionOutcome outcome) {
    switch (outcome) {
        case ConversionOutcome::kSuccess:
            return "success";
        case ConversionOutcome::kIssues:
            return "issues";
        case ConversionOutcome::kNoPattern:
            return "nopattern";
        case ConversionOutcome::kFailed:
            break;
    }
    return "failed";
}

// ConvertDxfFile joins directory and name with "/" only when the directory text holds a
// '/', as the wizard does; a relative directory without one is spelled "./dir".
std::string ConversionDirectory(const std::string& dir) {
    return dir.find('/') == std::string::npos ? "./" + dir : dir;
}

std::string WithoutTrailingSlashes(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

struct FileReport {
    std::string file;
    Conversion conversion;
    std::string output;       // path written; empty when none
    std::string write_error;  // why the pattern could not be written
    // When an earlier input of the run has the drawing's name: the name it would have had and
    // that input; the pattern is then saved under a numbered name.
    std::string renamedfrom, takenby;
};

// "  whole drawing: 3 runs, 2 jumps, ..." and "  hint: ..." lines, each with its line feed.
std::string ModeLines(const Conversion& conversion) {
    if (!conversion.whole()) {
        return conversion.hint.empty()
                   ? std::string()
                   : "  hint: --whole would also stitch " + conversion.hint + "\n";
    }
    const std::string figures = DescribeFigures(conversion);
    return figures.empty() ? figures : "  " + figures + "\n";
}

void PrintHuman(const FileReport& report, std::FILE* out) {
    const char* file = report.file.c_str();
    const Conversion& conversion = report.conversion;
    const std::string what = DescribeOutcome(conversion);
    if (!conversion.kept()) {
        std::fprintf(out, "%s: %s\n", file, what.c_str());
    } else if (report.output.empty()) {
        std::fprintf(out, "%s: %s, not saved: %s\n", file, what.c_str(),
                     report.write_error.c_str());
    } else {
        std::fprintf(out, "%s: %s, saved as '%s'%s\n", file, what.c_str(), report.output.c_str(),
                     RenamedNote(report.renamedfrom, report.takenby).c_str());
    }
    std::fputs(ModeLines(conversion).c_str(), out);
    std::fflush(out);
}

void PrintJson(const FileReport& report, std::FILE* out) {
    const Conversion& conversion = report.conversion;
    nlohmann::ordered_json line;
    line["file"] = report.file;
    line["result"] = conversion.failure.status();
    line["outcome"] = OutcomeName(conversion.outcome);
    if (!conversion.issue.empty()) line["issue"] = conversion.issue;
    line["paths"] = conversion.figures.paths;
    line["points"] = conversion.figures.points;
    line["output"] =
        report.output.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(report.output);
    if (!report.write_error.empty()) line["error"] = report.write_error;
    if (!report.output.empty() && !report.renamedfrom.empty()) {
        line["renamedfrom"] = report.renamedfrom;
        line["takenby"] = report.takenby;
    }
    if (conversion.outcome == ConversionOutcome::kFailed) {
        line["reason"] = conversion.failure.message;
        line["line"] = conversion.failure.line;
    }
    if (conversion.whole()) {
        const ConversionFigures& f = conversion.figures;
        line["mode"] = "whole";
        line["runs"] = f.route.runs;
        line["jumps"] = f.route.jumps;
        line["stitched"] = f.route.stitchedlength;
        line["jumplength"] = f.route.jumplength;
        line["retraced"] = f.route.retracedlength;
        line["skipped"] = f.skipped;
        line["hidden"] = f.hidden;
        line["paperspace"] = f.paperspace;
    } else if (!conversion.hint.empty()) {
        line["wholehint"] = conversion.hint;
    }
    PrintJsonLine(out, line);
}

// A one-line "[3/120] name" indicator on a terminal, for batches long enough to wait for.
// Nothing is shown when standard error is piped or the output is JSON for a program.
class Progress {
public:
    Progress(std::FILE* err, std::size_t total, bool json)
        : err_(err), total_(total), enabled_(!json && total > kFewFiles && isatty(fileno(err))) {}
    ~Progress() { Clear(); }

    void Show(std::size_t index, const std::string& file) {
        if (!enabled_) return;
        std::fprintf(err_, "\r\033[K[%zu/%zu] %s", index, total_, file.c_str());
        std::fflush(err_);
        shown_ = true;
    }
    // Removes the indicator, so that result lines never mix with it.
    void Clear() {
        if (!shown_) return;
        std::fputs("\r\033[K", err_);
        std::fflush(err_);
        shown_ = false;
    }

private:
    static constexpr std::size_t kFewFiles = 3;
    std::FILE* err_;
    std::size_t total_;
    bool enabled_;
    bool shown_ = false;
};

// One drawing to convert: reported as file, read as dir + separator + name, saved as
// patternname (see NameJobs).
struct Job {
    Job(std::string file_, std::string dir_, std::string name_)
        : file(std::move(file_)), dir(std::move(dir_)), name(std::move(name_)) {}
    std::string file, dir, name;
    std::string patternname;
    std::string renamedfrom, takenby;  // see FileReport
};

// What converting one drawing gives, held until it is its turn to be reported.
struct Converted {
    FileReport report;
    std::string trace;    // the reader's trace, when kept for later (--trace with several workers)
    std::string log;      // the writer's log (--trace)
    std::string refused;  // why the input was not even opened
};

// Gives each drawing the name its pattern is saved under, before any is converted: its own
// name (the file name without its extension, trimmed and cut), unless an earlier drawing of
// the run has that name; then a numbered one. No pattern of the run replaces another, and the
// names do not depend on which drawings convert or on the order the workers finish in.
void NameJobs(std::vector<Job>& jobs) {
    std::vector<std::string> wanted;
    wanted.reserve(jobs.size());
    for (const Job& job : jobs) {
        wanted.push_back(NormalizePatternName(PatternNameFromFileName(job.name)));
    }
    const std::vector<DistinctName> names =
        DistinctNames(wanted, [](const std::string& name, unsigned number) {
            return NumberedName(name, number, kPatternNameBytes);
        });
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        jobs[i].patternname = names[i].name;
        if (names[i].takenby != DistinctName::kNoIndex) {
            jobs[i].renamedfrom = wanted[i];
            jobs[i].takenby = jobs[names[i].takenby].file;
        }
    }
}

// Converts dir/name and writes its pattern file when the outcome keeps one. Touches no
// shared state, so drawings can be converted on several threads at once.
Converted ConvertJob(const Job& job, const ConvertOptions& options, const TraceSink& trace) {
    Converted converted;
    FileReport& report = converted.report;
    report.file = job.file;

    // A directory, named pipe or device named like a drawing is refused unopened.
    const std::string input = JoinPath(job.dir, job.name);
    const std::string refused = RefusedInputReason(input);
    if (!refused.empty()) {
        report.conversion.failure = MakeFailure(FailureCode::kCannotOpen, refused);
        converted.refused = "cannot read '" + input + "': " + refused;
        return converted;
    }

    ConversionOptions conversion;
    conversion.mode = options.whole ? ConvertMode::kWhole : ConvertMode::kDefault;
    conversion.tolerance = options.tolerance;
    conversion.retrace = options.retrace;
    conversion.name = job.patternname;
    // Nobody listens to the trace unless it was asked for: no line is formatted then.
    conversion.trace = trace;
    const std::string readdir = ConversionDirectory(job.dir);
    report.conversion =
        Convert(ConvertInput::File(readdir + PathSeparatorFor(readdir) + job.name), conversion);
    if (report.conversion.kept()) {
        const std::string path = JoinPath(options.out_dir, job.patternname + ".pvp");
        LogCapture log(options.trace);
        const Failure failure =
            WritePattern(report.conversion, path, job.patternname, log.stream(), kWriterLogName);
        if (failure.ok()) {
            report.output = path;
            report.renamedfrom = job.renamedfrom;
            report.takenby = job.takenby;
        } else {
            report.write_error = failure.message;
            if (report.write_error.empty()) report.write_error = "cannot write '" + path + "'";
        }
        converted.log = log.Text();
    }
    return converted;
}

// Reports converted drawings in the order of the jobs, whichever thread converted them.
class Reporter {
public:
    Reporter(const ConvertOptions& options, const CliIo& io, Progress& progress)
        : options_(options), io_(io), progress_(progress) {}

    // Reports one drawing. True when its pattern file was written.
    bool Report(const Converted& converted);

private:
    // The file's result line, the progress indicator cleared first.
    void Print(const FileReport& report);

    const ConvertOptions& options_;
    const CliIo& io_;
    Progress& progress_;
};

// Adds every DXF and SVG entry of a directory, in byte order of their names. False when the
// directory cannot be listed; an empty one is only pointed out.
bool ListDrawings(const std::string& dir, std::vector<Job>& jobs, std::FILE* err) {
    std::vector<std::string> names;
    if (ListDirectory(dir, names) != 0) {
        ReportError(err, "cannot read directory '%s': %s", dir.c_str(), std::strerror(errno));
        return false;
    }
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const std::string& name) { return !IsDrawingName(name); }),
                names.end());
    if (names.empty()) ReportError(err, "no DXF files in '%s'", dir.c_str());
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) jobs.emplace_back(JoinPath(dir, name), dir, name);
    return true;
}

bool Reporter::Report(const Converted& converted) {
    const FileReport& report = converted.report;
    if (!converted.refused.empty()) ReportError(io_.err, "%s", converted.refused.c_str());
    std::fwrite(converted.trace.data(), 1, converted.trace.size(), io_.err);
    if (report.output.empty() && !report.write_error.empty()) {
        ReportError(io_.err, "%s", report.write_error.c_str());
    }
    // With --trace the writer's log follows whatever the write reports.
    std::fwrite(converted.log.data(), 1, converted.log.size(), io_.err);
    if (report.conversion.failure.syserror != 0) {
        ReportError(io_.err, "cannot read '%s': %s", report.file.c_str(),
                    std::strerror(report.conversion.failure.syserror));
    }

    Print(report);
    return !report.output.empty();
}

void Reporter::Print(const FileReport& report) {
    progress_.Clear();
    if (options_.json) {
        PrintJson(report, io_.out);
    } else {
        PrintHuman(report, io_.out);
    }
}

// Converts the jobs on workers threads and reports them in order. Every job writes a file of
// its own (NameJobs), so the jobs can run in any order. One at a time, the trace goes out while
// the drawing is read; with several workers each drawing's trace is kept and goes out with its
// result.
bool ConvertAll(const std::vector<Job>& jobs, unsigned workers, const ConvertOptions& options,
                const CliIo& io, Progress& progress, Reporter& reporter) {
    TraceSink direct;
    if (options.trace) {
        direct = [&io](const std::string& text) {
            std::fwrite(text.data(), 1, text.size(), io.err);
        };
    }
    // A worker that runs far ahead of the reporting would pile up results: it waits while
    // more than this many finished drawings are waiting to be reported. A result is a few
    // lines of text, so the window is wide enough for the other workers to go on with small
    // drawings while one converts a large one; a kept trace can be long, so with --trace
    // the window is narrow.
    const std::size_t ahead = (options.trace ? 4 : 64) * static_cast<std::size_t>(workers);
    bool all_written = true;
    if (!jobs.empty()) progress.Show(1, jobs[0].file);
    RunInOrderOf<Converted>(
        jobs.size(), workers, ahead,
        [&](std::size_t i) {
            if (workers < 2) return ConvertJob(jobs[i], options, direct);
            std::string trace;
            TraceSink sink;
            if (options.trace) sink = [&trace](const std::string& text) { trace += text; };
            Converted converted = ConvertJob(jobs[i], options, sink);
            converted.trace = std::move(trace);
            return converted;
        },
        [&](std::size_t i, Converted&& converted) {
            if (!reporter.Report(converted)) all_written = false;
            if (i + 1 < jobs.size()) progress.Show(i + 2, jobs[i + 1].file);
        });
    return all_written;
}

}  // namespace

int RunConvert(const ConvertOptions& options, const CliIo& io) {
    if (CheckOutputDirectory(options.out_dir, io.err) != 0) return kExitUsage;

    std::vector<Job> jobs;
    bool all_written = true;
    for (const std::string& input : options.inputs) {
        if (KindOfInput(input) == InputKind::kDirectory) {
            if (!ListDrawings(WithoutTrailingSlashes(input), jobs, io.err)) all_written = false;
        } else {
            jobs.emplace_back(input, DirName(input), BaseName(input));
        }
    }

    NameJobs(jobs);

    Progress progress(io.err, jobs.size(), options.json);
    Reporter reporter(options, io, progress);
    const unsigned workers = static_cast<unsigned>(
        std::min<std::size_t>(jobs.size(), options.jobs > 0 ? options.jobs : 1));
    if (!ConvertAll(jobs, workers, options, io, progress, reporter)) all_written = false;
    return all_written ? kExitOk : kExitSomeFailed;
}
