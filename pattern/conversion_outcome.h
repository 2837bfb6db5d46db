// How the conversion of one drawing ended, in the words of the batch's status text.
#pragma once

enum class ConversionOutcome {
    kFailed,     // Parse returned -1: no pattern
    kNoPattern,  // parsed, but no usable path
    kSuccess,    // one path
    kIssues,     // several paths (the first is the longest), or an issue that says why not
};

// The issue of a drawing read to the end of its data without meeting its EOF line.
inline constexpr char kCutShortIssue[] =
    "the drawing ends before its EOF line: it may be cut short";

// The status-text line for an outcome ("Successful Conversion.\n" and so on); empty for a
// failed parse, which leaves its line without an outcome.
const char* OutcomeStatusText(ConversionOutcome outcome);

// True for the outcomes whose record is kept for confirmation and saving.
inline bool OutcomeKeepsRecord(ConversionOutcome outcome) {
    return outcome == ConversionOutcome::kSuccess || outcome == ConversionOutcome::kIssues;
}
