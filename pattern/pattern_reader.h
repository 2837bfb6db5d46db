// Reading pattern files back: for inspection (pvconv-cli info) and for rendering.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/failure.h"

struct PatternPoint {
    float x = 0.0f;
    float y = 0.0f;
};

struct PatternContents {
    int generation = 0;  // 1 or 2 for the known magics, 0 otherwise
    std::string name;
    std::vector<PatternPoint> points;
    std::string comments;
    std::vector<std::uint32_t> password_checks;  // one entry per password chunk
    bool well_formed = false;  // known magic, consistent chunk sizes, end chunk last
    std::string problem;       // why it is not well formed; empty when it is
};

// Decodes a pattern file held in memory. Never reads outside [data, data + size); what can
// be decoded before a problem is kept.
PatternContents DecodePattern(const unsigned char* data, std::size_t size);

// Reads and decodes the file at path. A failure (kCannotOpen or kCannotRead, the system's
// reason as the message) when it cannot be read; a file that is read but not well formed is
// no failure here, its contents say what is wrong.
Failure ReadPatternFile(const std::string& path, PatternContents& contents);
