/*
 * Recognises a pattern file by comparing its first kPatternMagicSize bytes with two known magics.
 * ReadFileHeader reads at most that many bytes from the path and passes them to CheckHeader.
 * Callers that already hold the bytes call CheckHeader directly, and only CheckHeader reports a
 * wrong magic.
 */
#include "pattern/pattern_header.h"

#include <cstdio>
#include <cstring>

#include "base/pattern_format.h"

int PatternManager::ReadFileHeader(std::string path, const TraceSink& trace,
                                   const MessageSink& onwrongmagic) {
    if (path.empty()) return -1;
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file) return -1;
    char magic[kPatternMagicSize];
    const std::size_t got = std::fread(magic, 1, sizeof magic, file);
    // The file is closed before the check because only the bytes already read are needed. A short
    // file leaves got below the magic size, which gives a silent -1.
    std::fclose(file);
    return CheckHeader(magic, got, path, trace, onwrongmagic);
}

bool HasPatternMagic(const void* data, std::size_t size) {
    return size >= kPatternMagicSize &&
           (std::memcmp(data, kPatternMagicV1, kPatternMagicSize) == 0 ||
            std::memcmp(data, kPatternMagicV2, kPatternMagicSize) == 0);
}

int PatternManager::CheckHeader(const void* data, std::size_t size, const std::string& path,
                                const TraceSink& trace, const MessageSink& onwrongmagic) {
    if (size < kPatternMagicSize) return -1;
    if (HasPatternMagic(data, size)) return 0;
    if (trace)
        trace("PatternManager::ReadFileHeader() This does not appear to be a pattern file\n");
    if (onwrongmagic) {
        onwrongmagic("Unable to read file: '" + path +
                     "', it is a uncompatible version, please re-convert the file.\n");
    }
    return -1;
}
