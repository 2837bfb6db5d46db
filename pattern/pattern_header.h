// Recognising pattern files by their 16-byte magic.
#pragma once

#include <functional>
#include <string>

#include "dxf/dxf_lib.h"

// Receives the user-facing message for a file with a foreign magic.
using MessageSink = std::function<void(const std::string& message)>;

class PatternManager {
public:
    // 0 when path starts with "StitchV1        " or "StitchV2        ", -1 otherwise. Only
    // a wrong magic is reported: a trace line, and onwrongmagic receives
    // "Unable to read file: '<path>', it is a uncompatible version, please re-convert the file.\n"
    // (the GUI appends it to the conversion status text). An empty path, a file that cannot be
    // opened and one shorter than 16 bytes give -1 silently.
    static int ReadFileHeader(std::string path, const TraceSink& trace = StdoutTrace(),
                              const MessageSink& onwrongmagic = MessageSink());
};
