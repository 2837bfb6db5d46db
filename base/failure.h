// Why an operation of the core did not give its result, as a value: what kind of fault it
// was, the message exactly as the log shows it, and where in the input it was found. The
// message is formatted once, where the fault is found; the GUI log, the command-line tool and
// the tests all read the same value instead of reading log text back. It reads two ways: the
// log line (LogLine, unchanged from what the log has always said) and a plain sentence for
// people (PlainSentence).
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

    // The line the log file has for this failure, without its line feed; empty for a silent
    // one and for no failure.
    const std::string& LogLine() const { return message; }
    // What went wrong in a plain sentence without a full stop, for people rather than the
    // log: "The file could not be opened: No such file or directory", "The drawing holds no
    // lines to stitch", "The drawing could not be read at line 12". Empty for no failure.
    std::string PlainSentence() const;
};

// A log line of a core routine that the caller names: "NAME() text" for the routine the
// caller's log calls NAME; only text when name is empty. The core names no caller itself.
inline std::string NamedLogLine(const std::string& name, const std::string& text) {
    return name.empty() ? text : name + "() " + text;
}

inline Failure MakeFailure(FailureCode code, std::string message) {
    Failure failure;
    failure.code = code;
    failure.message = std::move(message);
    return failure;
}
