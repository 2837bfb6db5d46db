/*
 * Turns a Failure into the plain sentence people read rather than its log line. The code chooses
 * the wording, and two helpers append the system's reason or the DXF line number only when the
 * failure carries one.
 */
#include "base/failure.h"

#include <cstring>

namespace {

// ": <the system's reason>" when there is one.
std::string Reason(int syserror) {
    // A syserror of 0 means no system error was recorded, so nothing is appended and the sentence
    // ends after its fixed text.
    return syserror != 0 ? std::string(": ") + std::strerror(syserror) : std::string();
}

// " at line <n>" when the line is known.
std::string AtLine(long line) {
    return line > 0 ? " at line " + std::to_string(line) : std::string();
}

}  // namespace

std::string Failure::PlainSentence() const {
    switch (code) {
        case FailureCode::kNone:
            return std::string();
        case FailureCode::kCannotOpen:
            return "The file could not be opened" + Reason(syserror);
        case FailureCode::kCannotRead:
            return "The file could not be read" + Reason(syserror);
        case FailureCode::kNotADrawing:
            return "The file is not a DXF drawing";
        case FailureCode::kEntity:
            return "The drawing could not be read" + AtLine(line);
        case FailureCode::kNoPath:
            return "The drawing holds no lines to stitch";
        case FailureCode::kNotFinite:
            return "The drawing holds a coordinate that is not a finite number" + AtLine(line);
        case FailureCode::kEmptyFileName:
            return "No file name was given";
        case FailureCode::kNotAPattern:
            return "The file is not a pattern file";
        case FailureCode::kDamagedPattern:
            return "The pattern file is damaged";
        case FailureCode::kSameFile:
            return "The copy would replace the pattern it is made from";
        case FailureCode::kNothingToWrite:
            return "There is no stitching path to save";
        case FailureCode::kDoesNotFit:
            return "The pattern does not fit a pattern file";
        case FailureCode::kCannotCreate:
            return "The pattern file could not be created" + Reason(syserror);
        case FailureCode::kWriteFailed:
            return "The pattern file could not be written" + Reason(syserror);
    }
    // Every enumerator returns inside the switch, so only a code value outside the enumeration,
    // such as an integer cast to FailureCode, reaches here.
    return "Something went wrong";
}
