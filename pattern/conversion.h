// Converting one DXF file of a folder into a pattern record, as the GUI batch and the
// command-line tool both do it.
#pragma once

#include <string>

#include "dxf/dxf_lib.h"
#include "pattern/conversion_outcome.h"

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

// The outcome of a parse that gave failure, from what record holds: kFailed for a failure,
// kNoPattern without a usable path, kSuccess for one path, kIssues for several or for a
// drawing cut short. Writes the batch's outcome trace line ("no plines in dxf", "emply
// pline", "possible issues") through record.trace.
ConversionResult ClassifyParse(const Failure& failure, const DxfLib& record);

// Sets record.patternname from the file name, parses dir + separator + filename and
// classifies the result. Writes the batch's outcome trace line ("no plines in dxf",
// "emply pline", "possible issues") through record.trace.
ConversionResult ConvertDxfFile(const std::string& dir, const std::string& filename,
                                DxfLib& record);

// A kept pattern of a drawing that ended before its EOF line becomes kIssues with
// kCutShortIssue; other results stay as they are.
void NoteCutShort(bool eofline, ConversionResult& result);
