#include "pattern/pattern_header.h"

#include <cstdio>
#include <cstring>

#include "pattern/pattern_writer.h"

int PatternManager::ReadFileHeader(std::string path, const TraceSink& trace,
                                   const MessageSink& onwrongmagic) {
    if (path.empty()) return -1;
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file) return -1;
    char magic[kPatternMagicSize];
    const std::size_t got = std::fread(magic, 1, sizeof magic, file);
    std::fclose(file);
    if (got < sizeof magic) return -1;
    if (std::memcmp(magic, kPatternMagicV1, kPatternMagicSize) == 0 ||
        std::memcmp(magic, kPatternMagicV2, kPatternMagicSize) == 0) {
        return 0;
    }
    if (trace) trace("PatternManager::ReadFileHeader() This does not appear to be a pattern file\n");
    if (onwrongmagic) {
        onwrongmagic("Unable to read file: '" + path +
                     "', it is a uncompatible version, please re-convert the file.\n");
    }
    return -1;
}
