/*
 * Turns the parse of one DXF drawing into a ConversionResult. ConvertDxfFile names the record
 * after the file, parses the joined path and hands the failure and the record to ClassifyParse.
 * ClassifyParse picks the outcome from the failure and the parsed polylines, then lets
 * NoteCutShort mark a kept result as kIssues when the drawing lacks its EOF line.
 * OutcomeStatusText turns the final outcome into its status line.
 */
#include "pattern/conversion.h"

#include "pattern/file_names.h"

ConversionResult ClassifyParse(const Failure& failure, const DxfLib& record) {
    ConversionResult result;
    result.failure = failure;
    if (result.failure.failed()) {
        result.outcome = ConversionOutcome::kFailed;
    } else if (record.plines.empty()) {
        if (record.trace) record.trace("no plines in dxf\n");
        result.outcome = ConversionOutcome::kNoPattern;
    } else if (record.plines.size() == 1) {
        if (record.plines[0].ps.empty()) {
            if (record.trace) record.trace("emply pline\n");
            result.outcome = ConversionOutcome::kNoPattern;
        } else {
            result.outcome = ConversionOutcome::kSuccess;
        }
    } else {
        result.outcome = ConversionOutcome::kIssues;
    }
    // This runs after the outcome is chosen, so a one-path kSuccess becomes kIssues with
    // kCutShortIssue when eofline is false; kFailed and kNoPattern are left alone. The trace below
    // comes after this step, so a cut-short drawing also logs "possible issues".
    NoteCutShort(record.eofline, result);
    if (result.outcome == ConversionOutcome::kIssues && record.trace)
        record.trace("possible issues\n");
    return result;
}

ConversionResult ConvertDxfFile(const std::string& dir, const std::string& filename,
                                DxfLib& record) {
    record.patternname = PatternNameFromFileName(filename);
    const Failure failure = record.Parse(dir + PathSeparatorFor(dir) + filename);
    return ClassifyParse(failure, record);
}

void NoteCutShort(bool eofline, ConversionResult& result) {
    if (eofline || !OutcomeKeepsRecord(result.outcome)) return;
    result.outcome = ConversionOutcome::kIssues;
    result.issue = kCutShortIssue;
}

const char* OutcomeStatusText(ConversionOutcome outcome) {
    switch (outcome) {
        case ConversionOutcome::kNoPattern:
            return "No pattern found inside DXF, unsupported\n";
        case ConversionOutcome::kSuccess:
            return "Successful Conversion.\n";
        case ConversionOutcome::kIssues:
            return "Pattern converted with possible issues, verify on next screen.\n";
        case ConversionOutcome::kFailed:
            // kFailed returns the empty string below, so a failed parse adds no outcome line.
            break;
    }
    return "";
}
