// Converting one DXF file of a folder into a pattern record, as the GUI batch and the
// command-line tool both do it.
#pragma once

#include <string>

#include "dxf/dxf_lib.h"

enum class ConversionOutcome {
    kFailed,     // Parse returned -1: no pattern
    kNoPattern,  // parsed, but no usable path
    kSuccess,    // one path
    kIssues,     // several paths (the first is the longest), or an issue that says why not
};

// The issue of a drawing read to the end of its data without meeting its EOF line.
inline constexpr char kCutShortIssue[] =
    "the drawing ends before its EOF line: it may be cut short";

struct ConversionResult {
    ConversionOutcome outcome = ConversionOutcome::kFailed;
    // Why the drawing failed (outcome kFailed): the reader's message, which reads well on its
    // own, the line where reading stopped and, for a file that cannot be opened or read, the
    // system's error number. No failure for the other outcomes.
    Failure failure;
    // Why a kept pattern may not be what the drawing holds (kCutShortIssue), with outcome
    // kIssues; empty when there is no such reason (several paths say it on their own).
    std::string issue;

    // The reader's status: 0 when the drawing was read, -1 when it failed.
    int parseresult() const { return failure.status(); }
};

// Sets record.patternname from the file name, parses dir + separator + filename and
// classifies the result. Writes the batch's outcome trace line ("no plines in dxf",
// "emply pline", "possible issues") through record.trace.
ConversionResult ConvertDxfFile(const std::string& dir, const std::string& filename,
                                DxfLib& record);

// A kept pattern of a drawing that ended before its EOF line becomes kIssues with
// kCutShortIssue; other results stay as they are.
void NoteCutShort(bool eofline, ConversionResult& result);

// The status-text line for an outcome ("Successful Conversion.\n" and so on); empty for a
// failed parse, which leaves its line without an outcome.
const char* OutcomeStatusText(ConversionOutcome outcome);

// True for the outcomes whose record is kept for confirmation and saving.
inline bool OutcomeKeepsRecord(ConversionOutcome outcome) {
    return outcome == ConversionOutcome::kSuccess || outcome == ConversionOutcome::kIssues;
}
