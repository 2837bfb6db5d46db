// Why an operation of the core did not give its result, as a value: what kind of fault it
// was, the message exactly as the log shows it, and where in the input it was found. The
// message is formatted once, where the fault is found; the GUI log, the command-line tool and
// the tests all read the same value instead of reading log text back.
#pragma once

#include <string>

enum class FailureCode {
    kNone,            // no failure: the operation gave its result
    kCannotOpen,      // the input could not be opened (syserror says why)
    kCannotRead,      // the input could be opened but not read (syserror says why)
    kNotADrawing,     // no ENTITIES section: not a DXF drawing
    kEntity,          // an entity could not be decoded
    kNoPath,          // the drawing holds nothing to stitch
    kNotFinite,       // a coordinate is not a finite number
    kEmptyFileName,   // an input or output name is empty
    kNotAPattern,     // the input is not a pattern file (foreign magic or too short)
    kDamagedPattern,  // a pattern file whose chunks do not lead up to its end chunk
    kSameFile,        // the output would replace the input
    kNothingToWrite,  // no path, or a path without points
    kDoesNotFit,      // a value does not fit the pattern file format
    kCannotCreate,    // the output file could not be created
    kWriteFailed,     // writing, flushing or renaming the output failed
};

struct Failure {
    FailureCode code = FailureCode::kNone;
    // The log line that reports the fault, without its line feed; empty for a silent one.
    std::string message;
    // The DXF line (from 1) where reading stopped; 0 when not known or not a drawing.
    long line = 0;
    // The byte offset in a pattern file where the fault lies; -1 when not known.
    long long offset = -1;
    // The system's error number of a failed open, read or write (the code tells which); 0
    // otherwise.
    int syserror = 0;

    bool ok() const { return code == FailureCode::kNone; }
    bool failed() const { return code != FailureCode::kNone; }
    // 0 for success and -1 for a failure, as the status codes of the log report them.
    int status() const { return ok() ? 0 : -1; }
};

inline Failure MakeFailure(FailureCode code, std::string message) {
    Failure failure;
    failure.code = code;
    failure.message = std::move(message);
    return failure;
}
