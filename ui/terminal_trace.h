// Whether the program's trace lines reach the terminal. The trace narrates every step (a
// batch of a few hundred drawings writes megabytes of it), so it is shown only when asked
// for: the option --trace, or PVCONV_TRACE set to anything but "" or "0". Otherwise nothing
// is formatted at all. The log file "pvconv.log" is written either way.
#pragma once

#include <string>

#include "base/trace.h"

// Whether the arguments or the variable's value (null when unset) ask for the trace.
bool TraceRequested(int argc, const char* const* argv, const char* variable);

// Switched on or off for the whole process, before the first trace line.
void ShowTraceOnTerminal(bool on);
bool TraceOnTerminal();

// For the readers and checks: standard output when the trace was asked for, otherwise the
// empty sink, which nobody formats for.
TraceSink TerminalTrace();
// One trace line, a line feed appended, on standard output when the trace was asked for.
void TraceLine(const std::string& line);
