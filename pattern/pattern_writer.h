// Writing a converted drawing as a pattern file (".pvp").
//
// Layout, all integers u32 little-endian, coordinates f32 little-endian:
//   16-byte magic "StitchV2        ", u32 0, u32 0,
//   name chunk     (tag 4, byte count N, N name bytes),
//   points chunk   (tag 7, 4 x point count, x/y pairs of the first polyline),
//   comments chunk (tag 8, byte count C, C bytes; only when C > 0),
//   end chunk      (tag 1, 0) - always the last 8 bytes of the file.
#pragma once

#include <cstdio>
#include <string>

#include "dxf/dxf_lib.h"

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

// Writes record.plines[0] and record.comments to path under the given name. Returns 0 on
// success, -1 on failure: silently when there is no polyline or the first one has no point,
// with a log line otherwise. The file is written to a temporary file beside path and renamed
// over it only when every write, the flush and the close succeeded, so a failure never
// leaves a partial file and never damages an existing one. log may be null.
int WritePatternFile(const DxfLib& record, const std::string& path, const std::string& name,
                     std::FILE* log);
