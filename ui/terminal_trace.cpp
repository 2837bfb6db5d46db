/*
 * TraceRequested only reads the arguments and the value it is given; the one process-wide switch
 * is set by ShowTraceOnTerminal and read by TerminalTrace and TraceLine on each call.
 */
#include "ui/terminal_trace.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

std::atomic<bool> shown{false};

}  // namespace

bool TraceRequested(int argc, const char* const* argv, const char* variable) {
    for (int i = 1; i < argc; ++i) {
        if (argv[i] && std::strcmp(argv[i], "--trace") == 0) return true;
    }
    // Only an unset, empty or exactly "0" value declines the trace: "00" or "no" ask for it.
    return variable && *variable && std::strcmp(variable, "0") != 0;
}

void ShowTraceOnTerminal(bool on) { shown = on; }

bool TraceOnTerminal() { return shown; }

TraceSink TerminalTrace() { return shown ? StdoutTrace() : TraceSink(); }

void TraceLine(const std::string& line) {
    if (!shown) return;
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}
