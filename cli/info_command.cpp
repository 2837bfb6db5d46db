// pvconv-cli info: what a pattern file holds, without its password.
#include <charconv>

#include "base/c_locale.h"
#include "cli/cli_support.h"
#include "cli/commands.h"
#include "pattern/input_file.h"
#include "pattern/pattern_info.h"
#include "pattern/pattern_reader.h"

namespace {

// The same number for JSON: the double nearest the float's shortest text, which the JSON
// writer prints back as the same short text.
double JsonFloat(float value) {
    // The JSON number is the double parsed from ShortestFloatText, so the writer can print it back
    // as that same short text instead of the float's long widened digits.
    const std::string text = ShortestFloatText(value);
    double number = value;
    // When parsing fails, from_chars leaves number untouched, so the result falls back to the
    // float widened to double as set above.
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}

void PrintJson(const std::string& file, const PatternContents& contents,
               const PatternSummary& summary, std::FILE* out) {
    nlohmann::ordered_json line;
    line["file"] = file;
    line["generation"] = contents.generation;
    line["name"] = contents.name;
    line["points"] = contents.points.size();
    line["markers"] = summary.markers;
    // With no box, "bbox" is still written as null, so every line has the same keys.
    if (summary.has_box) {
        line["bbox"] = {{"minx", JsonFloat(summary.minx)},
                        {"miny", JsonFloat(summary.miny)},
                        {"maxx", JsonFloat(summary.maxx)},
                        {"maxy", JsonFloat(summary.maxy)}};
    } else {
        line["bbox"] = nullptr;
    }
    line["comments"] = contents.comments;
    // Counts the password check chunks; "passwordcheck" gives kPasswordCheckKind only when at
    // least one exists and is null when there are none.
    line["passwordchunks"] = contents.password_checks.size();
    line["passwordcheck"] = contents.password_checks.empty()
                                ? nlohmann::ordered_json()
                                : nlohmann::ordered_json(kPasswordCheckKind);
    line["wellformed"] = contents.well_formed;
    // "problem" holds text only for a file that is not well formed; for a well-formed one it is
    // null.
    line["problem"] =
        contents.well_formed ? nlohmann::ordered_json() : nlohmann::ordered_json(contents.problem);
    PrintJsonLine(out, line);
}

}  // namespace

int RunInfo(const InfoOptions& options, const CliIo& io) {
    bool all_good = true;
    for (const std::string& pattern : options.patterns) {
        PatternContents contents;
        // A named pipe or a device is refused unopened: reading it could wait for ever.
        const std::string refused = RefusedInputReason(pattern);
        // A refused input never reaches ReadPatternFile; its reason is reported as a kCannotOpen
        // failure.
        const Failure failure = refused.empty() ? ReadPatternFile(pattern, contents)
                                                : MakeFailure(FailureCode::kCannotOpen, refused);
        if (failure.failed()) {
            ReportError(io.err, "cannot read '%s': %s", pattern.c_str(), failure.message.c_str());
            // In JSON mode, an unreadable file still gets one line, carrying only "file" and
            // "error".
            if (options.json)
                PrintJsonLine(io.out, {{"file", pattern}, {"error", failure.message}});
            all_good = false;
            continue;
        }
        const PatternSummary summary = SummarizePattern(contents);
        if (options.json) {
            PrintJson(pattern, contents, summary, io.out);
        } else {
            const std::string text = DescribePattern(pattern, contents, summary);
            std::fwrite(text.data(), 1, text.size(), io.out);
            std::fflush(io.out);
        }
        // A file that was read but is not well formed still prints its description, yet the run
        // ends with kExitSomeFailed.
        if (!contents.well_formed) all_good = false;
    }
    return all_good ? kExitOk : kExitSomeFailed;
}
