// Where the core's trace messages go. Every component that narrates its work (the reader, the
// pattern checks, protection) takes a sink; an empty sink means nobody listens, and callers
// check that before they format anything.
#pragma once

#include <functional>
#include <string>

// Receives each trace message whole, with its final line feed.
using TraceSink = std::function<void(const std::string& text)>;

// The default sink: writes to standard output.
TraceSink StdoutTrace();
