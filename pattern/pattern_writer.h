// Writing a converted drawing as a pattern file (".pvp"); the layout is in
// base/pattern_format.h.
#pragma once

#include <cstdio>
#include <string>

#include "base/pattern_format.h"
#include "dxf/dxf_lib.h"

// Writes record.plines[0] and record.comments to path under the given name. Returns 0 on
// success, -1 on failure: silently when there is no polyline or the first one has no point,
// with a log line otherwise. The file is written to a temporary file beside path and renamed
// over it only when every write, the flush and the close succeeded, so a failure never
// leaves a partial file and never damages an existing one. log may be null.
int WritePatternFile(const DxfLib& record, const std::string& path, const std::string& name,
                     std::FILE* log);
