// Recognising pattern files by their 16-byte magic.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "base/trace.h"

// Receives the user-facing message for a file with a foreign magic.
using MessageSink = std::function<void(const std::string& message)>;

// True when the data starts with one of the two known 16-byte magics.
bool HasPatternMagic(const void* data, std::size_t size);

class PatternManager {
public:
    // 0 when path starts with "StitchV1        " or "StitchV2        ", -1 otherwise. Only
    // a wrong magic is reported: a trace line, and onwrongmagic receives
    // "Unable to read file: '<path>', it is a uncompatible version, please re-convert the file.\n"
    // (the GUI appends it to the conversion status text). An empty path, a file that cannot be
    // opened and one shorter than 16 bytes give -1 silently.
    static int ReadFileHeader(std::string path, const TraceSink& trace = StdoutTrace(),
                              const MessageSink& onwrongmagic = MessageSink());
    // The same check on the first bytes of the file at path, already read (size may be
    // shorter than the magic, which fails silently).
    static int CheckHeader(const void* data, std::size_t size, const std::string& path,
                           const TraceSink& trace, const MessageSink& onwrongmagic);
};
