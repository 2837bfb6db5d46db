// The constants of the pattern file format (".pvp"), defined once for the writer, the readers,
// protection, the preview and the command-line tool.
//
// Layout, all integers u32 little-endian, coordinates f32 little-endian:
//   16-byte magic "StitchV2        ", u32 0, u32 0,
//   name chunk     (tag 4, byte count N, N name bytes),
//   points chunk   (tag 7, 4 x point count, x/y pairs of the path),
//   comments chunk (tag 8, byte count C, C bytes; only when C > 0),
//   password chunk (tag 6, 4, check value; only in protected copies),
//   end chunk      (tag 1, 0) - always the last 8 bytes of the file.
#pragma once

#include <cstddef>

constexpr char kPatternMagicV1[] = "StitchV1        ";
constexpr char kPatternMagicV2[] = "StitchV2        ";
constexpr std::size_t kPatternMagicSize = 16;

enum PatternTag : unsigned {
    kTagEnd = 1,
    kTagName = 4,
    kTagPassword = 6,
    kTagPoints = 7,
    kTagComments = 8,
};
