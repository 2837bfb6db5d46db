/*
 * Gives the default trace sink, writing each message unchanged to standard output.
 */
#include "base/trace.h"

#include <cstdio>

TraceSink StdoutTrace() {
    return [](const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); };
}
