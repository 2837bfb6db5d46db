// What a pattern file holds, as `pvconv-cli info` and the web page tell it: the magic, the
// name, the points and markers, the bounding box, the comments and the password chunks.
#pragma once

#include <cstddef>
#include <string>

#include "pattern/pattern_reader.h"

struct PatternSummary {
    std::size_t markers = 0;  // jump and tie-off markers
    bool has_box = false;     // false when the path has no finite position
    float minx = 0.0f, miny = 0.0f, maxx = 0.0f, maxy = 0.0f;
};

PatternSummary SummarizePattern(const PatternContents& contents);

// What a password chunk is: a 32-bit check value of the password that the machine compares
// with the one typed; the file itself is not encrypted.
inline constexpr char kPasswordCheckKind[] = "32-bit check, not encryption";

// "file:\n  magic: ...\n" and the lines that follow it, each with its line feed.
std::string DescribePattern(const std::string& file, const PatternContents& contents,
                            const PatternSummary& summary);
